// An input device: it owns its buttons and cursors, and its platform poll
// (Update) fills them once per frame.
#pragma once

#include <cstdint>

#include "base/XVector.h"

class INPBUTTON;
class INPCURSOR;

enum INPDEVICE_TYPE : int
{
  INPDEVICE_TYPE_KEYBOARD = 1,
  INPDEVICE_TYPE_MOUSE = 2,
  // A pointer device whose cursor 2 records a path while in contact.
  INPDEVICE_TYPE_TOUCH = 4,
};

class INPDEVICE
{
 public:
  INPDEVICE() : enabled(false), created(false), type(0) {}
  virtual ~INPDEVICE() {}

  INPDEVICE(const INPDEVICE&) = delete;
  INPDEVICE& operator=(const INPDEVICE&) = delete;

  // Has no effect on any device of this system.
  virtual bool Reserved(int a, int b, int c, int d) { return true; }
  virtual XVECTOR<INPBUTTON*>* GetButtons() { return nullptr; }
  virtual XVECTOR<INPCURSOR*>* GetCursors() { return nullptr; }
  virtual bool ReleaseAllButtons() { return false; }
  // The per-frame poll.
  virtual bool Update() { return true; }

  bool IsEnabled() const { return enabled; }
  void SetEnabled(bool value) { enabled = value; }
  bool IsCreated() const { return created; }
  void SetCreated(bool value) { created = value; }
  int GetType() const { return type; }
  void SetType(int value) { type = value; }

  int GetNumButtons();
  int GetNumCursors();

  // The first button with the id, or null.
  INPBUTTON* GetButton(int id);
  // Null for an index out of range.
  INPBUTTON* GetButtonByIndex(int index);
  // The first button with the key code, or null.
  INPBUTTON* GetButtonByCode(uint16_t keycode);
  // The first pressed button in order (each one asked is marked read), or null.
  INPBUTTON* GetFirstPressedButton();

  INPCURSOR* GetCursor(int id);
  INPCURSOR* GetCursorByIndex(int index);
  INPCURSOR* GetFirstMovedCursor();

 protected:
  bool enabled;
  bool created;
  int type;
};
