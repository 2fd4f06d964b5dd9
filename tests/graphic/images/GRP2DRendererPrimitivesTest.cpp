// The integer rasteriser: exact pixel lists of runs, rectangles, lines and
// ellipses, the DDA values, and drawing into a real bitmap.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "ImageTestTools.h"
#include "graphic/images/GRP2DRendererPrimitives.h"

namespace
{

// An (x, y) pixel position, in the order the recorder stores it.
typedef std::pair<int, int> POINT;

// Records every PutPixel, in order, with the colour's red byte.
class RECORDER : public GRPBITMAP
{
 public:
  // Every read returns the same scratch colour wherever it falls, so a primitive that reads before
  // writing never sees or changes the recorded state.
  GRPBUFFERCOLORRGBA8* GetPixel(int x, int y) override { return &scratch; }
  void PutPixel(int x, int y, GRPBUFFERCOLORRGBA8* colour) override
  {
    // writes keeps order and duplicates, which the exact-list checks need. reds keeps only the
    // last colour put at each pixel, so an outlined shape shows which of its two passes won.
    writes.push_back({x, y});
    reds[{x, y}] = colour ? colour->r : 0;
  }
  // The integer primitives must write only through PutPixel; any blend fails the test.
  void BlendPixel(int x, int y, GRPBUFFERCOLORRGBA8* colour, uint8_t cover) override { FAIL() << "no blending"; }

  std::set<POINT> Distinct() const { return std::set<POINT>(writes.begin(), writes.end()); }

  std::vector<POINT> writes;
  std::map<POINT, int> reds;
  GRPBUFFERCOLORRGBA8 scratch;
};

// The red bytes 1 and 2 let the reds map tell the line colour from the fill colour.
GRPBUFFERCOLORRGBA8 line(1, 0, 0, 255), fill(2, 0, 0, 255);

std::set<POINT> Outline2()
{
  // The twelve distinct pixels of a radius-2 outline centred on the origin, symmetric in both
  // axes.
  return {{0, 2}, {0, -2}, {1, 2}, {1, -2}, {-1, 2}, {-1, -2}, {2, 1}, {2, -1}, {-2, 1}, {-2, -1}, {2, 0}, {-2, 0}};
}

}  // namespace

TEST(GRP2DLINEDDA2INTERPOLATOR, SpreadsWithoutDrift)
{
  // Each row lists the value before any Step and then after each Step, so it holds steps + 1
  // entries. For 0 to 768 in 10 steps, 768 / 10 = 76.8. The steps add 77 or 76 and the tenth value
  // is exactly 768; a fixed integer step of 76 would stop at 760.
  const struct
  {
    int from, to, steps;
    std::vector<int> values;
  } table[] = {
      {0, 768, 10, {0, 77, 154, 231, 307, 384, 461, 538, 615, 691, 768}},
      {0, -768, 10, {0, -77, -154, -231, -308, -384, -461, -538, -615, -692, -768}},
      {5, 5, 3, {5, 5, 5, 5}},
      {0, 3, 1, {0, 3}},
  };
  for (const auto& row : table)
  {
    GRP2DLINEDDA2INTERPOLATOR dda(row.from, row.to, row.steps);
    std::vector<int> values{dda.GetY()};
    for (int c = 0; c < row.steps; c++)
    {
      dda.Step();
      values.push_back(dda.GetY());
    }
    EXPECT_EQ(values, row.values) << row.from << " to " << row.to;
  }
}

TEST(GRP2DRENDERERPRIMITIVES, Lines)
{
  GRP2DRENDERERPRIMITIVES draw;
  const std::vector<POINT> forward = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 1}, {7, 2}, {8, 2}, {9, 2}};
  RECORDER a, b, c, d;
  // Coordinates are in 1/256 pixel, so 2560, 768 is pixel (10, 3) and the slope is 0.3. With the
  // last flag false, the end pixel (10, 3) is left out.
  draw.DrawLine(0, 0, 2560, 768, &a, &line, false);
  EXPECT_EQ(a.writes, forward);
  draw.DrawLine(0, 0, 2560, 768, &b, &line, true);
  std::vector<POINT> withlast = forward;
  withlast.push_back({10, 3});
  EXPECT_EQ(b.writes, withlast);
  // Reversed, the walk starts at the first point (10, 3) and stops before (0, 0), so the omitted
  // pixel is always the second endpoint.
  draw.DrawLine(2560, 768, 0, 0, &c, &line, false);
  EXPECT_EQ(c.writes, (std::vector<POINT>{{10, 3}, {9, 2}, {8, 2}, {7, 2}, {6, 1}, {5, 1}, {4, 1}, {3, 0}, {2, 0}, {1, 0}}));
  // Steep lines step along y; both ends in one pixel give nothing or that
  // pixel; negative sub-pixel values go towards minus infinity.
  draw.DrawLine(0, 0, 512, 1024, &d, &line, true);
  // 512, 1024 is pixel (2, 4): one pixel per row, with x moving every second row.
  EXPECT_EQ(d.writes, (std::vector<POINT>{{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}));
  RECORDER e, f;
  // Both ends (10 and 200, 10 and 250 sub-pixels) fall inside pixel (0, 0).
  draw.DrawLine(10, 10, 200, 250, &e, &line, false);
  EXPECT_TRUE(e.writes.empty());
  draw.DrawLine(-10, -10, -200, -250, &f, &line, true);
  // -10 / 256 floored gives -1, so the single pixel is (-1, -1) rather than (0, 0).
  EXPECT_EQ(f.writes, (std::vector<POINT>{{-1, -1}}));
}

TEST(GRP2DRENDERERPRIMITIVES, Rectangles)
{
  GRP2DRENDERERPRIMITIVES draw;
  RECORDER outline;
  draw.DrawRectangle(0, 0, 2, 1, &outline, &line);
  // Corners are inclusive, so (0, 0)-(2, 1) is 3 by 2 pixels. All six are border pixels and each
  // is written once, in this order.
  EXPECT_EQ(outline.writes, (std::vector<POINT>{{0, 0}, {1, 0}, {2, 0}, {1, 1}, {2, 1}, {0, 1}}));

  RECORDER solid;
  draw.DrawSolidRectangle(1, 1, 2, 3, &solid, &line);
  // Inclusive corners again: columns 1 to 2 by rows 1 to 3 is 6 pixels, written row by row.
  EXPECT_EQ(solid.writes, (std::vector<POINT>{{1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, 3}, {2, 3}}));

  RECORDER both;
  draw.DrawOutlinedRectangle(0, 0, 3, 3, &both, &fill, &line);
  // A 4 by 4 square has 12 border and 4 interior pixels. With 16 writes and 16 distinct pixels,
  // fill and outline never overlap. Only x and y in 1..2 (not a multiple of 3) get the fill's red
  // 2.
  EXPECT_EQ(both.writes.size(), 12u + 4u);
  EXPECT_EQ(both.Distinct().size(), 16u);
  for (const auto& [point, red] : both.reds)
    EXPECT_EQ(red, (point.first % 3 && point.second % 3) ? 2 : 1) << point.first << "," << point.second;

  RECORDER runs;
  draw.DrawHorizontalLine(3, 0, 5, &runs, &line, true);
  draw.DrawVerticalLine(0, 2, 1, &runs, &line, false);
  draw.DrawVerticalLine(7, 1, 2, &runs, &line, false);
  // The vertical run from 2 to 1 (start past end) writes nothing. The other two runs each add two
  // pixels.
  EXPECT_EQ(runs.writes, (std::vector<POINT>{{3, 0}, {4, 0}, {7, 1}, {7, 2}}));
}

TEST(GRP2DRENDERERPRIMITIVES, Ellipses)
{
  GRP2DRENDERERPRIMITIVES draw;
  RECORDER outline;
  draw.DrawEllipse(0, 0, 2, 2, &outline, &line);
  // 16 writes but only 12 distinct pixels: the four-way symmetric plot puts the axis points more
  // than once.
  EXPECT_EQ(outline.writes.size(), 16u);
  EXPECT_EQ(outline.Distinct(), Outline2());

  RECORDER solid;
  draw.DrawSolidEllipse(0, 0, 2, 2, &solid, &line);
  // 21 writes are the 12 outline pixels plus the 3 by 3 interior, each put once.
  EXPECT_EQ(solid.writes.size(), 21u);
  std::set<POINT> disc = Outline2();
  for (int y = -1; y <= 1; y++)
    for (int x = -1; x <= 1; x++)
      disc.insert({x, y});
  EXPECT_EQ(solid.Distinct(), disc);

  RECORDER both;
  draw.DrawOutlinedEllipse(0, 0, 2, 2, &both, &fill, &line);
  EXPECT_EQ(both.Distinct(), disc);
  // The outline is put over the fill, so the 12 outline pixels end with red 1 and the 9 inner ones
  // with red 2.
  for (const auto& [point, red] : both.reds)
    EXPECT_EQ(red, Outline2().count(point) ? 1 : 2) << point.first << "," << point.second;

  RECORDER dot;
  draw.DrawEllipse(5, 6, 0, 0, &dot, &line);
  // A zero radius still makes the four symmetric writes, all on the centre.
  EXPECT_EQ(dot.writes, (std::vector<POINT>(4, {5, 6})));

  // Large radii stay exact: every outline point lies within a pixel of the
  // curve, and the drawing terminates.
  RECORDER big;
  draw.DrawEllipse(0, 0, 3000, 2000, &big, &line);
  ASSERT_FALSE(big.writes.empty());
  for (const POINT& p : big.writes)
  {
    // v = x² / 3000² + y² / 2000², which is 1 on the curve; (3000, 0) gives exactly 1.
    double v = (double)p.first * p.first / (3000.0 * 3000.0) + (double)p.second * p.second / (2000.0 * 2000.0);
    ASSERT_NEAR(v, 1.0, 0.002) << p.first << "," << p.second;
  }
}

TEST(GRP2DRENDERERPRIMITIVES, DrawsIntoABitmapClipped)
{
  GRPFACTORY factory;
  // An 8 by 6 bitmap in mode 6, three bytes per pixel with no alpha.
  std::unique_ptr<GRPBITMAP> bitmap(factory.CreateBitmap(8, 6, 6));
  GRP2DRENDERERPRIMITIVES draw;
  GRPBUFFERCOLORRGBA8 white(255, 255, 255, 255);
  // Clipped to the bitmap, this fills rows 4 and 5 across the full width; the parts left of 0 and
  // below row 5 write nothing.
  draw.DrawSolidRectangle(-5, 4, 20, 9, bitmap.get(), &white);
  // 7 × 256 is pixel 7; with the last pixel included, row 0 is filled from x = 0 to 7.
  draw.DrawLine(0, 0, 7 * 256, 0, bitmap.get(), &white, true);
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 8; x++)
      EXPECT_EQ(PixelOf(bitmap.get(), x, y).r, (y == 0 || y >= 4) ? 255 : 0) << x << "," << y;
  // A null bitmap must return without a crash; there is nothing to check.
  draw.DrawLine(0, 0, 256, 256, nullptr, &white, true);
}
