// Axis-aligned bounding boxes of elements, objects, console lines and widgets.
#pragma once

#include <cstdint>

#include "GRPPoint.h"

class GRPAABB
{
 public:
  GRPAABB() { Clean(); }
  // Copies min, max, the extents, the first twelve further words and the
  // further int.
  GRPAABB(const GRPAABB& other);
  GRPAABB& operator=(const GRPAABB& other) = default;
  virtual ~GRPAABB() = default;

  void Clean();

  GRPPOINT min;
  GRPPOINT max;
  // max - min per axis; the owner of the box computes them.
  float width;
  float height;
  float depth;
  // Reserved words; nothing in the scene model reads them.
  float further[17];
  int32_t furtherint;
};

class GRPBB : public GRPAABB
{
 public:
  // min (0, 0, 0), max (1, 1, 1).
  GRPBB() : extra(0) { Clean(); }
  // min x, min y, max x, max y, then eight further words (first, second,
  // third, fourth, eighth, ninth, seventh and tenth). Callers pass
  // (-1, -1, 1, 1, 0 x 8), which gives min (-1, -1, 0) and max (1, 1, 1).
  GRPBB(float minx, float miny, float maxx, float maxy, float f1, float f2, float f3, float f4, float f8, float f9,
        float f7, float f10);
  // Copies as the base does; the added int starts at 0.
  GRPBB(const GRPBB& other) : GRPAABB(other), extra(0) {}
  GRPBB& operator=(const GRPBB& other) = default;
  ~GRPBB() override = default;

  void Clean();

  // A fixed box keeps its values: the owners' updates leave it alone.
  bool IsFixed() const { return extra != 0; }
  void SetFixed(bool fixed) { extra = fixed ? 1 : 0; }

  int32_t extra;
};
