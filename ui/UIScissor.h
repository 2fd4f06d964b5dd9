// One entry of the widget drawer's clip stack: a rectangle in window pixels
// with the origin at the bottom left (left, bottom, right, top), and whether
// it was narrowed by the enclosing entry when pushed.
#pragma once

#include <cstdint>

class UISCISSOR
{
 public:
  UISCISSOR() : x1(0), y1(0), x2(0), y2(0), intersect(false) {}
  UISCISSOR(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool intersect)
      : x1(x1), y1(y1), x2(x2), y2(y2), intersect(intersect)
  {
  }
  bool operator==(const UISCISSOR& other) const
  {
    return x1 == other.x1 && y1 == other.y1 && x2 == other.x2 && y2 == other.y2 && intersect == other.intersect;
  }

  int32_t x1;
  int32_t y1;
  int32_t x2;
  int32_t y2;
  bool intersect;
};
