// The colour in which bitmap pixels are read and written, and the channel
// order tags of the byte layouts.
#pragma once

#include <cstdint>

class GRPBUFFERCOLOR
{
 public:
  virtual ~GRPBUFFERCOLOR() {}
};

class GRPBUFFERCOLORRGBA8 : public GRPBUFFERCOLOR
{
 public:
  GRPBUFFERCOLORRGBA8() : r(0), g(0), b(0), a(0) {}
  GRPBUFFERCOLORRGBA8(uint8_t r, uint8_t g, uint8_t b, uint8_t a) : r(r), g(g), b(b), a(a) {}
  GRPBUFFERCOLORRGBA8(const GRPBUFFERCOLORRGBA8& other) : GRPBUFFERCOLOR(), r(other.r), g(other.g), b(other.b), a(other.a) {}
  ~GRPBUFFERCOLORRGBA8() override { r = g = b = a = 0; }

  GRPBUFFERCOLORRGBA8& operator=(const GRPBUFFERCOLORRGBA8& other)
  {
    r = other.r;
    g = other.g;
    b = other.b;
    a = other.a;
    return *this;
  }
  bool operator==(const GRPBUFFERCOLORRGBA8& other) const
  {
    return r == other.r && g == other.g && b == other.b && a == other.a;
  }

  uint8_t r;
  uint8_t g;
  uint8_t b;
  uint8_t a;
};

// Byte index of each channel inside one stored pixel.
struct GRPBUFFERCOLORORDER_RGB
{
  enum { R = 0, G = 1, B = 2 };
};
struct GRPBUFFERCOLORORDER_BGR
{
  enum { R = 2, G = 1, B = 0 };
};
struct GRPBUFFERCOLORORDER_RGBA
{
  enum { R = 0, G = 1, B = 2, A = 3 };
};
struct GRPBUFFERCOLORORDER_BGRA
{
  enum { R = 2, G = 1, B = 0, A = 3 };
};
