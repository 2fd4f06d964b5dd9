/*
 * Keeps a list of frames, each owning its bitmap, and steps through them on a timer. Play sets the
 * pass count, the direction and the starting frame. Update is then called repeatedly: it compares
 * the timer's elapsed milliseconds with the frame duration, resets the timer, moves one frame and
 * counts a pass each time the index wraps. Stop, Pause and End only change the status, and Stop
 * also rewinds. The destructor releases the timer through the base factory and deletes every
 * frame.
 */
#include "GRPBitmapSequence.h"

#include <limits>
#include <new>

#include "GRPBitmap.h"
#include "XFactory.h"
#include "XTimer.h"

GRPBITMAPFRAME::~GRPBITMAPFRAME()
{
  delete bitmap;
  bitmap = nullptr;
  offsetx = 0;
  offsety = 0;
}

GRPBITMAPSEQUENCE::GRPBITMAPSEQUENCE()
    : framerate(0), frameduration(0), timer(nullptr), status(GRPBITMAPSEQUENCE_STATUS_NONE), currentframe(0), nloops(0),
      currentloop(0), reverse(false)
{
  if (xfactory)
    timer = xfactory->CreateTimer();
  // This needs the timer made just above; without one the rate setter stores nothing and framerate
  // and frameduration stay 0.
  SetFramesPerSecond(12);
}

GRPBITMAPSEQUENCE::~GRPBITMAPSEQUENCE()
{
  if (timer && xfactory)
    xfactory->DeleteTimer(timer);
  timer = nullptr;
  DeleteAllFrames(true);
}

bool GRPBITMAPSEQUENCE::AddFrame(GRPBITMAP* bitmap, int offsetx, int offsety)
{
  GRPBITMAPFRAME* frame = new (std::nothrow) GRPBITMAPFRAME(bitmap, offsetx, offsety);
  if (!frame)
    return false;
  if (!frames.Add(frame))
  {
    // The caller keeps the bitmap it could not hand over.
    frame->SetBitmap(nullptr);
    delete frame;
    return false;
  }
  return true;
}

bool GRPBITMAPSEQUENCE::DeleteAllFrames(bool deleteframes)
{
  if (frames.IsEmpty())
    return false;
  if (deleteframes)
    frames.DeleteContents();
  frames.DeleteAll();
  return true;
}

GRPBITMAPFRAME* GRPBITMAPSEQUENCE::GetFrame(uint16_t index) const
{
  if (index >= (uint16_t)frames.GetSize())
    return nullptr;
  return frames.Get(index);
}

GRPBITMAPFRAME* GRPBITMAPSEQUENCE::GetCurrentFrame() const
{
  if (currentframe < 0 || currentframe >= (int)frames.GetSize())
    return nullptr;
  return frames.Get((uint32_t)currentframe);
}

bool GRPBITMAPSEQUENCE::SetFramesOffset(int x, int y)
{
  if (frames.IsEmpty())
    return false;
  for (uint32_t c = 0; c < frames.GetSize(); c++)
  {
    frames.Get(c)->SetOffsetX(x);
    frames.Get(c)->SetOffsetY(y);
  }
  return true;
}

bool GRPBITMAPSEQUENCE::SetFramesPerSecond(int rate)
{
  // Without a timer the previous rate and duration are kept. With one, 12 frames per second gives
  // 1000 / 12 = 83.3 ms per frame.
  if (!timer)
    return false;
  framerate = rate;
  // A rate of 0 gives an endless frame: the sequence never advances.
  frameduration = rate ? 1000.0f / (float)rate : std::numeric_limits<float>::infinity();
  return true;
}

GRPBITMAPFRAME* GRPBITMAPSEQUENCE::Play(int loops, bool fit, bool reversed)
{
  // A second Play while playing changes nothing. From paused, stopped or ended it restarts at the
  // first frame of the chosen direction.
  if (status == GRPBITMAPSEQUENCE_STATUS_PLAYING)
    return nullptr;
  nloops = loops;
  status = GRPBITMAPSEQUENCE_STATUS_PLAYING;
  // Fit sets the rate to the frame count, so one pass takes one second: 24 frames give 24 fps and
  // 41.7 ms per frame.
  if (fit)
    SetFramesPerSecond(GetNFrames());
  reverse = reversed;
  currentframe = reverse ? GetNFrames() - 1 : 0;
  currentloop = 0;
  return GetCurrentFrame();
}

bool GRPBITMAPSEQUENCE::Stop()
{
  if (frames.IsEmpty() || status == GRPBITMAPSEQUENCE_STATUS_NONE)
    return false;
  status = GRPBITMAPSEQUENCE_STATUS_STOPPED;
  currentframe = reverse ? GetNFrames() - 1 : 0;
  currentloop = 0;
  return true;
}

bool GRPBITMAPSEQUENCE::Pause()
{
  if (frames.IsEmpty() || status != GRPBITMAPSEQUENCE_STATUS_PLAYING)
    return false;
  status = GRPBITMAPSEQUENCE_STATUS_PAUSED;
  return true;
}

bool GRPBITMAPSEQUENCE::End()
{
  if (frames.IsEmpty() || status != GRPBITMAPSEQUENCE_STATUS_PLAYING)
    return false;
  status = GRPBITMAPSEQUENCE_STATUS_ENDED;
  return true;
}

GRPBITMAPFRAME* GRPBITMAPSEQUENCE::Update()
{
  if (!timer || frames.IsEmpty() || status != GRPBITMAPSEQUENCE_STATUS_PLAYING)
    return nullptr;
  float elapsed = (float)timer->GetMeasureMilliSeconds();
  // Until a full duration has passed, the frame is kept and null tells the caller nothing changed.
  // With an infinite duration this branch is always taken.
  if (frameduration > elapsed)
    return nullptr;
  // Resetting here times the new frame from now, so time beyond the duration is dropped, not
  // carried over to the next frame.
  timer->Reset();

  int count = GetNFrames();
  // A single frame never wraps, so its passes are never counted and a play with a pass count never
  // ends by itself.
  if (count != 1)
  {
    bool wrapped = false;
    if (!reverse)
    {
      currentframe++;
      if (currentframe >= count)
      {
        currentframe = 0;
        wrapped = true;
      }
    }
    else
    {
      currentframe--;
      if (currentframe < 0)
      {
        currentframe = count - 1;
        wrapped = true;
      }
    }
    if (wrapped)
    {
      currentloop++;
      // nloops 0 plays without end. With nloops 2, forwards over 3 frames, the status becomes
      // ended on the second wrap to frame 0, and that frame is still returned.
      if (nloops && nloops == currentloop)
        status = GRPBITMAPSEQUENCE_STATUS_ENDED;
    }
  }
  return GetCurrentFrame();
}
