// Pixel mode, width, height and row order shared by screens and bitmaps.
#pragma once

#include <cstdint>

// The pixel mode word of bitmaps and screens. Bitmaps exist in modes 3, 4,
// 6, 7, 8 and 9; the others only name a bit count.
typedef uint32_t GRPPROPERTYMODE;

enum : GRPPROPERTYMODE
{
  GRPPROPERTYMODE_XX_NONE = 0,
  GRPPROPERTYMODE_08_INDEX = 1,
  GRPPROPERTYMODE_16_SMART = 2,
  GRPPROPERTYMODE_16_RGB_555 = 3,
  GRPPROPERTYMODE_16_RGB_565 = 4,
  GRPPROPERTYMODE_16_RGBA_4444 = 5,
  GRPPROPERTYMODE_24_RGB_888 = 6,
  GRPPROPERTYMODE_24_BGR_888 = 7,
  GRPPROPERTYMODE_32_RGBA_8888 = 8,
  GRPPROPERTYMODE_32_BGRA_8888 = 9
};

class GRPPROPERTIES
{
 public:
  GRPPROPERTIES() = default;
  virtual ~GRPPROPERTIES() = default;

  // Copies all fields; a null source changes nothing.
  void CopyFrom(const GRPPROPERTIES* source)
  {
    if (!source) return;
    mode = source->mode;
    width = source->width;
    height = source->height;
    reserved = source->reserved;
    flag = source->flag;
  }

  GRPPROPERTYMODE GetMode() const { return (GRPPROPERTYMODE)mode; }
  void SetMode(GRPPROPERTYMODE value) { mode = (int)value; }
  int GetWidth() const { return width; }
  void SetWidth(int value) { width = value; }
  int GetHeight() const { return height; }
  void SetHeight(int value) { height = value; }
  // The row order of a bitmap's pixel block, decided when the block is made.
  bool IsTopDown() const { return flag != 0; }
  void SetTopDown(bool value) { flag = value ? 1 : 0; }

  static int GetBitsPerPixel(GRPPROPERTYMODE mode)
  {
    switch (mode)
    {
      case GRPPROPERTYMODE_08_INDEX: return 8;
      case GRPPROPERTYMODE_16_SMART:
      case GRPPROPERTYMODE_16_RGB_555:
      case GRPPROPERTYMODE_16_RGB_565:
      case GRPPROPERTYMODE_16_RGBA_4444: return 16;
      case GRPPROPERTYMODE_24_RGB_888:
      case GRPPROPERTYMODE_24_BGR_888: return 24;
      case GRPPROPERTYMODE_32_RGBA_8888:
      case GRPPROPERTYMODE_32_BGRA_8888: return 32;
      default: return 0;
    }
  }
  int GetBitsPerPixel() const { return GetBitsPerPixel(GetMode()); }
  int GetBytesPerPixel() const { return GetBitsPerPixel() / 8; }

  int mode = 7;
  int width = 640;
  int height = 480;
  int reserved = 0;
  // The top-down flag.
  uint8_t flag = 0;
};
