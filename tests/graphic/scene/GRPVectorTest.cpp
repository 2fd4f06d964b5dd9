/*
 * Exercises GRPVECTOR arithmetic, length, normalization and products, and which components each
 * operation touches: w is kept by the compound operators and by Set, copied by assignment and
 * zeroed by rotation. GRPPOINT tests cover copying, 2D interpolation, line and segment
 * intersection, orientation, angles and rectangle tests, and GRPAABB and GRPBB are checked for
 * their zeroed defaults, the placement of constructor arguments and what a copy carries.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GRPAABB.h"
#include "GRPPoint.h"
#include "GRPVector.h"

TEST(GRPVECTOR, ArithmeticAndProducts)
{
  GRPVECTOR v(3, 4, 12);
  // 3² + 4² + 12² = 169, whose square root is 13.
  EXPECT_FLOAT_EQ(v.GetLength(), 13);
  EXPECT_FLOAT_EQ(v.GetLengthSquared(), 169);

  GRPVECTOR n;
  v.GetNormalized(&n);
  EXPECT_FLOAT_EQ(n.x, 3 / 13.0f);
  v.Normalize();
  EXPECT_FLOAT_EQ(v.GetLength(), 1);

  GRPVECTOR zero;
  // A zero vector stays zero instead of becoming NaN from dividing by its length.
  zero.Normalize();
  EXPECT_EQ(zero.x, 0);
  EXPECT_EQ(zero.y, 0);
  EXPECT_EQ(zero.z, 0);

  GRPVECTOR c;
  c.CrossProduct(GRPVECTOR(1, 0, 0), GRPVECTOR(0, 1, 0));
  EXPECT_EQ(c.z, 1);
  c.CrossProduct(GRPVECTOR(2, 3, 4), GRPVECTOR(5, 6, 7));
  // (2, 3, 4) × (5, 6, 7) gives (-3, 6, -3); the dot product is 10 + 18 + 28 = 56.
  EXPECT_FLOAT_EQ(c.x, 3 * 7 - 4 * 6);
  EXPECT_FLOAT_EQ(c.y, 4 * 5 - 2 * 7);
  EXPECT_FLOAT_EQ(c.z, 2 * 6 - 3 * 5);
  EXPECT_FLOAT_EQ(GRPVECTOR::DotProduct(GRPVECTOR(2, 3, 4), GRPVECTOR(5, 6, 7)), 56);

  GRPVECTOR a(1, 2, 3);
  a.w = 9;
  // += returns the updated vector, so sum and a agree.
  GRPVECTOR sum = (a += GRPVECTOR(1, 1, 1));
  EXPECT_EQ(sum.x, 2);
  EXPECT_EQ(a.z, 4);
  EXPECT_EQ(a.w, 9);  // only x, y, z change
  a -= GRPVECTOR(2, 3, 4);
  EXPECT_EQ(a.x, 0);
  a = GRPVECTOR(1, 2, 3);
  a *= 2;
  EXPECT_EQ(a.z, 6);
  a /= 4;
  // (1, 2, 3) doubled is (2, 4, 6), and divided by 4 that gives x 0.5.
  EXPECT_EQ(a.x, 0.5f);

  GRPVECTOR target(0, 0, 0);
  target.w = 5;
  GRPVECTOR source(7, 8, 9);
  source.w = 1;
  // Set copies only x, y and z, so w keeps 5; plain assignment below does copy w.
  target.Set(&source);
  EXPECT_EQ(target.z, 9);
  EXPECT_EQ(target.w, 5);
  target = source;
  EXPECT_EQ(target.w, 1);

  GRPPOINT p = GRPVECTOR(1, 2, 3).ToPoint();
  // ToPoint gives a point with tag 0.
  EXPECT_EQ(p.tag, 0);
  EXPECT_EQ(p.y, 2);
  GRPVECTOR fromPoint;
  fromPoint = GRPPOINT(4, 5, 6, 7);
  EXPECT_EQ(fromPoint.z, 6);

  GRPVECTOR r(1, 0, 0);
  r.w = 3;
  // The angle is in degrees: (1, 0, 0) turned 90 about z becomes (0, 1, 0), and w is reset to 0.
  r.RotateAxisAngle(90, 0, 0, 1);
  EXPECT_NEAR(r.x, 0, 1e-6);
  EXPECT_NEAR(r.y, 1, 1e-6);
  EXPECT_EQ(r.w, 0);

  EXPECT_EQ(GRPVECTOR::NEGATIVEZ.z, -1);
  EXPECT_EQ(GRPVECTOR::UP.y, 1);
  EXPECT_EQ(GRPVECTOR::ZERO.GetLength(), 0);
}

TEST(GRPPOINT, CopiesAndInterpolation)
{
  GRPPOINT p(1, 2, 3, 4);
  p.w = 5;
  GRPPOINT copy(p);
  EXPECT_EQ(copy.w, 5);
  EXPECT_EQ(copy.tag, 4);
  // Built from a pointer, the point keeps x, y, z and the tag but not w, unlike the copy
  // constructor.
  GRPPOINT face(&p);
  EXPECT_EQ(face.tag, 4);
  EXPECT_EQ(face.z, 3);
  EXPECT_EQ(face.w, 0);

  GRPPOINT sum = (p += GRPPOINT(1, 1, 1, 0));
  EXPECT_EQ(sum.x, 2);
  EXPECT_EQ(p.z, 4);

  // Only x and y interpolate: x 0 + 4 × 0.25 = 1 and y 10 + 10 × 0.25 = 12.5, while z and the tag
  // come out 0 even though both tags are 3.
  GRPPOINT l = LerpPoint2D(GRPPOINT(0, 10, 7, 3), GRPPOINT(4, 20, 9, 3), 0.25f);
  EXPECT_FLOAT_EQ(l.x, 1);
  EXPECT_FLOAT_EQ(l.y, 12.5f);
  EXPECT_EQ(l.z, 0);
  EXPECT_EQ(l.tag, 0);
}

TEST(GRPPOINT, LineIntersection)
{
  GRPPOINT out(-7, -7, 0);
  // Parallel lines: false and out untouched.
  EXPECT_FALSE(GetLineIntersection(GRPPOINT(0, 0, 0), GRPPOINT(1, 1, 0), GRPPOINT(0, 1, 0), GRPPOINT(1, 2, 0), &out));
  EXPECT_EQ(out.x, -7);
  EXPECT_EQ(out.y, -7);

  EXPECT_TRUE(GetLineIntersection(GRPPOINT(0, 0, 0), GRPPOINT(2, 2, 0), GRPPOINT(0, 2, 0), GRPPOINT(2, 0, 0), &out));
  EXPECT_FLOAT_EQ(out.x, 1);
  EXPECT_FLOAT_EQ(out.y, 1);

  // The lines cross at (3, 3), beyond the first segment: false, but out is set.
  EXPECT_FALSE(GetLineIntersection(GRPPOINT(0, 0, 0), GRPPOINT(1, 1, 0), GRPPOINT(0, 6, 0), GRPPOINT(6, 0, 0), &out));
  EXPECT_FLOAT_EQ(out.x, 3);
  EXPECT_FLOAT_EQ(out.y, 3);
  // Crossing on the first segment but outside the second still counts.
  EXPECT_TRUE(GetLineIntersection(GRPPOINT(0, 0, 0), GRPPOINT(4, 4, 0), GRPPOINT(0, 6, 0), GRPPOINT(1, 5, 0), &out));
}

TEST(GRPPOINT, OrientationAndSegments)
{
  struct CASE
  {
    GRPPOINT p1, q1, p2, q2;
    bool intersect;
  };
  const CASE cases[] = {
    {GRPPOINT(0, 0, 0), GRPPOINT(2, 2, 0), GRPPOINT(0, 2, 0), GRPPOINT(2, 0, 0), true},    // crossing
    {GRPPOINT(0, 0, 0), GRPPOINT(1, 1, 0), GRPPOINT(2, 0, 0), GRPPOINT(3, 5, 0), false},   // apart
    {GRPPOINT(0, 0, 0), GRPPOINT(2, 0, 0), GRPPOINT(1, 0, 0), GRPPOINT(3, 0, 0), true},    // collinear overlap
    {GRPPOINT(0, 0, 0), GRPPOINT(1, 0, 0), GRPPOINT(2, 0, 0), GRPPOINT(3, 0, 0), false},   // collinear apart
    {GRPPOINT(0, 0, 0), GRPPOINT(2, 0, 0), GRPPOINT(1, 0, 0), GRPPOINT(1, 5, 0), true},    // touching end
  };
  for (const CASE& c : cases) EXPECT_EQ(SegmentsIntersect(c.p1, c.q1, c.p2, c.q2), c.intersect);

  // 0 for collinear points, 1 for the clockwise turn towards (2, 0), 2 for the counter-clockwise
  // turn towards (0, 2).
  EXPECT_EQ(GetOrientation(GRPPOINT(0, 0, 0), GRPPOINT(1, 1, 0), GRPPOINT(2, 2, 0)), 0);
  EXPECT_EQ(GetOrientation(GRPPOINT(0, 0, 0), GRPPOINT(1, 1, 0), GRPPOINT(2, 0, 0)), 1);
  EXPECT_EQ(GetOrientation(GRPPOINT(0, 0, 0), GRPPOINT(1, 1, 0), GRPPOINT(0, 2, 0)), 2);
  // True when the middle point lies within the x and y ranges of the other two; 2.1 is outside
  // 0..2.
  EXPECT_TRUE(IsOnSegment(GRPPOINT(0, 0, 0), GRPPOINT(2, 0, 0), GRPPOINT(2, 3, 0)));
  EXPECT_FALSE(IsOnSegment(GRPPOINT(0, 0, 0), GRPPOINT(2.1f, 0, 0), GRPPOINT(2, 3, 0)));
}

TEST(GRPPOINT, AnglesAndRectangles)
{
  // Angles come in degrees within 0..360: straight down is 270, and from (1, 1) to (0, 2) the
  // direction (-1, 1) gives 135.
  EXPECT_FLOAT_EQ(GetAngle(GRPVECTOR(0, 0, 0), GRPVECTOR(0, -1, 0)), 270);
  EXPECT_FLOAT_EQ(GetAngle(GRPVECTOR(0, 0, 0), GRPVECTOR(1, 0, 0)), 0);
  EXPECT_FLOAT_EQ(GetAngle(GRPVECTOR(1, 1, 0), GRPVECTOR(0, 2, 0)), 135);

  // The two corners may come in any order, and a point on an edge counts as outside.
  EXPECT_TRUE(IsPointInsideRect(1, 1, 0, 0, 2, 2));
  EXPECT_TRUE(IsPointInsideRect(1, 1, 2, 2, 0, 0));
  EXPECT_TRUE(IsPointInsideRect(1, 1, 0, 2, 2, 0));
  EXPECT_FALSE(IsPointInsideRect(0, 1, 0, 0, 2, 2));  // on an edge
  EXPECT_FALSE(IsPointInsideRect(0, 1, 2, 2, 0, 0));
  EXPECT_FALSE(IsPointInsideRect(3, 1, 0, 0, 2, 2));
}

TEST(GRPAABB, CleanConstructAndCopy)
{
  GRPAABB box;
  EXPECT_EQ(box.max.x, 0);
  EXPECT_EQ(box.width, 0);
  // The default constructor zeroes the further words too, up to index 16.
  EXPECT_EQ(box.further[16], 0);

  GRPBB bb(-1, -1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(bb.min.x, -1);
  // min.z and max.z are not taken from the arguments: they come out 0 and 1.
  EXPECT_EQ(bb.min.y, -1);
  EXPECT_EQ(bb.min.z, 0);
  EXPECT_EQ(bb.max.x, 1);
  EXPECT_EQ(bb.max.y, 1);
  EXPECT_EQ(bb.max.z, 1);

  // The last eight arguments fill further, but not in order: the ninth and tenth go to words 7 and
  // 8, the eleventh to 6 and the twelfth to 9.
  GRPBB words(0, 0, 0, 0, 1, 2, 3, 4, 8, 9, 7, 10);
  EXPECT_EQ(words.further[0], 1);
  EXPECT_EQ(words.further[3], 4);
  EXPECT_EQ(words.further[7], 8);
  EXPECT_EQ(words.further[8], 9);
  EXPECT_EQ(words.further[6], 7);
  EXPECT_EQ(words.further[9], 10);

  bb.width = 2;
  bb.extra = 5;
  bb.further[12] = 3;
  // The copy takes min, max and width, but extra and the further words past the first twelve stay
  // 0.
  GRPBB copy(bb);
  EXPECT_EQ(copy.min.x, -1);
  EXPECT_EQ(copy.max.z, 1);
  EXPECT_EQ(copy.width, 2);
  EXPECT_EQ(copy.extra, 0);
  EXPECT_EQ(copy.further[12], 0);  // only the first twelve words are copied
}
