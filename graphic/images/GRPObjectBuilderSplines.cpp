// Spline constructors and contour predicates of the object builder.
#include <cmath>
#include <new>

#include "GRPObjectBuilder.h"
#include "graphic/scene/GRPSpline.h"

GRPSPLINE* GRPOBJECTBUILDER::CreateQuadraticSpline(GRPPOINT start, GRPPOINT end, GRPPOINT control,
                                                   unsigned int segments)
{
  // Gives segments + 1 points on the quadratic Bezier from start to end, pulled toward control,
  // all with type 0; the caller owns the spline. Example: segments 2 gives start, then 0.25 start
  // + 0.5 control + 0.25 end, then end.
  GRPSPLINE* spline = new (std::nothrow) GRPSPLINE();
  if (!spline) return nullptr;
  spline->segments = static_cast<int>(segments);
  // Without segments only the start is made (there is no step to take).
  const float step = segments ? 1.0f / static_cast<float>(segments) : 0.0f;
  float t = 0.0f;
  // t grows by repeated adding, so the last t reaches 1 only up to float rounding.
  for (unsigned int i = 0; i <= segments; i++, t += step)
  {
    const float a = (1.0f - t) * (1.0f - t);
    const float b = 2.0f * (1.0f - t) * t;
    const float c = t * t;
    spline->Add(0, GRPPOINT(a * start.x + b * control.x + c * end.x, a * start.y + b * control.y + c * end.y,
                            a * start.z + b * control.z + c * end.z));
  }
  return spline;
}

GRPSPLINE* GRPOBJECTBUILDER::CreateLineSpline(GRPPOINT a, GRPPOINT b)
{
  GRPSPLINE* spline = new (std::nothrow) GRPSPLINE();
  if (!spline) return nullptr;
  // Both ends get z 1, whatever the z of the inputs.
  spline->Add(0, GRPPOINT(a.x, a.y, 1.0f));
  spline->Add(0, GRPPOINT(b.x, b.y, 1.0f));
  return spline;
}

GRPSPLINE* GRPOBJECTBUILDER::CreateRectangleSpline(GRPPOINT corner1, GRPPOINT corner2, float factor)
{
  GRPSPLINE* spline = new (std::nothrow) GRPSPLINE();
  if (!spline) return nullptr;
  const float x1 = corner1.x, y1 = corner1.y, x2 = corner2.x, y2 = corner2.y;
  // Without rounding, the four corners plus a repeat of the first close the outline. It starts at
  // (x2, y2) and goes through (x2, y1), (x1, y1) and (x1, y2).
  if (factor == 0.0f)
  {
    const float corners[5][2] = {{x2, y2}, {x2, y1}, {x1, y1}, {x1, y2}, {x2, y2}};
    for (const auto& corner : corners) spline->Add(0, GRPPOINT(corner[0], corner[1], 0.0f));
    return spline;
  }

  // dx and dy are the cut taken from each side at a corner: x1 0, x2 10 and factor 0.2 give dx 1.
  const float dx = (x2 - x1) * (factor / 2.0f);
  const float dy = (y2 - y1) * (factor / 2.0f);
  // Each corner is cut by a quadratic curve whose control point is the corner.
  const struct
  {
    float x, y;
    int type;
  } anchors[17] = {
      {x2, y2 - dy, 0}, {x2, y1 + dy, 0}, {x2, y1 + dy, 1}, {x2 - dx, y1, 1}, {x2, y1, 3},      {x1 + dx, y1, 0},
      {x1 + dx, y1, 1}, {x1, y1 + dy, 1}, {x1, y1, 3},      {x1, y2 - dy, 0}, {x1, y2 - dy, 1}, {x1 + dx, y2, 1},
      {x1, y2, 3},      {x2 - dx, y2, 0}, {x2 - dx, y2, 1}, {x2, y2 - dy, 1}, {x2, y2, 3},
  };
  // Each corner has a straight anchor, then a repeat of it as the curve's start, then the point on
  // the next side, then the corner itself. The last curve ends at the first anchor, closing the
  // outline. Subdividing with 10 pieces gives 5 straight anchors plus 10 per corner, 45 in all.
  for (const auto& anchor : anchors) spline->Add(anchor.type, GRPPOINT(anchor.x, anchor.y, 0.0f));
  GRPSPLINE* rounded = SubdivideSpline(spline, 10);
  delete spline;
  // Returns null when subdivision fails; the flat spline is freed either way.
  return rounded;
}

GRPSPLINE* GRPOBJECTBUILDER::CreateSectorSpline(GRPPOINT centre, float radius, float startangle, float endangle,
                                                unsigned int segments)
{
  GRPSPLINE* spline = new (std::nothrow) GRPSPLINE();
  if (!spline) return nullptr;
  // Angles are in degrees, measured from the +y axis toward +x: 0 gives (cx, cy + r) and 90 gives
  // (cx + r, cy).
  auto radians = [](float degrees) { return degrees * 3.1415927f / 180.0f; };
  // The outline starts and ends at the centre, closing a pie slice, with segments + 3 points in
  // all. With segments 0 it is only the centre, the start point and the centre.
  spline->Add(0, GRPPOINT(centre.x, centre.y, 0.0f));
  spline->Add(0, GRPPOINT(sinf(radians(startangle)) * radius + centre.x,
                          cosf(radians(startangle)) * radius + centre.y, 0.0f));
  if (segments)
  {
    // An end angle below the start angle walks the arc the other way.
    const float step = (endangle - startangle) / static_cast<float>(segments);
    for (unsigned int i = 1; i <= segments; i++)
    {
      const float angle = static_cast<float>(i) * step + startangle;
      spline->Add(0, GRPPOINT(sinf(radians(angle)) * radius + centre.x, cosf(radians(angle)) * radius + centre.y, 0.0f));
    }
  }
  spline->Add(0, GRPPOINT(centre.x, centre.y, 0.0f));
  return spline;
}

GRPSPLINE* GRPOBJECTBUILDER::CreateEllipseSpline(GRPPOINT centre, float radius, float xscale, unsigned int segments)
{
  GRPSPLINE* spline = new (std::nothrow) GRPSPLINE();
  if (!spline) return nullptr;
  // Fewer than 3 segments are raised to 3.
  if (segments < 3) segments = 3;
  const float step = 360.0f / static_cast<float>(segments);
  float degrees = 0.0f;
  // There are segments + 1 points; the last, at 360 degrees up to float rounding, repeats the
  // first, as the crossing walk expects of a closed contour.
  for (unsigned int i = 0; i <= segments; i++, degrees += step)
  {
    const float theta = degrees * 0.017453292f;
    // The first point is at the top (+y), as in the sector; every point takes the centre's z.
    spline->Add(0, GRPPOINT(xscale * radius * (sinf(theta) + centre.x), (cosf(theta) + centre.y) * radius, centre.z));
  }
  return spline;
}

GRPSPLINE* GRPOBJECTBUILDER::CreateCircleSpline(GRPPOINT centre, float radius, unsigned int segments)
{
  return CreateEllipseSpline(centre, radius, 1.0f, segments);
}

float GRPOBJECTBUILDER::GetSquaredDistance(const GRPPOINT* a, const GRPPOINT* b)
{
  // Only x and y count, and a null point gives 0.
  if (!a || !b) return 0.0f;
  const float dx = a->x - b->x;
  const float dy = a->y - b->y;
  return dx * dx + dy * dy;
}

namespace
{
// Whether the edge from b to a is crossed by the horizontal through p: p.y
// strictly between the ends (the contour tests), or below exactly one end
// (the point-list test).
bool StrictlyBetween(float y, float a, float b)
{
  // Equal ends give false, so a horizontal edge is never crossed.
  return (a < b) ? (a < y && y < b) : (b < y && y < a);
}

// The crossing walk of the inside tests over the first n - 1 points of a
// closed contour; at (i) gives point i.
template <typename AT>
bool CrossingWalk(uint32_t n, AT at, const GRPPOINT& p, bool slopeone)
{
  // Fewer than 3 points are never inside.
  if (n < 3) return false;
  bool inside = false;
  // b starts at point n - 2, so point n - 1 is never read and the contour must repeat its first
  // point at the end. Example: the square P0 P1 P2 P3 P0 walks the edges P3-P0, P0-P1, P1-P2 and
  // P2-P3.
  const GRPPOINT* b = at(n - 2);
  for (uint32_t i = 0; i + 1 < n; i++)
  {
    const GRPPOINT* a = at(i);
    if (!a || !b)
    {
      // A missing point also drops the edge after it, since b becomes null.
      b = a;
      continue;
    }
    // The half-open rule counts a vertex at p's height for only one of its two edges. Where it
    // holds, a.y != b.y, so the slope's divisor is never zero.
    if (slopeone ? StrictlyBetween(p.y, a->y, b->y) : ((p.y < a->y) != (p.y < b->y)))
    {
      float slope;
      if (slopeone)
        slope = (a->y == b->y) ? 1.0f : (a->x - b->x) / (a->y - b->y);
      else
        slope = (a->x - b->x) / (a->y - b->y);
      // A crossing at or to the right of p flips the result, and an odd number of flips means
      // inside.
      if (p.x <= (p.y - b->y) * slope + b->x) inside = !inside;
    }
    b = a;
  }
  return inside;
}
}  // namespace

bool GRPOBJECTBUILDER::IsPointInsideSpline(GRPPOINT point, GRPSPLINE* contour)
{
  if (!contour) return false;
  // This is the strict rule: a point level with an anchor crosses neither of that anchor's edges.
  return CrossingWalk(
      contour->GetNAnchors(),
      [contour](uint32_t i) -> const GRPPOINT* {
        const GRPANCHORPOINT* a = contour->GetAnchor(i);
        return a ? &a->value : nullptr;
      },
      point, true);
}

bool GRPOBJECTBUILDER::IsPointInsidePolygon(GRPPOINT point, XVECTOR<GRPPOINT*>* points)
{
  if (!points) return false;
  // This is the half-open rule; a null entry is handled like a missing anchor.
  return CrossingWalk(
      points->GetSize(), [points](uint32_t i) -> const GRPPOINT* { return points->Get(i); }, point, false);
}

bool GRPOBJECTBUILDER::IsPointInsideSplineEx(GRPPOINT p, GRPSPLINE* contour)
{
  if (!contour) return false;
  const uint32_t n = contour->GetNAnchors();
  // Unlike the crossing walk, b starts at the last anchor, so the edges run from P[n-1]-P0 up to
  // P[n-3]-P[n-2].
  if (n < 3) return false;
  int count = 0;
  const GRPANCHORPOINT* last = contour->GetAnchor(n - 1);
  if (!last) return false;
  GRPPOINT b = last->value;
  for (uint32_t i = 0; i + 1 < n; i++)
  {
    const GRPANCHORPOINT* anchor = contour->GetAnchor(i);
    // A missing anchor leaves b unchanged, so the next edge spans the gap.
    if (!anchor) continue;
    const GRPPOINT& a = anchor->value;
    if (p.y == a.y && a.y == b.y && ((b.x < a.x && a.x < p.x) || (a.x < b.x && p.x < a.x))) return true;
    if (p.y == a.y && a.y != b.y)
    {
      count--;
    }
    else
    {
      const float slope = (a.y == b.y) ? 0.0f : (a.x - b.x) / (a.y - b.y);
      // Counts the crossings strictly to the right of p.
      if (StrictlyBetween(p.y, a.y, b.y) && p.x < (p.y - b.y) * slope + b.x) count++;
    }
    b = a;
  }
  // count may go negative; in C++ % keeps the sign, so -1 % 2 is -1 and still reads as odd.
  return (count % 2) != 0;
}

void GRPOBJECTBUILDER::GetContourExtremes(GRPSPLINE* contour, GRPANCHORPOINT** maxy, GRPANCHORPOINT** minx,
                                          GRPANCHORPOINT** miny, GRPANCHORPOINT** maxx, GRPANCHORPOINT** maxz,
                                          GRPANCHORPOINT** minz)
{
  // Nothing is written for a null or empty contour. Each requested output starts at anchor 0 and
  // moves only on a strictly greater or smaller value, so among ties the first anchor is kept;
  // null outputs are passed over.
  if (!contour || !contour->GetNAnchors()) return;
  GRPANCHORPOINT* first = contour->GetAnchor(0);
  GRPANCHORPOINT** results[6] = {maxy, minx, miny, maxx, maxz, minz};
  for (GRPANCHORPOINT** result : results)
  {
    if (result) *result = first;
  }
  for (uint32_t c = 1; c < contour->GetNAnchors(); c++)
  {
    GRPANCHORPOINT* a = contour->GetAnchor(c);
    if (!a) continue;
    if (maxy && a->value.y > (*maxy)->value.y) *maxy = a;
    if (minx && a->value.x < (*minx)->value.x) *minx = a;
    if (miny && a->value.y < (*miny)->value.y) *miny = a;
    if (maxx && a->value.x > (*maxx)->value.x) *maxx = a;
    if (maxz && a->value.z > (*maxz)->value.z) *maxz = a;
    if (minz && a->value.z < (*minz)->value.z) *minz = a;
  }
}

bool GRPOBJECTBUILDER::IsClockwiseTurn(const GRPPOINT* a, const GRPPOINT* b, const GRPPOINT* c)
{
  // Returns false when any point is null; collinear points give a zero z and count as clockwise.
  if (!a || !b || !c) return false;
  GRPVECTOR u(a->x - b->x, a->y - b->y, a->z - b->z);
  GRPVECTOR w(b->x - c->x, b->y - c->y, b->z - c->z);
  GRPVECTOR cross;
  cross.CrossProduct(u, w);
  return cross.z <= 0.0f;
}
