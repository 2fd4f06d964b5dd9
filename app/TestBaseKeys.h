// Keys that act once per press: a button answers true on the poll that sees
// a new press (or a press made and released between two polls), and not on
// the later polls while it is held.
#pragma once

#include "input/INPButton.h"
#include "input/INPDevice.h"

inline bool TESTBASE_PressedOnce(INPDEVICE* device, int id)
{
  INPBUTTON* button = device ? device->GetButton(id) : nullptr;
  if (!button || !button->IsPressedWithRelease()) return false;
  return button->PeekState() != INPBUTTON_STATE_HOLD;
}
