#include "GRPBezierSpline.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "GRPSpline.h"

float Factorial(float x)
{
  if (x <= 1.0f) return 1.0f;
  float result = 1.0f;
  // Once the product is infinite it stays so; stopping there also ends the
  // walk for arguments past 2^24, where c + 1 no longer moves c.
  for (float c = 2.0f; c <= x && !std::isinf(result); c += 1.0f) result *= c;
  return result;
}

namespace
{
// The whole number whose factorial Factorial (x) forms: the largest whole
// number up to x, and 0 below 0 (0! = 1! = 1, as Factorial gives 1 there).
double FactorialArgument(float x)
{
  return std::max(0.0, std::floor(static_cast<double>(x)));
}
}  // namespace

float BinomialCoefficient(float n, float k)
{
  // Factorial (n) / (Factorial (k) Factorial (n - k)) without forming the
  // factorials: in floats they overflow from 35! on and their quotient would
  // be NaN. Whole arguments take the exact product form, others the
  // logarithms of the same factorials.
  const double a = FactorialArgument(n);
  const double b = FactorialArgument(k);
  const double c = FactorialArgument(n - k);
  if (a == b + c)
  {
    const double smaller = std::min(b, c);
    double result = 1.0;
    // Every factor is at least 2 (the smaller of k and n - k is at most n / 2),
    // so the product overflows within about a thousand steps for huge
    // arguments; from there it stays infinite.
    for (double i = 1.0; i <= smaller && !std::isinf(result); i += 1.0) result *= (a - smaller + i) / i;
    return static_cast<float>(result);
  }
  return static_cast<float>(std::exp(std::lgamma(a + 1.0) - std::lgamma(b + 1.0) - std::lgamma(c + 1.0)));
}

GRPBEZIERSPLINE::GRPBEZIERSPLINE() : currentcontour(nullptr) {}

GRPBEZIERSPLINE::~GRPBEZIERSPLINE()
{
  DeleteContours(&contours);
  currentcontour = nullptr;
}

GRPPOINT GRPBEZIERSPLINE::GetPoint(XVECTOR<GRPPOINT*>* points, float t)
{
  if (!points) return GRPPOINT(0.0f, 0.0f, 0.0f, 0);
  const uint32_t n = points->GetSize();
  if (n == 0) return GRPPOINT(0.0f, 0.0f, 0.0f, 0);

  // The Bernstein sum, evaluated by repeated interpolation in double. This is
  // the same polynomial, but its weights never go through factorials or large
  // binomials, so any degree stays finite. An absent point contributes
  // nothing, exactly as a point at the origin does.
  std::vector<double> xs(n), ys(n);
  for (uint32_t c = 0; c < n; c++)
  {
    GRPPOINT* point = points->Get(c);
    xs[c] = point ? point->x : 0.0;
    ys[c] = point ? point->y : 0.0;
  }
  const double u = t;
  for (uint32_t level = n - 1; level > 0; level--)
  {
    for (uint32_t c = 0; c < level; c++)
    {
      xs[c] = (1.0 - u) * xs[c] + u * xs[c + 1];
      ys[c] = (1.0 - u) * ys[c] + u * ys[c + 1];
    }
  }
  return GRPPOINT(static_cast<float>(xs[0]), static_cast<float>(ys[0]), 0.0f, 0);
}

void GRPBEZIERSPLINE::CreateFromPath(GRPSPLINE* spline)
{
  if (!spline) return;
  SplitContours(spline, &contours);
  currentcontour = contours.Get(0);
}

float GRPBEZIERSPLINE::GetY(float t)
{
  return GetPointOnCurrent(t).y;
}

GRPPOINT GRPBEZIERSPLINE::GetPointOnCurrent(float t)
{
  if (!currentcontour) return GRPPOINT(0.0f, 0.0f, 0.0f, 0);
  return GetPoint(currentcontour, t);
}

GRPSPLINE* GRPBEZIERSPLINE::SampleContours(GRPSPLINE* spline, int samples)
{
  GRPSPLINE* sampled = new (std::nothrow) GRPSPLINE();
  if (!sampled) return nullptr;
  if (!spline) return sampled;

  XVECTOR<XVECTOR<GRPPOINT*>*> lists;
  SplitContours(spline, &lists);

  const float step = 1.0f / static_cast<float>(std::max(samples - 1, 1));
  for (uint32_t c = 0; c < lists.GetSize(); c++)
  {
    XVECTOR<GRPPOINT*>* list = lists.Get(c);
    for (float t = 0.0f; t <= 1.0f;)
    {
      GRPPOINT point = GetPoint(list, t);
      sampled->Add(0, GRPPOINT(point.x, point.y, point.z, 0));
      // With a step below half a float unit of t (tens of millions of
      // samples), t would stop growing and the walk would never end.
      const float next = t + step;
      if (!(next > t)) break;
      t = next;
    }
  }

  DeleteContours(&lists);
  return sampled;
}

void GRPBEZIERSPLINE::SplitContours(GRPSPLINE* spline, XVECTOR<XVECTOR<GRPPOINT*>*>* lists)
{
  const uint32_t count = spline->anchorpoints.GetSize();
  bool started = false;
  for (uint32_t c = 0; c < count; c++)
  {
    GRPANCHORPOINT* anchor = spline->anchorpoints.Get(c);
    if (!anchor) continue;
    const bool kind2 = (anchor->type == 2);
    // Anchors before the first contour start belong to no contour.
    if (!started && !kind2) continue;

    GRPPOINT* point = new (std::nothrow) GRPPOINT(anchor->value.x, anchor->value.y, anchor->value.z, 0);
    if (!point) continue;

    if (!started)
    {
      XVECTOR<GRPPOINT*>* list = new (std::nothrow) XVECTOR<GRPPOINT*>();
      if (!list || !lists->Add(list))
      {
        delete list;
        delete point;
        continue;
      }
      list->Add(point);
      started = true;
      continue;
    }

    XVECTOR<GRPPOINT*>* last = lists->GetLast();
    last->Add(point);

    // A kind-2 anchor inside the walk closes this contour and opens the next
    // one with the same point object.
    if (kind2 && c + 1 < count)
    {
      XVECTOR<GRPPOINT*>* list = new (std::nothrow) XVECTOR<GRPPOINT*>();
      if (!list || !lists->Add(list))
      {
        delete list;
        continue;
      }
      list->Add(point);
    }
  }
}

void GRPBEZIERSPLINE::DeleteContours(XVECTOR<XVECTOR<GRPPOINT*>*>* lists)
{
  // Points shared by two lists are deleted once.
  std::vector<GRPPOINT*> points;
  for (uint32_t c = 0; c < lists->GetSize(); c++)
  {
    XVECTOR<GRPPOINT*>* list = lists->Get(c);
    if (!list) continue;
    for (uint32_t p = 0; p < list->GetSize(); p++)
    {
      if (list->Get(p)) points.push_back(list->Get(p));
    }
  }
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  for (GRPPOINT* point : points) delete point;

  for (uint32_t c = 0; c < lists->GetSize(); c++)
  {
    XVECTOR<GRPPOINT*>* list = lists->Get(c);
    delete list;
  }
  lists->DeleteAll();
}

GRPPOINT GRPBEZIERCURVE::GetPoint(XVECTOR<GRPPOINT*>* points, float t)
{
  if (!points || points->GetSize() < 4) return GRPPOINT(0.0f, 0.0f, 0.0f, 0);
  for (uint32_t c = 0; c < 4; c++)
  {
    GRPPOINT* point = points->Get(c);
    control[c] = point ? *point : GRPPOINT();
  }
  return Construct(t);
}

void GRPBEZIERCURVE::CreateFromPath(GRPSPLINE* spline)
{
  if (!spline || spline->anchorpoints.GetSize() < 4) return;

  XVECTOR<GRPPOINT*>* list = new (std::nothrow) XVECTOR<GRPPOINT*>();
  if (!list) return;
  if (!contours.Add(list))
  {
    delete list;
    return;
  }

  XVECTOR<GRPPOINT*>* first = contours.Get(0);
  for (uint32_t c = 0; c < spline->anchorpoints.GetSize(); c++)
  {
    GRPANCHORPOINT* anchor = spline->anchorpoints.Get(c);
    if (!anchor) continue;
    GRPPOINT* point = new (std::nothrow) GRPPOINT(anchor->value.x, anchor->value.y, anchor->value.z, 0);
    if (!point) continue;
    if (!first->Add(point)) delete point;
  }

  for (uint32_t c = 0; c < 4; c++)
  {
    GRPPOINT* point = first->Get(c);
    control[c] = point ? *point : GRPPOINT();
  }
  currentcontour = first;
}

GRPPOINT GRPBEZIERCURVE::GetPointFromMembers(float t)
{
  return Construct(t);
}

GRPPOINT GRPBEZIERCURVE::Construct(float t)
{
  for (int c = 0; c < 3; c++) firstlevel[c] = LerpPoint2D(control[c], control[c + 1], t);
  secondlevel[0] = LerpPoint2D(firstlevel[0], firstlevel[1], t);
  secondlevel[1] = LerpPoint2D(firstlevel[1], firstlevel[2], t);
  result = LerpPoint2D(secondlevel[0], secondlevel[1], t);
  return result;
}
