// One key or pointer button of an input device: the state the device's poll
// writes, and the pressed flag with its read/release protocol that makes a
// press visible to a consumer even when the button went up again before
// anybody looked.
#pragma once

#include <cstdint>

#include "base/XVector.h"

class XTIMER;

enum INPBUTTON_STATE : int
{
  INPBUTTON_STATE_RELEASED = 1,  // the first poll after the button went up from pressed or hold
  INPBUTTON_STATE_UP = 2,        // up; also the state of a new button
  INPBUTTON_STATE_PRESSED = 3,   // the poll that sees a new press
  INPBUTTON_STATE_HOLD = 4,      // still down at a later poll
};

class INPBUTTON
{
 public:
  // Takes a press timer from the process factory (none without a factory).
  INPBUTTON();
  virtual ~INPBUTTON();

  INPBUTTON(const INPBUTTON&) = delete;
  INPBUTTON& operator=(const INPBUTTON&) = delete;

  // Builds a button with the given codes and appends it to the vector; false
  // for a null vector or when the button cannot be made or stored.
  static bool CreateButton(XVECTOR<INPBUTTON*>* buttons, uint16_t keycode, int id, uint16_t symbol);

  int GetID() const { return id; }
  void SetID(int value) { id = value; }
  uint16_t GetKeyCode() const { return keycode; }
  void SetKeyCode(uint16_t value) { keycode = value; }
  uint16_t GetSymbol() const { return symbol; }
  void SetSymbol(uint16_t value) { symbol = value; }
  float GetPressure() const { return pressure; }
  void SetPressure(float value) { pressure = value; }

  // The state of the last poll; reading it marks the press as read.
  int GetState();
  // The state without marking the press as read.
  int PeekState() const { return state; }
  // Written by the owning device only.
  void SetState(int value) { state = value; }

  // What a device's poll does with one button, given whether it is down now
  // and whether that is a new press since the previous poll: the pressed flag
  // follows the button (a release waits until the press has been read), and
  // the state runs UP, PRESSED, HOLD ... HOLD, RELEASED, UP.
  void SetPollResult(bool down, bool newpress);

  // The press a consumer sees; marks it read and applies a pending release.
  bool IsPressed();
  // As IsPressed, and clears the pressed flag when it answered true: a held
  // button answers true once per poll, a tapped one once.
  bool IsPressedWithRelease();
  // Written by the owning device (and by consumers that take a press away).
  void SetPressed(bool value);

  bool IsRead() const { return read; }
  bool IsReleasePending() const { return releasepending; }
  bool SetReleasePending(bool value)
  {
    releasepending = value;
    return true;
  }

  // Milliseconds since the current press began; 0 when not pressed or
  // without a timer.
  uint64_t GetPressTime();
  // Restarts the press timer; false without a timer.
  bool ResetPressTimer();
  // Restarts the press timer so that GetPressTime goes on from ms.
  bool SetPressTime(uint32_t ms);

 private:
  int state;
  int id;
  uint16_t keycode;
  uint16_t symbol;
  float pressure;
  bool pressed;
  bool read;
  bool releasepending;
  XTIMER* presstimer;
};
