#include <gtest/gtest.h>

#include <cmath>

#include "GRPBezierSpline.h"
#include "GRPSpline.h"

namespace
{
// A list of points that deletes them when it goes away.
struct POINTLIST
{
  explicit POINTLIST(std::initializer_list<GRPPOINT> points)
  {
    for (const GRPPOINT& p : points) list.Add(new GRPPOINT(p));
  }
  ~POINTLIST() { list.DeleteContents(); }
  XVECTOR<GRPPOINT*> list;
};

GRPSPLINE* MakeSpline(std::initializer_list<std::pair<int, GRPPOINT>> anchors)
{
  GRPSPLINE* spline = new GRPSPLINE();
  for (const auto& a : anchors) spline->Add(a.first, a.second);
  return spline;
}
}  // namespace

TEST(GRPBEZIERSPLINE, FactorialAndBinomial)
{
  EXPECT_EQ(Factorial(0), 1);
  EXPECT_EQ(Factorial(1), 1);
  EXPECT_EQ(Factorial(0.5f), 1);
  EXPECT_EQ(Factorial(4), 24);
  EXPECT_EQ(BinomialCoefficient(4, 2), 6);
  EXPECT_EQ(BinomialCoefficient(5, 0), 1);
  EXPECT_EQ(BinomialCoefficient(5, 5), 1);
  EXPECT_FLOAT_EQ(BinomialCoefficient(40, 20), 137846528820.0f);
  // Beyond the float range of the factorials: still a number, never NaN.
  EXPECT_FALSE(std::isnan(BinomialCoefficient(60, 30)));
  EXPECT_FALSE(std::isnan(BinomialCoefficient(300, 150)));
  // Arguments that are not whole follow the factorials: 4! / (2! 2!).
  EXPECT_FLOAT_EQ(BinomialCoefficient(4.5f, 2), 6);
  // k > n: 3! / (5! 1!).
  EXPECT_FLOAT_EQ(BinomialCoefficient(3, 5), 6.0f / 120.0f);
}

TEST(GRPBEZIERSPLINE, HugeArgumentsEndPromptly)
{
  // Beyond 2^24 a float count no longer steps by one, and beyond the float
  // range the product stays infinite: both must end at once.
  EXPECT_TRUE(std::isinf(Factorial(35)));
  EXPECT_FALSE(std::isinf(Factorial(34)));
  EXPECT_TRUE(std::isinf(Factorial(3.0e7f)));
  EXPECT_TRUE(std::isinf(Factorial(INFINITY)));
  EXPECT_EQ(Factorial(NAN), 1);
  // Far past the float range of the result; never NaN and never a long loop.
  EXPECT_TRUE(std::isinf(BinomialCoefficient(1.0e12f, 5.0e11f)));
  EXPECT_TRUE(std::isinf(BinomialCoefficient(1.0e30f, 1.0e29f)));
  EXPECT_FLOAT_EQ(BinomialCoefficient(1.0e6f, 1), 1.0e6f);
}

TEST(GRPBEZIERSPLINE, BernsteinEvaluation)
{
  GRPBEZIERSPLINE spline;
  POINTLIST line({GRPPOINT(0, 0, 5), GRPPOINT(4, 2, 5)});
  GRPPOINT p = spline.GetPoint(&line.list, 0.5f);
  EXPECT_FLOAT_EQ(p.x, 2);
  EXPECT_FLOAT_EQ(p.y, 1);
  EXPECT_EQ(p.z, 0);

  POINTLIST quadratic({GRPPOINT(0, 0, 0), GRPPOINT(1, 2, 0), GRPPOINT(2, 0, 0)});
  p = spline.GetPoint(&quadratic.list, 0.5f);
  EXPECT_FLOAT_EQ(p.x, 1);
  EXPECT_FLOAT_EQ(p.y, 1);

  // Cubic against the Bernstein sum written out.
  POINTLIST cubic({GRPPOINT(0, 0, 0), GRPPOINT(1, 3, 0), GRPPOINT(3, -1, 0), GRPPOINT(4, 2, 0)});
  const float t = 0.3f, s = 1 - t;
  p = spline.GetPoint(&cubic.list, t);
  EXPECT_NEAR(p.x, 3 * s * s * t * 1 + 3 * s * t * t * 3 + t * t * t * 4, 1e-6);
  EXPECT_NEAR(p.y, 3 * s * s * t * 3 + 3 * s * t * t * -1 + t * t * t * 2, 1e-6);

  EXPECT_EQ(spline.GetPoint(nullptr, 0.5f).x, 0);

  // A null entry contributes nothing.
  XVECTOR<GRPPOINT*> holes;
  GRPPOINT a(2, 2, 0), c(2, 2, 0);
  holes.Add(&a);
  holes.Add(nullptr);
  holes.Add(&c);
  p = spline.GetPoint(&holes, 0.5f);
  EXPECT_FLOAT_EQ(p.x, 2 * 0.25f + 2 * 0.25f);
}

TEST(GRPBEZIERSPLINE, HighDegreeStaysFinite)
{
  // Degree 199 with every control point at (1, 2): the curve is that point
  // everywhere. Float factorials would make every weight NaN here.
  XVECTOR<GRPPOINT*> many;
  for (int c = 0; c < 200; c++) many.Add(new GRPPOINT(1, 2, 0));
  GRPBEZIERSPLINE spline;
  for (float t : {0.0f, 0.1f, 0.5f, 0.93f, 1.0f})
  {
    GRPPOINT p = spline.GetPoint(&many, t);
    EXPECT_NEAR(p.x, 1, 1e-4) << t;
    EXPECT_NEAR(p.y, 2, 1e-4) << t;
  }
  many.DeleteContents();
}

TEST(GRPBEZIERSPLINE, ContoursFromAnchorKinds)
{
  GRPSPLINE* path = MakeSpline({{0, GRPPOINT(9, 9, 0)},  // before any contour: dropped
                                {2, GRPPOINT(1, 0, 0)},
                                {1, GRPPOINT(2, 0, 0)},
                                {1, GRPPOINT(3, 0, 0)},
                                {2, GRPPOINT(4, 0, 0)},
                                {1, GRPPOINT(5, 0, 0)},
                                {1, GRPPOINT(6, 0, 0)}});
  GRPBEZIERSPLINE spline;
  spline.CreateFromPath(path);
  auto* contours = spline.GetContours();
  ASSERT_EQ(contours->GetSize(), 2u);
  ASSERT_EQ(contours->Get(0)->GetSize(), 4u);
  ASSERT_EQ(contours->Get(1)->GetSize(), 3u);
  EXPECT_EQ(contours->Get(0)->Get(0)->x, 1);
  EXPECT_EQ(contours->Get(0)->Get(3)->x, 4);
  // The boundary point is one object shared by both contours.
  EXPECT_EQ(contours->Get(0)->Get(3), contours->Get(1)->Get(0));
  EXPECT_EQ(contours->Get(1)->Get(2)->x, 6);
  EXPECT_EQ(spline.GetCurrentContour(), contours->Get(0));
  // Line-like first contour along x: y stays 0.
  EXPECT_FLOAT_EQ(spline.GetY(0.5f), 0);
  delete path;
}

TEST(GRPBEZIERSPLINE, SampleContours)
{
  GRPSPLINE* path = MakeSpline({{2, GRPPOINT(0, 0, 0)},
                                {3, GRPPOINT(0, 1, 0)},
                                {3, GRPPOINT(1, 1, 0)},
                                {2, GRPPOINT(1, 0, 0)},
                                {2, GRPPOINT(2, 2, 0)}});
  GRPBEZIERSPLINE spline;
  GRPSPLINE* sampled = spline.SampleContours(path, 5);
  ASSERT_NE(sampled, nullptr);
  // Two contours, five samples each (t = 0, 0.25, 0.5, 0.75, 1).
  ASSERT_EQ(sampled->anchorpoints.GetSize(), 10u);
  for (uint32_t c = 0; c < 10; c++) EXPECT_EQ(sampled->anchorpoints.Get(c)->type, 0);
  EXPECT_FLOAT_EQ(sampled->anchorpoints.Get(2)->value.x, 0.5f);
  EXPECT_FLOAT_EQ(sampled->anchorpoints.Get(2)->value.y, 0.75f);
  EXPECT_FLOAT_EQ(sampled->anchorpoints.Get(4)->value.x, 1);
  EXPECT_FLOAT_EQ(sampled->anchorpoints.Get(5)->value.x, 1);  // second contour: line (1,0)-(2,2)
  EXPECT_FLOAT_EQ(sampled->anchorpoints.Get(7)->value.y, 1);
  delete sampled;

  for (int samples : {1, 0, -3})
  {
    sampled = spline.SampleContours(path, samples);
    ASSERT_EQ(sampled->anchorpoints.GetSize(), 4u) << samples;  // t = 0 and 1 per contour
    delete sampled;
  }
  delete path;
}

TEST(GRPBEZIERCURVE, CubicByInterpolation)
{
  GRPBEZIERCURVE curve;
  POINTLIST three({GRPPOINT(1, 1, 0), GRPPOINT(2, 2, 0), GRPPOINT(3, 3, 0)});
  GRPPOINT p = curve.GetPoint(&three.list, 0.5f);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);

  POINTLIST four({GRPPOINT(0, 0, 0), GRPPOINT(1, 3, 0), GRPPOINT(3, -1, 0), GRPPOINT(4, 2, 0)});
  p = curve.GetPoint(&four.list, 0);
  EXPECT_FLOAT_EQ(p.x, 0);
  p = curve.GetPoint(&four.list, 1);
  EXPECT_FLOAT_EQ(p.x, 4);
  EXPECT_FLOAT_EQ(p.y, 2);
  GRPBEZIERSPLINE generic;
  for (float t : {0.2f, 0.5f, 0.77f})
  {
    GRPPOINT a = curve.GetPoint(&four.list, t);
    GRPPOINT b = generic.GetPoint(&four.list, t);
    EXPECT_NEAR(a.x, b.x, 1e-5);
    EXPECT_NEAR(a.y, b.y, 1e-5);
    EXPECT_FLOAT_EQ(curve.result.x, a.x);
  }
}

TEST(GRPBEZIERCURVE, CreateFromPath)
{
  GRPSPLINE* short_path = MakeSpline({{2, GRPPOINT(0, 0, 0)}, {2, GRPPOINT(1, 1, 0)}, {2, GRPPOINT(2, 2, 0)}});
  GRPBEZIERCURVE empty;
  empty.CreateFromPath(short_path);
  EXPECT_EQ(empty.GetCurrentContour(), nullptr);
  EXPECT_EQ(empty.GetY(0.5f), 0);
  delete short_path;

  // Key (0, 0), handles (1, 0) and (2, 10), key (3, 10): the animation form.
  GRPSPLINE* path = MakeSpline({{2, GRPPOINT(0, 0, 0)}, {2, GRPPOINT(1, 0, 0)}, {2, GRPPOINT(2, 10, 0)},
                                {2, GRPPOINT(3, 10, 0)}, {2, GRPPOINT(8, 8, 0)}});
  GRPBEZIERCURVE curve;
  curve.CreateFromPath(path);
  delete path;  // the curve keeps copies
  ASSERT_NE(curve.GetCurrentContour(), nullptr);
  EXPECT_EQ(curve.GetCurrentContour()->GetSize(), 5u);
  EXPECT_EQ(curve.control[2].y, 10);
  EXPECT_FLOAT_EQ(curve.GetY(0), 0);
  EXPECT_FLOAT_EQ(curve.GetY(1), 10);
  EXPECT_FLOAT_EQ(curve.GetY(0.5f), 5);
  EXPECT_FLOAT_EQ(curve.GetPointFromMembers(0.5f).x, 1.5f);
}
