// Ordered bitmap frames with offsets, played as a flip-book on a timer,
// forwards or backwards, for a number of passes or without end.
#pragma once

#include <cstdint>

#include "XVector.h"

class GRPBITMAP;
class XTIMER;

enum GRPBITMAPSEQUENCE_STATUS
{
  GRPBITMAPSEQUENCE_STATUS_NONE = 0,
  GRPBITMAPSEQUENCE_STATUS_PLAYING = 2,
  GRPBITMAPSEQUENCE_STATUS_STOPPED = 3,
  GRPBITMAPSEQUENCE_STATUS_PAUSED = 4,
  GRPBITMAPSEQUENCE_STATUS_ENDED = 5
};

class GRPBITMAPFRAME
{
 public:
  // Takes ownership of the bitmap.
  explicit GRPBITMAPFRAME(GRPBITMAP* bitmap = nullptr, int offsetx = 0, int offsety = 0)
      : bitmap(bitmap), offsetx(offsetx), offsety(offsety)
  {
  }
  virtual ~GRPBITMAPFRAME();

  GRPBITMAP* GetBitmap() const { return bitmap; }
  // Takes ownership of the new bitmap; the old one stays the caller's.
  void SetBitmap(GRPBITMAP* value) { bitmap = value; }
  int GetOffsetX() const { return offsetx; }
  int GetOffsetY() const { return offsety; }
  void SetOffsetX(int value) { offsetx = value; }
  void SetOffsetY(int value) { offsety = value; }

 private:
  GRPBITMAP* bitmap;
  int offsetx;
  int offsety;
};

class GRPBITMAPSEQUENCE
{
 public:
  // Empty, stopped before the first play, 12 frames per second, with a
  // timer from the base factory (none without one).
  GRPBITMAPSEQUENCE();
  virtual ~GRPBITMAPSEQUENCE();

  // Appends a frame that takes ownership of the bitmap.
  bool AddFrame(GRPBITMAP* bitmap, int offsetx = 0, int offsety = 0);
  // Empties the list (deleting the frames and their bitmaps when asked);
  // false for an empty sequence.
  bool DeleteAllFrames(bool deleteframes = true);

  int GetNFrames() const { return (int)frames.GetSize(); }
  // Null when the index is not below the frame count.
  GRPBITMAPFRAME* GetFrame(uint16_t index) const;
  GRPBITMAPFRAME* GetCurrentFrame() const;
  int GetCurrentFrameIndex() const { return currentframe; }
  bool SetFramesOffset(int x, int y);

  int GetFramesPerSecond() const { return framerate; }
  float GetFrameDuration() const { return frameduration; }
  // False without a timer.
  bool SetFramesPerSecond(int framerate);

  int GetNLoops() const { return nloops; }
  bool SetNLoops(int value)
  {
    nloops = value;
    return true;
  }
  int GetCurrentLoop() const { return currentloop; }
  bool SetCurrentLoop(int value)
  {
    currentloop = value;
    return true;
  }

  // Starts playing loops passes (0 without end), at one pass per second when
  // fit is set, backwards when reverse is set; the first frame to show, or
  // null when already playing.
  GRPBITMAPFRAME* Play(int loops = 0, bool fit = false, bool reverse = false);
  bool Stop();
  bool Pause();
  bool End();
  bool IsPlaying() const { return status == GRPBITMAPSEQUENCE_STATUS_PLAYING; }
  bool IsEnded() const { return status == GRPBITMAPSEQUENCE_STATUS_ENDED; }
  int GetStatus() const { return status; }

  // Called once per drawn frame: the frame to show from now on, or null
  // when it does not change. At most one frame is advanced per call.
  GRPBITMAPFRAME* Update();

  XTIMER* GetTimer() const { return timer; }

 private:
  int framerate;
  float frameduration;
  XTIMER* timer;
  int status;
  int currentframe;
  XVECTOR<GRPBITMAPFRAME*> frames;
  int nloops;
  int currentloop;
  bool reverse;
};
