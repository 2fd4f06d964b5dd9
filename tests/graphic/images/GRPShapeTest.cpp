/*
 * Checks GRPSPLINE orientation, segment lengths, bounding box, reversal, inside and intersection
 * helpers and anchor storage, then GRPSHAPE contour handling, cloning and clockwise conversion.
 * Splines are built from point lists by MakeSpline and read back with PointsOf, both from
 * ShapeTestTools.h. Each test builds its own objects on the stack or under unique_ptr, so nothing
 * is shared between them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ShapeTestTools.h"

TEST(GRPSplineTest, OrientationOfTheAnchorPolygon)
{
  // Each case pairs a point list with the orientation expected; collinear points and lists of
  // fewer than three points must report not counter-clockwise.
  struct CASE
  {
    POINTS2D points;
    bool counterclockwise;
  } cases[] = {
      {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
      {{{0, 1}, {1, 1}, {1, 0}, {0, 0}}, false},
      {{{0, 0}, {1, 1}, {2, 2}}, false},  // collinear: degenerate
      {{{0, 0}}, false},
      {{}, false},
  };
  for (const CASE& c : cases)
  {
    std::unique_ptr<GRPSPLINE> spline(MakeSpline(c.points));
    // The point count is streamed so a failure shows which case broke.
    EXPECT_EQ(c.counterclockwise, spline->IsCounterClockwise()) << c.points.size();
  }
}

TEST(GRPSplineTest, LengthsBoxAndReverse)
{
  std::unique_ptr<GRPSPLINE> spline(MakeSpline({{0, 0}, {3, 0}, {3, 5}}));
  spline->CalculateLengths();
  // Each entry is the segment ending at that anchor as a fraction of the total length 8: none for
  // the first anchor, 3/8 = 0.375 for (0,0)-(3,0), 5/8 = 0.625 for (3,0)-(3,5).
  ASSERT_EQ(3u, spline->segmentlengths.GetSize());
  EXPECT_FLOAT_EQ(0.0f, spline->segmentlengths.Get(0));
  EXPECT_FLOAT_EQ(0.375f, spline->segmentlengths.Get(1));
  EXPECT_FLOAT_EQ(0.625f, spline->segmentlengths.Get(2));

  GRPBB* box = spline->CalculateBoundingBox();
  EXPECT_FLOAT_EQ(0.0f, box->min.x);
  EXPECT_FLOAT_EQ(3.0f, box->max.x);
  EXPECT_FLOAT_EQ(5.0f, box->max.y);

  // A cubic group keeps its type pattern; its points come in reverse.
  GRPSPLINE cubic;
  // The type pattern reads the same both ways, so after reversal index c still holds types[c]
  // while x runs from 3 down to 0.
  const int types[] = {2, 3, 3, 2};
  for (int c = 0; c < 4; c++) cubic.Add(types[c], GRPPOINT(static_cast<float>(c), 0.0f, 0.0f));
  // The address is kept to check that reversal reorders the same anchor objects.
  GRPANCHORPOINT* first = cubic.GetAnchor(0);
  EXPECT_TRUE(cubic.Reverse());
  for (int c = 0; c < 4; c++)
  {
    EXPECT_EQ(types[c], cubic.GetAnchor(c)->type);
    EXPECT_FLOAT_EQ(static_cast<float>(3 - c), cubic.GetAnchor(c)->value.x);
  }
  EXPECT_EQ(first, cubic.GetAnchor(3));  // moved, not copied
}

TEST(GRPSplineTest, InsideTests)
{
  std::unique_ptr<GRPSPLINE> square(MakeSpline({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  GRPANCHORPOINT in(0, GRPPOINT(0.5f, 0.5f, 0.0f));
  GRPANCHORPOINT out(0, GRPPOINT(1.5f, 0.5f, 0.0f));
  GRPANCHORPOINT edge(0, GRPPOINT(1.0f, 0.5f, 0.0f));
  EXPECT_TRUE(square->IsPointInside(&in));
  EXPECT_FALSE(square->IsPointInside(&out));

  EXPECT_TRUE(GRPSPLINE::IsInsidePolygon(&square->anchorpoints, &in));
  EXPECT_FALSE(GRPSPLINE::IsInsidePolygon(&square->anchorpoints, &out));
  // A point on the boundary x = 1 counts as inside for IsInsidePolygon.
  EXPECT_TRUE(GRPSPLINE::IsInsidePolygon(&square->anchorpoints, &edge));
  std::unique_ptr<GRPSPLINE> two(MakeSpline({{0, 0}, {1, 0}}));
  // Two anchors enclose no area, so no point can be inside.
  EXPECT_FALSE(GRPSPLINE::IsInsidePolygon(&two->anchorpoints, &in));

  // a-b and c-d are the diagonals of the square from 0 to 2 and cross at (1,1); a, b, e and f all
  // lie on y = x.
  const GRPPOINT a(0, 0, 0), b(2, 2, 0), c(0, 2, 0), d(2, 0, 0), e(3, 3, 0), f(4, 4, 0);
  EXPECT_TRUE(GRPSPLINE::DoSegmentsIntersect(&a, &b, &c, &d));
  EXPECT_FALSE(GRPSPLINE::DoSegmentsIntersect(&a, &b, &e, &f));  // collinear, apart
  EXPECT_TRUE(GRPSPLINE::DoSegmentsIntersect(&a, &e, &b, &f));   // collinear, overlapping
  EXPECT_EQ(0, GRPSPLINE::GetOrientation(&a, &b, &e));
  // (0,0), (0,2), (2,2) turns right, so 1 is clockwise, 2 counter-clockwise and 0 collinear.
  EXPECT_EQ(1, GRPSPLINE::GetOrientation(&a, &c, &b));  // clockwise
  EXPECT_EQ(2, GRPSPLINE::GetOrientation(&a, &b, &c));
}

// Anchors made by Add, in the spline's own blocks or in memory lent to it,
// keep their place and value while more are added past every block's end;
// anchors made by hand and pushed onto the list are deleted with the spline
// (the sanitizer build finds a leak or a wrong free).
TEST(GRPSplineTest, AnchorsStayPutWhileTheSplineGrows)
{
  // Raw aligned bytes for three anchors, handed to the spline only in the third case; nothing is
  // constructed in them here.
  alignas(GRPANCHORPOINT) unsigned char lent[3 * sizeof(GRPANCHORPOINT)];
  struct CASE
  {
    const char* what;
    uint32_t reserve;
    bool lend;
  } cases[] = {{"own blocks", 0, false}, {"reserved first", 100, false}, {"lent first", 0, true}};
  for (const CASE& c : cases)
  {
    GRPSPLINE spline;
    if (c.reserve) EXPECT_TRUE(spline.Reserve(c.reserve));
    if (c.lend) spline.LendAnchors(reinterpret_cast<GRPANCHORPOINT*>(lent), 3);
    std::vector<GRPANCHORPOINT*> made;
    for (int a = 0; a < 1000; a++)
    {
      // The hand-made control anchor lands at index 500, so every Add-made anchor from a = 500 on
      // sits one index later.
      if (a == 500) ASSERT_TRUE(spline.anchorpoints.Add(new GRPANCHORPOINT(GRPANCHORPOINTTYPE_CONTROL)));
      ASSERT_TRUE(spline.Add(a % 3, GRPPOINT((float)a, (float)-a, 0.5f, a)));
      // The address of each new anchor is kept to prove later that growth never moved it.
      made.push_back(spline.GetAnchor(spline.GetNAnchors() - 1));
    }
    ASSERT_EQ(1001u, spline.GetNAnchors()) << c.what;
    // With lent memory the first three Add-made anchors go there, so the third lives at lent + 2.
    if (c.lend) EXPECT_EQ(reinterpret_cast<GRPANCHORPOINT*>(lent) + 2, made[2]);
    for (int a = 0; a < 1000; a++)
    {
      // For example a = 499 is at index 499 and a = 500 at index 501.
      const uint32_t at = (uint32_t)(a < 500 ? a : a + 1);
      ASSERT_EQ(made[a], spline.GetAnchor(at)) << c.what << " " << a;
      EXPECT_EQ(a % 3, made[a]->type);
      EXPECT_EQ((float)a, made[a]->value.x);
      EXPECT_EQ((float)-a, made[a]->value.y);
      EXPECT_EQ(a, made[a]->value.tag);
    }
    EXPECT_EQ(GRPANCHORPOINTTYPE_CONTROL, spline.GetAnchor(500)->type);
  }
}

TEST(GRPShapeTest, ContoursCloneAndClockwise)
{
  GRPSHAPE shape;
  // An empty shape returns null both for its last spline and for any index.
  EXPECT_TRUE(shape.IsEmpty());
  EXPECT_EQ(nullptr, shape.GetLastSpline());
  EXPECT_EQ(nullptr, shape.GetSpline(0));

  // The first point makes the first contour.
  EXPECT_TRUE(shape.AddPoint(0, GRPPOINT(0, 0, 0)));
  EXPECT_TRUE(shape.AddPoint(0, GRPPOINT(1, 0, 0)));
  EXPECT_TRUE(shape.AddPoint(0, GRPPOINT(1, 1, 0)));
  EXPECT_EQ(1u, shape.GetNSplines());
  // Set on the original only, to show that Clone does not carry segments over.
  shape.GetSpline(0)->segments = 4;
  EXPECT_TRUE(shape.AddSpline(MakeSpline({{0, 0}, {0, 2}, {2, 2}})));
  EXPECT_EQ(shape.GetSpline(1), shape.GetLastSpline());
  // Index 2 is past the two contours, so null comes back.
  EXPECT_EQ(nullptr, shape.GetSpline(2));

  std::unique_ptr<GRPSHAPE> copy(shape.Clone());
  ASSERT_NE(nullptr, copy);
  ASSERT_EQ(2u, copy->GetNSplines());
  EXPECT_EQ(PointsOf(shape.GetSpline(1)), PointsOf(copy->GetSpline(1)));
  EXPECT_EQ(1, copy->GetSpline(0)->segments);  // copies keep their defaults
  EXPECT_EQ(nullptr, copy->GetSpline(0)->link);

  // The first contour is counter-clockwise: the whole shape turns round.
  EXPECT_TRUE(shape.GetSpline(0)->IsCounterClockwise());
  // Because the first contour is counter-clockwise, every contour is reversed, so the second one
  // built as (0,0), (0,2), (2,2) now reads backwards.
  EXPECT_TRUE(shape.MakeClockwise());
  EXPECT_FALSE(shape.GetSpline(0)->IsCounterClockwise());
  EXPECT_EQ((POINTS2D{{2, 2}, {0, 2}, {0, 0}}), PointsOf(shape.GetSpline(1)));
  // Two is expected here, matching the shape's two contours.
  EXPECT_EQ(2, shape.Reverse());
}
