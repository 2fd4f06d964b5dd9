// Shared helpers of the image tests: the process graphics factory for one
// test, bitmaps filled from colour lists and pixel comparisons.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "graphic/images/GRPBitmap.h"
#include "graphic/images/GRPFactory.h"

// Installs a plain graphics factory as the platform's for one test.
class GraphicsFactory
{
 public:
  GraphicsFactory()
  {
    if (!grpfactory)
    {
      grpfactory = &factory;
      own = true;
    }
  }
  ~GraphicsFactory()
  {
    if (own)
      grpfactory = nullptr;
  }
  GraphicsFactory(const GraphicsFactory&) = delete;
  GraphicsFactory& operator=(const GraphicsFactory&) = delete;

 private:
  GRPFACTORY factory;
  bool own = false;
};

inline std::string ColourText(const GRPBUFFERCOLORRGBA8& c)
{
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a) + ")";
}

// Lets failing comparisons show colours as (r,g,b,a).
inline void PrintTo(const GRPBUFFERCOLORRGBA8& c, std::ostream* out)
{
  *out << ColourText(c);
}

inline GRPBUFFERCOLORRGBA8 PixelOf(GRPBITMAP* bitmap, int x, int y)
{
  return *bitmap->GetPixel(x, y);
}

// A deterministic test colour for pixel (x, y).
inline GRPBUFFERCOLORRGBA8 PatternColour(int x, int y, bool withalpha = false)
{
  return GRPBUFFERCOLORRGBA8((uint8_t)(x * 37 + y * 11 + 5), (uint8_t)(x * 13 + y * 59 + 100), (uint8_t)(x * 71 + y * 7 + 200),
                             withalpha ? (uint8_t)((x * 29 + y * 17) | 1) : 255);
}

// A bitmap of the mode filled with PatternColour through PutPixel.
inline GRPBITMAP* PatternBitmap(GRPFACTORY& factory, int width, int height, GRPPROPERTYMODE mode, bool withalpha = false)
{
  GRPBITMAP* bitmap = factory.CreateBitmap(width, height, mode);
  if (!bitmap)
    return nullptr;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
    {
      GRPBUFFERCOLORRGBA8 c = PatternColour(x, y, withalpha);
      bitmap->PutPixel(x, y, &c);
    }
  return bitmap;
}

// Every pixel of the bitmap as it reads back, row 0 first.
inline std::vector<uint32_t> Pixels(GRPBITMAP* bitmap)
{
  std::vector<uint32_t> out;
  for (int y = 0; y < bitmap->GetHeight(); y++)
    for (int x = 0; x < bitmap->GetWidth(); x++)
    {
      GRPBUFFERCOLORRGBA8 c = *bitmap->GetPixel(x, y);
      out.push_back(((uint32_t)c.r << 24) | ((uint32_t)c.g << 16) | ((uint32_t)c.b << 8) | c.a);
    }
  return out;
}
