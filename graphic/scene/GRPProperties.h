// Pixel mode, width and height of screens and bitmaps.
#pragma once

#include <cstdint>

class GRPPROPERTIES
{
 public:
  GRPPROPERTIES() = default;
  virtual ~GRPPROPERTIES() = default;

  // Copies all five fields; a null source changes nothing.
  void CopyFrom(const GRPPROPERTIES* source)
  {
    if (!source) return;
    mode = source->mode;
    width = source->width;
    height = source->height;
    reserved = source->reserved;
    flag = source->flag;
  }
  void SetWidth(int value) { width = value; }
  void SetHeight(int value) { height = value; }

  int mode = 7;
  int width = 640;
  int height = 480;
  int reserved = 0;
  uint8_t flag = 0;
};
