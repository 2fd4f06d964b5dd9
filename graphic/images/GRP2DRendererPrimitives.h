// Aliased 2D primitives drawn into a bitmap one pixel at a time with
// integer arithmetic only: runs, rectangles, lines on a 1/256-pixel grid and
// midpoint ellipses. Every pixel goes through the bitmap's PutPixel, so the
// bitmap clips and converts; nothing is blended.
#pragma once

#include <cstdint>

class GRPBITMAP;
class GRPBUFFERCOLORRGBA8;

// Spreads the span from a to b over count steps without drift: after the
// last step the value is b exactly.
class GRP2DLINEDDA2INTERPOLATOR
{
 public:
  GRP2DLINEDDA2INTERPOLATOR(int from, int to, int steps);
  virtual ~GRP2DLINEDDA2INTERPOLATOR() {}

  void Step()
  {
    modulus += remainder;
    y += left;
    if (modulus > 0)
    {
      modulus -= count;
      y++;
    }
  }
  int GetY() const { return y; }

 private:
  int count;
  int left;
  int remainder;
  int modulus;
  int y;
};

// A line between two points given in 1/256 pixel: steps one whole pixel at
// a time along the major axis, the minor axis following the interpolator.
class GRP2DLINEBRESENHAMINTERPOLATOR
{
 public:
  static int ToPixel(int value) { return value >> 8; }

  GRP2DLINEBRESENHAMINTERPOLATOR(int x1, int y1, int x2, int y2);
  virtual ~GRP2DLINEBRESENHAMINTERPOLATOR() {}

  bool IsVertical() const { return vertical; }
  int GetLength() const { return length; }
  int GetX1() const { return x1; }
  int GetY1() const { return y1; }
  int GetX2() const { return ToPixel(interpolator.GetY()); }
  int GetY2() const { return ToPixel(interpolator.GetY()); }
  int GetIncrement() const { return increment; }

  void HStep()
  {
    interpolator.Step();
    x1 += increment;
  }
  void VStep()
  {
    interpolator.Step();
    y1 += increment;
  }

 private:
  int x1;
  int y1;
  int x2;
  int y2;
  bool vertical;
  int length;
  int increment;
  GRP2DLINEDDA2INTERPOLATOR interpolator;
};

// One quadrant of an ellipse of radii rx, ry: each step moves along x, y or
// both, whichever keeps the error smallest (ties to the x move). The terms
// grow as radius cubed, so they are kept in 64 bits.
class GRP2DELLIPSEBRESENHAM
{
 public:
  GRP2DELLIPSEBRESENHAM(int rx, int ry);
  virtual ~GRP2DELLIPSEBRESENHAM() {}

  void Step();
  int GetDX() const { return dx; }
  int GetDY() const { return dy; }

 private:
  int64_t rx2;
  int64_t ry2;
  int64_t tworx2;
  int64_t twory2;
  int dx;
  int dy;
  int64_t incx;
  int64_t incy;
  int64_t error;
};

class GRP2DRENDERERPRIMITIVES
{
 public:
  GRP2DRENDERERPRIMITIVES() {}
  virtual ~GRP2DRENDERERPRIMITIVES() {}

  // (x1 .. x2, y), or up to x2 - 1 when skiplast is set.
  void DrawHorizontalLine(int x1, int y, int x2, GRPBITMAP* target, GRPBUFFERCOLORRGBA8* colour, bool skiplast = false);
  void DrawVerticalLine(int x, int y1, int y2, GRPBITMAP* target, GRPBUFFERCOLORRGBA8* colour, bool skiplast = false);
  // The outline with each corner written once (x1 <= x2, y1 <= y2).
  void DrawRectangle(int x1, int y1, int x2, int y2, GRPBITMAP* target, GRPBUFFERCOLORRGBA8* colour);
  void DrawSolidRectangle(int x1, int y1, int x2, int y2, GRPBITMAP* target, GRPBUFFERCOLORRGBA8* colour);
  void DrawOutlinedRectangle(int x1, int y1, int x2, int y2, GRPBITMAP* target, GRPBUFFERCOLORRGBA8* fillcolour,
                             GRPBUFFERCOLORRGBA8* linecolour);
  // End points in 1/256 pixel; the start pixel is always written, the end
  // pixel only with last.
  void DrawLine(int x1, int y1, int x2, int y2, GRPBITMAP* target, GRPBUFFERCOLORRGBA8* colour, bool last = false);
  void DrawEllipse(int x, int y, int rx, int ry, GRPBITMAP* target, GRPBUFFERCOLORRGBA8* colour);
  void DrawSolidEllipse(int x, int y, int rx, int ry, GRPBITMAP* target, GRPBUFFERCOLORRGBA8* colour);
  void DrawOutlinedEllipse(int x, int y, int rx, int ry, GRPBITMAP* target, GRPBUFFERCOLORRGBA8* fillcolour,
                           GRPBUFFERCOLORRGBA8* linecolour);
};
