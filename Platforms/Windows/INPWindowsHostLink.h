// What both polled devices do before they read anything: find the window of
// their screen, keep a connection to its display, and check that the window
// is in front. Failures are traced once, when they begin.
#pragma once

#include "base/XBase.h"
#include "host/HostX11Input.h"

class GRPSCREEN;

class INPWINDOWSHOSTLINK
{
 public:
  // devicename names the device in trace lines.
  INPWINDOWSHOSTLINK(GRPSCREEN* screen, const XCHAR* devicename) : screen(screen), devicename(devicename) {}

  GRPSCREEN* GetScreen() const { return screen; }
  void ForgetScreen() { screen = nullptr; }

  // True when a poll may read the devices: the display is reachable and,
  // with a screen, its window exists and is in front. The window the screen
  // answered is then in GetWindow (0 without a screen).
  bool Ready();
  unsigned long GetWindow() const { return window; }
  // True once after Ready when the window differs from the previous poll's
  // or the connection is new: the window's key presses need asking for.
  bool TakeWindowChange();

  host::X11InputConnection& Host() { return connection; }

 private:
  enum FAILURE
  {
    FAILURE_NONE = 0,
    FAILURE_NOWINDOW,
    FAILURE_NODISPLAY,
    FAILURE_WINDOWGONE,
  };
  // Traces a failure when it differs from the last one; false.
  bool Fail(FAILURE failure);

  GRPSCREEN* screen;
  const XCHAR* devicename;
  host::X11InputConnection connection;
  unsigned long window = 0;
  unsigned long previouswindow = 0;
  FAILURE lastfailure = FAILURE_NONE;
};
