// The polled mouse: right, left and middle buttons, each with a cursor (id 1)
// that carries the pointer position in window pixels from the bottom-left
// corner, y growing upwards, and records a path while its button is held.
#pragma once

#include "INPWindowsHostLink.h"
#include "base/XVector.h"
#include "input/INPDevice.h"

class GRPSCREEN;

class INPWINDOWSDEVICEMOUSE : public INPDEVICE
{
 public:
  // screen: the window for the focus test and the client area; may be null
  // (the position then stays at 0, 0).
  explicit INPWINDOWSDEVICEMOUSE(GRPSCREEN* screen);
  ~INPWINDOWSDEVICEMOUSE() override;

  XVECTOR<INPBUTTON*>* GetButtons() override { return &buttons; }
  XVECTOR<INPCURSOR*>* GetCursors() override { return &cursors; }
  // False when not created, when the window is in the background (nothing
  // changes then) or when the display cannot be read.
  bool Update() override;

  GRPSCREEN* GetScreen() const { return link.GetScreen(); }

 private:
  // The three buttons. True.
  bool CreateButtons();
  // One cursor per button; false when one cannot be allocated.
  bool CreateCursors();

  INPWINDOWSHOSTLINK link;
  XVECTOR<INPBUTTON*> buttons;
  XVECTOR<INPCURSOR*> cursors;
};
