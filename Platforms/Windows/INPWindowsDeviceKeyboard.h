// The polled keyboard: 92 keys, each read from the key state of the display
// once per frame while the window of its screen is in front.
#pragma once

#include "INPWindowsHostLink.h"
#include "base/XVector.h"
#include "input/INPDevice.h"

class GRPSCREEN;

class INPWINDOWSDEVICEKEYBOARD : public INPDEVICE
{
 public:
  // screen: the window whose focus gates the polling; null polls whatever
  // window is in front.
  explicit INPWINDOWSDEVICEKEYBOARD(GRPSCREEN* screen);
  ~INPWINDOWSDEVICEKEYBOARD() override;

  XVECTOR<INPBUTTON*>* GetButtons() override { return &buttons; }
  // Every button up, its press kept until read. True.
  bool ReleaseAllButtons() override;
  // False when not enabled or created, when the window is in the background
  // (nothing changes then) or when the display cannot be read.
  bool Update() override;

  GRPSCREEN* GetScreen() const { return link.GetScreen(); }

  // The number of rows of the key table.
  static int GetNumKeys();

 private:
  // Builds the buttons of the key table. True.
  bool CreateButtons();
  // Finds each key's X key code on the connected display.
  void MapKeyCodes();

  XVECTOR<INPBUTTON*> buttons;
  INPWINDOWSHOSTLINK link;
  std::string mappeddisplay;
  int xkeycodes[92];
};
