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

  // Margins before and after the content on axis 0 (x), 1 (y) or 2 (z),
  // in further words 0 to 5 (the twelve-float constructor's x and y ones).
  float GetMarginBefore(int axis) const { return (axis >= 0 && axis < 3) ? further[2 * axis] : 0.0f; }
  float GetMarginAfter(int axis) const { return (axis >= 0 && axis < 3) ? further[2 * axis + 1] : 0.0f; }
  void SetMarginBefore(int axis, float value)
  {
    if (axis >= 0 && axis < 3) further[2 * axis] = value;
  }
  void SetMarginAfter(int axis, float value)
  {
    if (axis >= 0 && axis < 3) further[2 * axis + 1] = value;
  }

  // Glyph metrics the font writes into a glyph element's box, and the
  // kerning a text layout gives it (further words 12 to 16: the copy
  // constructor leaves them at 0, operator= copies them).
  float GetLeftSideBearing() const { return further[12]; }
  void SetLeftSideBearing(float value) { further[12] = value; }
  float GetAdvanceWidth() const { return further[13]; }
  void SetAdvanceWidth(float value) { further[13] = value; }
  float GetAscent() const { return further[14]; }
  void SetAscent(float value) { further[14] = value; }
  float GetDescent() const { return further[15]; }
  void SetDescent(float value) { further[15] = value; }
  float GetKerning() const { return further[16]; }
  void SetKerning(float value) { further[16] = value; }

  int32_t extra;
};
