// The platform's input factory: the polled keyboard and mouse.
#pragma once

#include "input/INPFactory.h"

// What the devices read of a screen on this host: the X display its window
// lives on (an Xlib Display*) and the window's id; 0 while it has none.
struct INPWINDOWSSCREENWINDOW
{
  void* display = nullptr;
  unsigned long window = 0;
};

// Answers the window of a screen; false when the screen has none. The
// screen code installs it, so that input needs nothing of the screen class.
typedef bool (*INPWINDOWSSCREENQUERY)(GRPSCREEN* screen, INPWINDOWSSCREENWINDOW* out);

class INPWINDOWSFACTORY : public INPFACTORY
{
 public:
  INPWINDOWSFACTORY() {}
  ~INPWINDOWSFACTORY() override {}

  // "keyboard" or "mouse" (exact case) for the screen; null for any other
  // name or when the device cannot be allocated.
  INPDEVICE* CreateDevice(const XCHAR* name, GRPSCREEN* screen) override;

  static void SetScreenQuery(INPWINDOWSSCREENQUERY query);
  // The window of the screen through the installed query; false without a
  // screen, a query or a window.
  static bool QueryScreenWindow(GRPSCREEN* screen, INPWINDOWSSCREENWINDOW* out);
};
