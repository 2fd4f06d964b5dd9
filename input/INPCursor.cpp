/*
 * Records the cursor's press and turns it into a direction. UpdateMotion runs at every poll. The
 * first pressed poll clears the old motion, starts recording and restarts the timer. Each pressed
 * poll and the release add the position, and the release stores the elapsed milliseconds.
 * GetDirection maps the path's angle, in degrees, to a sector.
 */
#include "INPCursor.h"

#include "base/XFactory.h"
#include "base/XTimer.h"

bool INPCURSORMOTION::Reset()
{
  active = false;
  duration = 0;
  DeleteAllPoints();
  return true;
}

int INPCURSORMOTION::GetDirection(bool eight) const
{
  // With fewer than two points there is no angle to classify.
  if (GetNumPoints() < 2) return INPCURSORMOTION_DIR_NONE;
  float a = GetAngle();
  if (eight)
  {
    // Each sector spans 45 degrees around a multiple of 45, and a boundary belongs to the lower
    // sector. For example, 30 gives UPRIGHT and 22.5 gives RIGHT.
    if (a > 337.5f || a <= 22.5f) return INPCURSORMOTION_DIR_RIGHT;
    if (a <= 67.5f) return INPCURSORMOTION_DIR_UPRIGHT;
    if (a <= 112.5f) return INPCURSORMOTION_DIR_UP;
    if (a <= 157.5f) return INPCURSORMOTION_DIR_UPLEFT;
    if (a <= 202.5f) return INPCURSORMOTION_DIR_LEFT;
    if (a <= 247.5f) return INPCURSORMOTION_DIR_DOWNLEFT;
    if (a <= 292.5f) return INPCURSORMOTION_DIR_DOWN;
    return INPCURSORMOTION_DIR_DOWNRIGHT;
  }
  // Example: 200 is above 180 and not above 270, so it gives DOWN.
  if (a > 270.0f || a <= 45.0f) return INPCURSORMOTION_DIR_RIGHT;
  if (a <= 135.0f) return INPCURSORMOTION_DIR_UP;
  if (a <= 180.0f) return INPCURSORMOTION_DIR_LEFT;
  return INPCURSORMOTION_DIR_DOWN;
}

INPCURSOR::INPCURSOR() : timer(nullptr), id(0), moved(false)
{
  if (xfactory) timer = xfactory->CreateTimer();
}

INPCURSOR::~INPCURSOR()
{
  if (timer && xfactory) xfactory->DeleteTimer(timer);
  timer = nullptr;
}

bool INPCURSOR::IsInRect(int rx, int ry, int width, int height) const
{
  return INPPointInRect(*this, rx, ry, width, height);
}

bool INPCURSOR::UpdateMotion(bool pressed)
{
  if (pressed)
  {
    if (!motion.IsActive())
    {
      // The old motion stays readable until the next press clears it.
      motion.Reset();
      motion.SetActive(true);
      // The duration stored at the release then counts from this press.
      if (timer) timer->Reset();
    }
    motion.AddPoint(x, y, z);
    return true;
  }
  // A release with no recording in progress adds nothing.
  if (motion.IsActive())
  {
    motion.AddPoint(x, y, z);
    motion.SetDuration(timer ? timer->GetMeasureMilliSeconds() : 0);
    motion.SetActive(false);
  }
  return true;
}
