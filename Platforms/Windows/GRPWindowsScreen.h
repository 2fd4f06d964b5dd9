// The platform screen: a top-level X window on the visual of the GL
// configuration that the context chose, with the program's message
// procedure (closing the window asks the program to quit with code 3).
#pragma once

#include "base/XString.h"
#include "graphic/render/GRPScreen.h"

class GRPWINDOWSSCREEN : public GRPSCREEN
{
 public:
  // The desktop's size and 32-bit BGRA pixels; the application then sets
  // the size of a window that is not full screen.
  GRPWINDOWSSCREEN();
  ~GRPWINDOWSSCREEN() override;

  // Makes and shows the window at the stored size (the handle is not used):
  // MakeWindow, then ShowWindow.
  bool Create(void* handle) override;
  // Makes the window, not shown yet. Full screen is a borderless window of
  // the display's size; a size larger than the display fails, as a display
  // mode the display cannot show.
  bool MakeWindow();
  // Shows the window made. A window destroyed by another client meanwhile
  // still counts as shown: its loss comes to the main loop as a message.
  // Any other failure deletes the window.
  bool ShowWindow();
  // Swaps the buffers; false without a window or when the window is known
  // to be gone (destroyed by another client).
  bool Update() override;
  bool Delete() override;
  // Sets the client size, keeps it, resizes the viewports and posts 0x2004.
  bool Resize(int width, int height) override;

  // The GL frame-buffer configuration the window is made for (null: a
  // default double-buffered RGBA configuration chosen at Create).
  void SetConfig(void* value) { config = value; }
  void* GetConfig() const { return config; }
  unsigned long GetWindow() const { return window; }

 private:
  XSTRING classname;
  XSTRING spare;
  void* config;
  unsigned long window;
};
