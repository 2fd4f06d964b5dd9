/*
 * Rasterises runs, rectangles, lines and ellipses into a GRPBITMAP by writing single pixels
 * through its PutPixel. For lines, GRP2DLINEBRESENHAMINTERPOLATOR turns end points given in 1/256
 * pixel into whole-pixel steps along the major axis. It passes the minor axis to
 * GRP2DLINEDDA2INTERPOLATOR, and DrawLine alternates reading the current pixel with stepping.
 * GRP2DELLIPSEBRESENHAM walks one quadrant from the top point (0, -ry) down to the centre row, and
 * the ellipse methods mirror each position into the other three quadrants. The rectangle methods
 * are built from the run methods.
 */
#include "GRP2DRendererPrimitives.h"

#include <cstdlib>

#include "GRPBitmap.h"

// The span is split into a whole part, left, added on every step, and a remainder that the modulus
// counter spreads over the steps. Example, 0 to 10 in 4 steps: left is 2, remainder 2 and modulus
// starts at -2, so Step yields 2, 5, 7, 10.
GRP2DLINEDDA2INTERPOLATOR::GRP2DLINEDDA2INTERPOLATOR(int from, int to, int steps)
    : count(steps <= 0 ? 1 : steps), left(0), remainder(0), modulus(0), y(from)
{
  int64_t span = (int64_t)to - from;
  left = (int)(span / count);
  remainder = (int)(span % count);
  modulus = remainder;
  // The corrections use the step count as given, not count.
  if (modulus <= 0)
  {
    // When the remainder is zero or negative, one unit is borrowed from left so the remainder is
    // positive. Example, 0 to -10 in 4 steps: truncating division gives left -2 and remainder -2;
    // after the borrow left is -3 and remainder 2, and the steps yield -3, -5, -8, -10.
    modulus += steps;
    remainder += steps;
    left--;
  }
  // The counter starts one whole count below the remainder, so a carry happens only once the
  // accumulated remainder passes zero, and the last step lands on to.
  modulus -= steps;
}

// The major axis is the one with the larger whole-pixel extent, with ties going to horizontal.
// Example: (0,0) to (768,256) is pixels (0,0) to (3,1), which gives horizontal, length 3 and
// increment 1, with the minor coordinate going from 0 to 256 in 1/256 pixel over 3 steps.
GRP2DLINEBRESENHAMINTERPOLATOR::GRP2DLINEBRESENHAMINTERPOLATOR(int nx1, int ny1, int nx2, int ny2)
    : x1(ToPixel(nx1)), y1(ToPixel(ny1)), x2(ToPixel(nx2)), y2(ToPixel(ny2)),
      vertical(std::llabs((int64_t)x2 - x1) < std::llabs((int64_t)y2 - y1)),
      length((int)(vertical ? std::llabs((int64_t)y2 - y1) : std::llabs((int64_t)x2 - x1))),
      increment(vertical ? (ny2 > ny1 ? 1 : -1) : (nx2 > nx1 ? 1 : -1)),
      interpolator(vertical ? nx1 : ny1, vertical ? nx2 : ny2, length)
{
}

GRP2DELLIPSEBRESENHAM::GRP2DELLIPSEBRESENHAM(int rx, int ry)
    : rx2((int64_t)rx * rx), ry2((int64_t)ry * ry), tworx2(2 * rx2), twory2(2 * ry2), dx(0), dy(0), incx(0), incy(-(int64_t)ry * tworx2),
      error(0)
{
}

// error is the ellipse value ry²x² + rx²y² − rx²ry² at the current point. fx, fy and fxy are that
// value after moving x, y or both, with incx = 2ry²x and incy = 2rx²y; y is negative and rises
// towards 0.
void GRP2DELLIPSEBRESENHAM::Step()
{
  int64_t fx = error + incx + ry2;
  int64_t fy = error + incy + rx2;
  int64_t fxy = error + incx + ry2 + incy + rx2;
  int64_t mx = std::llabs(fx);
  int64_t my = std::llabs(fy);
  int64_t mxy = std::llabs(fxy);

  int64_t m = mx;
  bool movex = true;
  // A tie between x and y keeps the x move, and the diagonal below is taken only if strictly
  // smaller than both.
  if (mx > my)
  {
    m = my;
    movex = false;
  }
  dx = 0;
  dy = 0;
  if (m > mxy)
  {
    // Each move adds the second difference to the matching increment, keeping incx and incy equal
    // to 2ry²x and 2rx²y at the new point.
    incx += twory2;
    incy += tworx2;
    error = fxy;
    dx = 1;
    dy = 1;
  }
  else if (movex)
  {
    incx += twory2;
    error = fx;
    dx = 1;
  }
  else
  {
    incy += tworx2;
    error = fy;
    dy = 1;
  }
}

void GRP2DRENDERERPRIMITIVES::DrawHorizontalLine(int x1, int y, int x2, GRPBITMAP* target, GRPBUFFERCOLORRGBA8* colour, bool skiplast)
{
  if (!target)
    return;
  // The 64-bit end and counter keep x2 - 1 and x++ from overflowing at the int limits; an x1 above
  // end draws nothing.
  int64_t end = skiplast ? (int64_t)x2 - 1 : x2;
  for (int64_t x = x1; x <= end; x++)
    target->PutPixel((int)x, y, colour);
}

void GRP2DRENDERERPRIMITIVES::DrawVerticalLine(int x, int y1, int y2, GRPBITMAP* target, GRPBUFFERCOLORRGBA8* colour, bool skiplast)
{
  if (!target)
    return;
  int64_t end = skiplast ? (int64_t)y2 - 1 : y2;
  for (int64_t y = y1; y <= end; y++)
    target->PutPixel(x, (int)y, colour);
}

// Each side stops one short of the next corner. For (0,0)-(2,2): top writes (0,0),(1,0); right
// (2,0),(2,1); bottom (1,2),(2,2); left (0,1),(0,2), giving eight pixels, each written once.
void GRP2DRENDERERPRIMITIVES::DrawRectangle(int x1, int y1, int x2, int y2, GRPBITMAP* target, GRPBUFFERCOLORRGBA8* colour)
{
  DrawHorizontalLine(x1, y1, x2 - 1, target, colour, false);
  DrawVerticalLine(x2, y1, y2 - 1, target, colour, false);
  DrawHorizontalLine(x1 + 1, y2, x2, target, colour, false);
  DrawVerticalLine(x1, y1 + 1, y2, target, colour, false);
}

void GRP2DRENDERERPRIMITIVES::DrawSolidRectangle(int x1, int y1, int x2, int y2, GRPBITMAP* target, GRPBUFFERCOLORRGBA8* colour)
{
  // Rows y1 to y2 inclusive; a null target is rejected by each DrawHorizontalLine call.
  for (int64_t y = y1; y <= y2; y++)
    DrawHorizontalLine(x1, (int)y, x2, target, colour, false);
}

void GRP2DRENDERERPRIMITIVES::DrawOutlinedRectangle(int x1, int y1, int x2, int y2, GRPBITMAP* target, GRPBUFFERCOLORRGBA8* fillcolour,
                                                    GRPBUFFERCOLORRGBA8* linecolour)
{
  DrawRectangle(x1, y1, x2, y2, target, linecolour);
  // The fill is inset by one on every side, so it never overlaps the outline, and it is empty when
  // the rectangle is narrower than three pixels.
  DrawSolidRectangle(x1 + 1, y1 + 1, x2 - 1, y2 - 1, target, fillcolour);
}

void GRP2DRENDERERPRIMITIVES::DrawLine(int x1, int y1, int x2, int y2, GRPBITMAP* target, GRPBUFFERCOLORRGBA8* colour, bool last)
{
  if (!target)
    return;
  GRP2DLINEBRESENHAMINTERPOLATOR line(x1, y1, x2, y2);
  int length = line.GetLength();
  // A line inside one pixel writes only when last is set.
  if (!length)
  {
    if (last)
      target->PutPixel(GRP2DLINEBRESENHAMINTERPOLATOR::ToPixel(x1), GRP2DLINEBRESENHAMINTERPOLATOR::ToPixel(y1), colour);
    return;
  }
  // The extra pass lands on the end pixel, because after length steps the interpolator sits
  // exactly at the end coordinate.
  if (last)
    length++;
  if (line.IsVertical())
  {
    while (length--)
    {
      // GetX2 and GetY2 both return the interpolated minor coordinate in pixels, not the end
      // point.
      target->PutPixel(line.GetX2(), line.GetY1(), colour);
      line.VStep();
    }
  }
  else
  {
    while (length--)
    {
      target->PutPixel(line.GetX1(), line.GetY2(), colour);
      line.HStep();
    }
  }
}

void GRP2DRENDERERPRIMITIVES::DrawEllipse(int x, int y, int rx, int ry, GRPBITMAP* target, GRPBUFFERCOLORRGBA8* colour)
{
  DrawOutlinedEllipse(x, y, rx, ry, target, nullptr, colour);
}

void GRP2DRENDERERPRIMITIVES::DrawSolidEllipse(int x, int y, int rx, int ry, GRPBITMAP* target, GRPBUFFERCOLORRGBA8* colour)
{
  if (!target)
    return;
  GRP2DELLIPSEBRESENHAM ellipse(rx, ry);
  // ddx0 and ddy0 hold the last position reached on the row being walked, which is the widest
  // point of that row.
  int ddx = 0, ddy = -ry;
  int ddx0 = 0, ddy0 = -ry;
  // GetDX and GetDY are zero before the first Step, so the first pass sits on the top point (0,
  // -ry).
  do
  {
    ddx += ellipse.GetDX();
    ddy += ellipse.GetDY();
    // Entering a new row flushes the previous one at its mirrored rows above and below the centre;
    // ddy0 is negative here, so the two rows differ.
    if (ddy != ddy0)
    {
      DrawHorizontalLine(x - ddx0, y + ddy0, x + ddx0, target, colour, false);
      DrawHorizontalLine(x - ddx0, y - ddy0, x + ddx0, target, colour, false);
    }
    ddx0 = ddx;
    ddy0 = ddy;
    ellipse.Step();
  } while (ddy < 0);
  // The centre row is drawn once, with the width reached when the walk first got there.
  DrawHorizontalLine(x - ddx0, y + ddy0, x + ddx0, target, colour, false);
}

// The outline in the line colour; with a fill colour, the rows inside are
// filled each time the stepper moves to a new row.
void GRP2DRENDERERPRIMITIVES::DrawOutlinedEllipse(int x, int y, int rx, int ry, GRPBITMAP* target, GRPBUFFERCOLORRGBA8* fillcolour,
                                                  GRPBUFFERCOLORRGBA8* linecolour)
{
  if (!target)
    return;
  GRP2DELLIPSEBRESENHAM ellipse(rx, ry);
  int ddx = 0, ddy = -ry;
  do
  {
    ddx += ellipse.GetDX();
    ddy += ellipse.GetDY();
    // Writes four mirrored pixels; on the centre row or centre column two pairs coincide and are
    // written twice.
    target->PutPixel(x + ddx, y + ddy, linecolour);
    target->PutPixel(x + ddx, y - ddy, linecolour);
    target->PutPixel(x - ddx, y - ddy, linecolour);
    target->PutPixel(x - ddx, y + ddy, linecolour);
    // GetDY still reports the move that led here, so the fill runs at the first, narrowest point
    // of each new row, and later x moves on that row only add outline pixels. The top row is never
    // filled, and the centre row gets both fills on the same row.
    if (fillcolour && ellipse.GetDY() == 1 && ddx)
    {
      DrawHorizontalLine(x - ddx + 1, y + ddy, x + ddx - 1, target, fillcolour, false);
      DrawHorizontalLine(x - ddx + 1, y - ddy, x + ddx - 1, target, fillcolour, false);
    }
    ellipse.Step();
  } while (ddy < 0);
}
