/*
 * Builds and queries INPPATH point lists; each point is a heap INPPATHPOINT held by the path's
 * vector and freed by DeleteAllPoints, which the destructor runs. The angle and distance queries
 * read only the first and last points, while the rectangle test reads them all. AddLine and
 * AddCircle count their shape's points, turn the sampling mode into a skip count with SkipCount,
 * and pass each position through a SAMPLER. AddEllipse appends through AddPoint directly.
 */
#include "INPPath.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

#include "base/XDebugCtrl.h"

namespace
{
const float INPPATH_PI = 3.1415927f;

// Keeps the first produced point, then one point after every `skip` points.
class SAMPLER
{
 public:
  // The counter starts at skip, so the first point is always kept: skip 2 keeps points 0, 3, 6;
  // skip 0 keeps them all; a negative skip keeps only the first.
  SAMPLER(INPPATH* path, int64_t skip) : path(path), skip(skip), counter(skip) {}

  void Offer(float x, float y, float z)
  {
    if (counter == skip)
    {
      counter = 0;
      path->AddPoint(x, y, z);
    }
    else
    {
      counter++;
    }
  }

 private:
  INPPATH* path;
  int64_t skip;
  int64_t counter;
};

// Points to skip between two kept ones for a shape of n points; false for a
// count sampling without a count.
bool SkipCount(int mode, int value, int64_t n, int64_t* skip)
{
  // Count mode: 100 points with value 10 give skip 10, which keeps points 0, 11, ..., 99, ten in
  // all. Percent mode: value 50 on 100 points gives skip 50, which keeps points 0 and 51.
  switch (mode)
  {
    case INPPATH_SAMPLING_STEP:
      *skip = value;
      return true;
    case INPPATH_SAMPLING_COUNT:
      // Checked before the division below.
      if (value == 0)
      {
        XTRACE_PRINTCOLOR(0x84, u"Input path: count sampling needs a count");
        return false;
      }
      *skip = n / value;
      return true;
    case INPPATH_SAMPLING_PERCENT:
      *skip = static_cast<int64_t>(value) * n / 100;
      return true;
    default:
      *skip = 0;
      return true;
  }
}

// A float delta cut toward zero to a 32-bit whole number (saturated).
int64_t TruncatedDelta(float delta)
{
  // Clamping keeps the cast defined for huge or infinite deltas and keeps each square at most 2 to
  // the 62, so the caller's sum fits in 64 unsigned bits.
  if (std::isnan(delta)) return 0;
  if (delta >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
  if (delta <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int64_t>(delta);
}

// True when v lies in [start, start + length].
bool InSpan(float v, int start, int length)
{
  double value = v;
  return static_cast<double>(start) <= value &&
         value <= static_cast<double>(start) + static_cast<double>(length);
}

// The circle's angles: from 0 in single-precision steps of 0.005 while the
// angle is at most 6.4.
template <typename VISIT>
void ForEachCircleAngle(VISIT visit)
{
  for (float t = 0.0f; static_cast<double>(t) <= 6.4; t += 0.005f) visit(t);
}

// Half-up rounding of the circle: adds one half and cuts toward zero.
int64_t RoundHalfUp(double value) { return static_cast<int64_t>(value + 0.5); }

// Appends (cx ± u, cy ± v) without repeating the points on the axes.
void PlotSymmetric(INPPATH* path, int64_t cx, int64_t cy, int64_t u, int64_t v)
{
  // With u 0 the two x mirrors coincide, so (0, 5) adds two points and (3, 5) adds four.
  path->AddPoint(static_cast<float>(cx + u), static_cast<float>(cy + v), 1.0f);
  if (u != 0) path->AddPoint(static_cast<float>(cx - u), static_cast<float>(cy + v), 1.0f);
  if (v != 0) path->AddPoint(static_cast<float>(cx + u), static_cast<float>(cy - v), 1.0f);
  if (u != 0 && v != 0) path->AddPoint(static_cast<float>(cx - u), static_cast<float>(cy - v), 1.0f);
}
}  // namespace

bool INPPointInRect(const INPPATHPOINT& point, int x, int y, int width, int height)
{
  return InSpan(point.GetX(), x, width) && InSpan(point.GetY(), y, height);
}

bool INPPATH::IsInRect(int x, int y, int width, int height) const
{
  if (points.IsEmpty()) return false;
  for (uint32_t c = 0; c < points.GetSize(); c++)
  {
    INPPATHPOINT* point = points.GetUnchecked(c);
    if (!INPPointInRect(*point, x, y, width, height)) return false;
  }
  return true;
}

INPPATH::~INPPATH() { DeleteAllPoints(); }

bool INPPATH::AddPoint(float x, float y, float z)
{
  INPPATHPOINT* point = new (std::nothrow) INPPATHPOINT(x, y, z);
  if (!point) return false;
  if (!points.Add(point))
  {
    delete point;
    return false;
  }
  return true;
}

bool INPPATH::DeleteAllPoints()
{
  if (points.IsEmpty()) return false;
  points.DeleteContents();
  points.DeleteAll();
  return true;
}

float INPPATH::GetAngle() const
{
  if (points.GetSize() < 2) return 0.0f;
  INPPATHPOINT* first = GetFirstPoint();
  INPPATHPOINT* last = GetLastPoint();
  float dy = last->GetY() - first->GetY();
  float dx = last->GetX() - first->GetX();
  // atan2 gives a value in (-pi, pi]; dx 0 and dy -1 give -90, which is moved up a turn to 270.
  float angle = std::atan2(dy, dx) * 180.0f / INPPATH_PI;
  if (angle < 0.0f) angle += 360.0f;
  return angle;
}

int INPPATH::GetDistanceSquared() const
{
  if (points.GetSize() < 2) return 0;
  INPPATHPOINT* first = GetFirstPoint();
  INPPATHPOINT* last = GetLastPoint();
  // Each delta is cut on its own: first (0.9, 0) and last (2.5, 0) give 1.6, cut to 1, so the
  // result is 1.
  int64_t dx = TruncatedDelta(last->GetX() - first->GetX());
  int64_t dy = TruncatedDelta(last->GetY() - first->GetY());
  // Each square fits in 63 bits; their sum saturates at the largest int.
  uint64_t sum = static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy);
  if (sum > static_cast<uint64_t>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(sum);
}

bool INPPATH::AddLine(int mode, int value, int x0, int y0, int x1, int y1)
{
  // 64-bit deltas cannot overflow at int extremes. The longer axis gets one point per unit, both
  // ends included: (0,0) to (3,1) gives major 3, minor 1 and n 4.
  int64_t dx = std::llabs(static_cast<int64_t>(x1) - x0);
  int64_t dy = std::llabs(static_cast<int64_t>(y1) - y0);
  bool majory = dx < dy;
  int64_t major = majory ? dy : dx;
  int64_t minor = majory ? dx : dy;
  int64_t n = major + 1;

  int64_t skip = 0;
  if (!SkipCount(mode, value, n, &skip)) return false;
  SAMPLER sampler(this, skip);

  int64_t stepx = (x1 >= x0) ? 1 : -1;
  int64_t stepy = (y1 >= y0) ? 1 : -1;
  int64_t x = x0;
  int64_t y = y0;
  // For (0,0) to (3,1), err runs -1, 1, -3, -1 and the points offered are (0,0), (1,0), (2,1),
  // (3,1); a negative err steps only the major axis, otherwise both axes step.
  int64_t err = 2 * minor - major;
  for (int64_t c = 0; c < n; c++)
  {
    sampler.Offer(static_cast<float>(x), static_cast<float>(y), 0.0f);
    if (err < 0)
    {
      if (majory)
        y += stepy;
      else
        x += stepx;
      err += 2 * minor;
    }
    else
    {
      x += stepx;
      y += stepy;
      err += 2 * (minor - major);
    }
  }
  return true;
}

bool INPPATH::AddCircle(int mode, int value, int cx, int cy, int r)
{
  int64_t n = 0;
  // The same loop counts the angles, so SkipCount sees exactly the number of points the second
  // pass offers.
  ForEachCircleAngle([&](float) { n++; });

  int64_t skip = 0;
  if (!SkipCount(mode, value, n, &skip)) return false;
  SAMPLER sampler(this, skip);

  ForEachCircleAngle(
      [&](float t)
      {
        double angle = t;
        int64_t x = cx + RoundHalfUp(r * std::cos(angle));
        int64_t y = cy + RoundHalfUp(r * std::sin(angle));
        sampler.Offer(static_cast<float>(x), static_cast<float>(y), 1.0f);
      });
  return true;
}

bool INPPATH::AddEllipse(int mode, int value, int cx, int cy, int rx, int ry)
{
  // Radii of at least 1 keep the divisions by R below from dividing by zero.
  if (rx < 1) rx = 1;
  if (ry < 1) ry = 1;
  bool longx = rx > ry;
  int64_t R = longx ? rx : ry;
  int64_t S = longx ? ry : rx;

  // Fixed point with 6 fractional bits walks an eighth of the curve.
  int64_t a = 0;
  // a and b start at (0, R) scaled by 64, and the paired updates below move them along a circle of
  // radius R. i and j round them to whole units, and p and q rescale those to the short radius.
  int64_t b = R * 64;
  // 0xFFFF differs from the first i of 0, so the first pass plots.
  int64_t pi = 0xFFFF;
  int64_t pj = 0xFFFF;
  int64_t pp = 0xFFFF;
  int64_t pq = 0xFFFF;
  int64_t i = 0;
  int64_t j = 0;
  do
  {
    i = (a + 32) >> 6;
    j = (b + 32) >> 6;
    int64_t p = i * S / R;
    int64_t q = j * S / R;
    a += b / R;
    b -= a / R;

    // A point is plotted when its rounded coordinates changed since the last pass and i is still
    // below j (or the previous j). With rx = ry = 1 the first pass plots (cx, cy±1) and (cx±1,
    // cy); the second gets i 1 and j 0, plots nothing, and ends.
    if (longx)
    {
      if ((i != pi || q != pq) && i < pj) PlotSymmetric(this, cx, cy, i, q);
      if ((j != pj || p != pp) && i < j) PlotSymmetric(this, cx, cy, j, p);
    }
    else
    {
      if ((p != pp || j != pj) && i < j) PlotSymmetric(this, cx, cy, p, j);
      if ((q != pq || i != pi) && i < pj) PlotSymmetric(this, cx, cy, q, i);
    }
    pi = i;
    pj = j;
    pp = p;
    pq = q;
  } while (i < j);
  return true;
}
