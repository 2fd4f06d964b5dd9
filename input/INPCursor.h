// The cursor of a pointing device: its current position, whether it moved at
// the last poll, and the motion it records while its button is held.
#pragma once

#include <cstdint>

#include "INPPath.h"

class XTIMER;

enum INPCURSORMOTION_DIR : int
{
  INPCURSORMOTION_DIR_NONE = 0,
  INPCURSORMOTION_DIR_UP = 1,  // growing y
  INPCURSORMOTION_DIR_DOWN = 2,
  INPCURSORMOTION_DIR_RIGHT = 3,
  INPCURSORMOTION_DIR_LEFT = 4,
  INPCURSORMOTION_DIR_UPRIGHT = 5,
  INPCURSORMOTION_DIR_UPLEFT = 6,
  INPCURSORMOTION_DIR_DOWNRIGHT = 7,
  INPCURSORMOTION_DIR_DOWNLEFT = 8,
};

// A recorded press: the points of the cursor from press to release.
class INPCURSORMOTION : public INPPATH
{
 public:
  INPCURSORMOTION() : active(false), duration(0) {}
  ~INPCURSORMOTION() override {}

  bool IsActive() const { return active; }
  bool SetActive(bool value)
  {
    active = value;
    return true;
  }
  uint64_t GetDuration() const { return duration; }
  bool SetDuration(uint64_t ms)
  {
    duration = ms;
    return true;
  }

  // Not recording and nothing recorded.
  bool IsIdle() const { return !active && points.IsEmpty(); }
  // Not recording, no duration, no points.
  bool Reset();

  // Where the motion went from its first to its last point: one of eight
  // directions, or (eight false) one of four, where right spans 135 degrees
  // and left 45. 0 with fewer than two points.
  int GetDirection(bool eight) const;

 private:
  bool active;
  uint64_t duration;
};

class INPCURSOR : public INPPATHPOINT
{
 public:
  // Takes a timer from the process factory (none without a factory).
  INPCURSOR();
  ~INPCURSOR() override;

  INPCURSOR(const INPCURSOR&) = delete;
  INPCURSOR& operator=(const INPCURSOR&) = delete;

  int GetID() const { return id; }
  void SetID(int value) { id = value; }
  bool IsMoved() const { return moved; }
  bool SetMoved(bool value)
  {
    moved = value;
    return true;
  }
  XTIMER* GetTimer() const { return timer; }
  INPCURSORMOTION* GetMotion() { return &motion; }

  // The position lies in the rectangle, edges included.
  bool IsInRect(int x, int y, int width, int height) const;

  // Called by the device at every poll with the state of the cursor's own
  // button: a press starts a new recording and every poll while held adds
  // the position; the release adds the last position and ends the recording.
  bool UpdateMotion(bool pressed);

 private:
  XTIMER* timer;
  int id;
  bool moved;
  INPCURSORMOTION motion;
};
