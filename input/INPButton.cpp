/*
 * Splits each button between the device and its consumers. SetPollResult is called by the device
 * on every poll and moves the pressed flag and the state. IsPressed and GetState are called by
 * consumers and mark the press read, so that a later release can clear it. The press timer comes
 * from the factory and restarts whenever the pressed flag goes from false to true; GetPressTime
 * measures from that point.
 */
#include "INPButton.h"

#include <new>

#include "base/XFactory.h"
#include "base/XTimer.h"

INPBUTTON::INPBUTTON()
    : state(INPBUTTON_STATE_UP),
      id(0),
      keycode(0),
      symbol(0),
      pressure(0.0f),
      pressed(false),
      read(true),
      releasepending(false),
      presstimer(nullptr)
{
  if (xfactory) presstimer = xfactory->CreateTimer();
}

INPBUTTON::~INPBUTTON()
{
  // Without a factory at destruction the timer is not handed back.
  if (presstimer && xfactory) xfactory->DeleteTimer(presstimer);
  presstimer = nullptr;
}

bool INPBUTTON::CreateButton(XVECTOR<INPBUTTON*>* buttons, uint16_t keycode, int id, uint16_t symbol)
{
  if (!buttons) return false;
  INPBUTTON* button = new (std::nothrow) INPBUTTON();
  if (!button) return false;
  button->SetKeyCode(keycode);
  button->SetID(id);
  button->SetSymbol(symbol);
  if (!buttons->Add(button))
  {
    delete button;
    return false;
  }
  return true;
}

int INPBUTTON::GetState()
{
  read = true;
  return state;
}

bool INPBUTTON::IsPressed()
{
  read = true;
  bool answer = pressed;
  // Example of a tap between two reads. A poll with the button down sets pressed and clears read.
  // The next poll finds it up and unread, so it only sets releasepending. This call then answers
  // true and clears the flag, and the next call answers false.
  if (releasepending)
  {
    SetPressed(false);
    releasepending = false;
  }
  return answer;
}

bool INPBUTTON::IsPressedWithRelease()
{
  if (!IsPressed()) return false;
  SetPressed(false);
  return true;
}

void INPBUTTON::SetPressed(bool value)
{
  // Only a change from false to true restarts the timer, so a held button, set true at each poll,
  // keeps counting.
  if (value != pressed && value && presstimer) presstimer->Reset();
  pressed = value;
  if (value) read = false;
}

void INPBUTTON::SetPollResult(bool down, bool newpress)
{
  // Read is cleared at every true, so each poll while the button is down makes the press unread
  // again.
  if (down)
    SetPressed(true);
  else if (read)
    SetPressed(false);
  else
    releasepending = true;

  if (!down)
    state = (state == INPBUTTON_STATE_PRESSED || state == INPBUTTON_STATE_HOLD) ? INPBUTTON_STATE_RELEASED
                                                                                 : INPBUTTON_STATE_UP;
  else if (!newpress)
    state = INPBUTTON_STATE_HOLD;
  else if (state != INPBUTTON_STATE_HOLD)
    state = INPBUTTON_STATE_PRESSED;
}

uint64_t INPBUTTON::GetPressTime()
{
  if (!pressed || !presstimer) return 0;
  return presstimer->GetMeasureMilliSeconds();
}

bool INPBUTTON::ResetPressTimer()
{
  if (!presstimer) return false;
  presstimer->Reset();
  return true;
}

bool INPBUTTON::SetPressTime(uint32_t ms)
{
  if (!presstimer) return false;
  presstimer->Reset();
  presstimer->AddMilliSeconds(ms);
  return true;
}
