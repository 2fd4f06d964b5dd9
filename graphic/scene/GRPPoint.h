// Tagged point of outlines, shapes, faces and splines, and the free 2D
// geometry helpers on points.
#pragma once

class GRPVECTOR;

class GRPPOINT
{
 public:
  GRPPOINT() : tag(0), x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
  // w is not taken from the arguments; it stays 0.
  GRPPOINT(float x, float y, float z, int tag = 0) : tag(tag), x(x), y(y), z(z), w(0.0f) {}
  GRPPOINT(const GRPPOINT& other) = default;
  // Copies tag, x, y and z but not w (face copies use it).
  explicit GRPPOINT(const GRPPOINT* other);
  GRPPOINT& operator=(const GRPPOINT& other) = default;
  virtual ~GRPPOINT() = default;

  // Adds another point's x, y and z; returns a copy of the result.
  GRPPOINT operator+=(const GRPPOINT& other);

  int tag;
  float x;
  float y;
  float z;
  float w;
};

// (t * b + (1 - t) * a) in x and y; z = 0, tag 0.
GRPPOINT LerpPoint2D(const GRPPOINT& a, const GRPPOINT& b, float t);

// Intersection of the line through p1, p2 with the line through p3, p4.
// False for parallel lines (out untouched); otherwise out holds the crossing
// and the result tells whether it lies on the segment p1 p2.
bool GetLineIntersection(const GRPPOINT& p1, const GRPPOINT& p2, const GRPPOINT& p3, const GRPPOINT& p4,
                         GRPPOINT* out);

// 0 collinear, 1 clockwise, 2 counter-clockwise.
int GetOrientation(const GRPPOINT& p, const GRPPOINT& q, const GRPPOINT& r);

// q lies in the closed bounding rectangle of p and r.
bool IsOnSegment(const GRPPOINT& p, const GRPPOINT& q, const GRPPOINT& r);

// The closed segments p1 q1 and p2 q2 share a point.
bool SegmentsIntersect(const GRPPOINT& p1, const GRPPOINT& q1, const GRPPOINT& p2, const GRPPOINT& q2);

// Direction from a to b in degrees, in [0, 360).
float GetAngle(const GRPVECTOR& a, const GRPVECTOR& b);

// Strictly inside the rectangle spanned by two opposite corners.
bool IsPointInsideRect(float px, float py, float x1, float y1, float x2, float y2);
