/*
 * Implements the point's pointer copy and addition and the free 2D helpers: interpolation, line
 * crossing, orientation of three points, bounding-box and rectangle tests, segment intersection
 * and direction angles. SegmentsIntersect is built on GetOrientation and IsOnSegment, and
 * GetLineIntersection uses IsOnSegment to place its crossing. The geometry reads only x and y; z
 * plays no part.
 */
#include "GRPPoint.h"

#include <algorithm>
#include <cmath>

#include "GRPMatrix.h"
#include "GRPVector.h"

GRPPOINT::GRPPOINT(const GRPPOINT* other) : tag(0), x(0.0f), y(0.0f), z(0.0f), w(0.0f)
{
  // A null source leaves the all-zero point with tag 0.
  if (!other) return;
  tag = other->tag;
  x = other->x;
  y = other->y;
  z = other->z;
}

GRPPOINT GRPPOINT::operator+=(const GRPPOINT& other)
{
  x += other.x;
  y += other.y;
  z += other.z;
  return *this;
}

GRPPOINT LerpPoint2D(const GRPPOINT& a, const GRPPOINT& b, float t)
{
  return GRPPOINT(t * b.x + (1.0f - t) * a.x, t * b.y + (1.0f - t) * a.y, 0.0f, 0);
}

bool GetLineIntersection(const GRPPOINT& p1, const GRPPOINT& p2, const GRPPOINT& p3, const GRPPOINT& p4,
                         GRPPOINT* out)
{
  // Cross product of the two direction vectors: zero for parallel or coincident lines, and also
  // when either pair of points coincides.
  const float det = (p1.x - p2.x) * (p3.y - p4.y) - (p1.y - p2.y) * (p3.x - p4.x);
  if (det == 0.0f) return false;

  // Example: p1 (0,0), p2 (2,2), p3 (0,2), p4 (2,0) give det -8, a 0, b -4, and the crossing
  // (1,1).
  const float a = p1.x * p2.y - p1.y * p2.x;
  const float b = p3.x * p4.y - p3.y * p4.x;
  GRPPOINT crossing;
  crossing.x = ((p3.x - p4.x) * a - (p1.x - p2.x) * b) / det;
  crossing.y = ((p3.y - p4.y) * a - (p1.y - p2.y) * b) / det;
  // Only x and y are written; out's z, w and tag keep their values.
  if (out)
  {
    out->x = crossing.x;
    out->y = crossing.y;
  }
  // Only the first segment is tested.
  return IsOnSegment(p1, crossing, p2);
}

int GetOrientation(const GRPPOINT& p, const GRPPOINT& q, const GRPPOINT& r)
{
  // Sign of the cross product; p (0,0), q (1,0), r (1,1) gives -1, so 2. The test is exact, so
  // nearly collinear points give 1 or 2.
  const float v = (q.y - p.y) * (r.x - q.x) - (q.x - p.x) * (r.y - q.y);
  if (v == 0.0f) return 0;
  return (v > 0.0f) ? 1 : 2;
}

bool IsOnSegment(const GRPPOINT& p, const GRPPOINT& q, const GRPPOINT& r)
{
  // Only a box test: it proves q is on the segment only when q is already known to lie on the line
  // through p and r, as every caller here ensures.
  return q.x >= std::min(p.x, r.x) && q.x <= std::max(p.x, r.x) && q.y >= std::min(p.y, r.y) &&
         q.y <= std::max(p.y, r.y);
}

bool SegmentsIntersect(const GRPPOINT& p1, const GRPPOINT& q1, const GRPPOINT& p2, const GRPPOINT& q2)
{
  const int o1 = GetOrientation(p1, q1, p2);
  const int o2 = GetOrientation(p1, q1, q2);
  const int o3 = GetOrientation(p2, q2, p1);
  const int o4 = GetOrientation(p2, q2, q1);

  // Each segment's ends lie on different sides of the other's line. The collinear checks cover
  // touching or overlapping cases, e.g. (0,0)-(2,0) and (1,0)-(3,0), where all four orientations
  // are 0.
  if (o1 != o2 && o3 != o4) return true;
  if (o1 == 0 && IsOnSegment(p1, p2, q1)) return true;
  if (o2 == 0 && IsOnSegment(p1, q2, q1)) return true;
  if (o3 == 0 && IsOnSegment(p2, p1, q2)) return true;
  if (o4 == 0 && IsOnSegment(p2, q1, q2)) return true;
  return false;
}

float GetAngle(const GRPVECTOR& a, const GRPVECTOR& b)
{
  float angle = atan2f(b.y - a.y, b.x - a.x) * GRPMATRIX_RADTODEG;
  // atan2f gives (-180, 180]; b straight below a gives -90, wrapped to 270. Equal points give 0.
  if (angle < 0.0f) angle += 360.0f;
  return angle;
}

bool IsPointInsideRect(float px, float py, float x1, float y1, float x2, float y2)
{
  const float left = std::min(x1, x2);
  const float right = std::max(x1, x2);
  const float bottom = std::min(y1, y2);
  const float top = std::max(y1, y2);
  // Strict comparisons: a point on an edge, or any point of a rectangle with zero width or height,
  // is outside.
  return px > left && px < right && py > bottom && py < top;
}
