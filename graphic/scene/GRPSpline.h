// 2D outlines: the anchor point, a typed point of a contour, and the spline,
// an ordered contour of anchors in which straight runs, quadratic curves and
// cubic curves are spelled out by the anchor types. The spline also keeps a
// table of normalised segment lengths, which the path-following node reads,
// and answers orientation and inside questions about its anchor polygon.
#pragma once

#include "GRPAABB.h"
#include "GRPPoint.h"
#include "base/XVector.h"

// Anchor types: 0 a point reached by a straight line (also the first point
// of a contour); 1 an end point of a quadratic curve (start 1, end 1,
// control 3); 2 an end point of a cubic curve (start 2, control 3, control 3,
// end 2); 3 a control point.
enum GRPANCHORPOINTTYPE
{
  GRPANCHORPOINTTYPE_LINE = 0,
  GRPANCHORPOINTTYPE_QUADRATIC = 1,
  GRPANCHORPOINTTYPE_CUBIC = 2,
  GRPANCHORPOINTTYPE_CONTROL = 3,
};

class GRPANCHORPOINT
{
 public:
  // A zero point of the given type.
  explicit GRPANCHORPOINT(int type = 0) : type(type) {}
  GRPANCHORPOINT(int type, GRPPOINT point) : type(type), value(point) {}

  int type;
  GRPPOINT value;
};

class GRPSPLINE
{
 public:
  GRPSPLINE();
  GRPSPLINE(const GRPSPLINE&) = delete;
  GRPSPLINE& operator=(const GRPSPLINE&) = delete;
  // Deletes every anchor point.
  ~GRPSPLINE();

  // Appends a new anchor (type and a copy of the point); false when it cannot
  // be made.
  bool Add(int type, GRPPOINT point);
  bool Add(const GRPANCHORPOINT& anchor) { return Add(anchor.type, anchor.value); }

  // Appends copies (type and point) of every anchor of the other spline;
  // false as soon as one cannot be made. A null spline adds nothing.
  bool CopyFrom(const GRPSPLINE* other);

  // Reverses the anchor order in place. True.
  bool Reverse();

  // Whether the anchor polygon (closing edge included, every anchor counted
  // whatever its type) turns counter-clockwise with y up. A degenerate
  // polygon is not counter-clockwise.
  bool IsCounterClockwise() const;

  // Refills the length table: entry 0 is 0, entry i the 3D distance from
  // anchor i - 1 to anchor i as a share of the whole length. A spline without
  // length (fewer than two anchors, or all anchors in one place) keeps every
  // entry at 0.
  void CalculateLengths();
  static void CalculateLengths(GRPSPLINE* spline);

  // Sets the box to the extent of the anchors in x, y and z and returns it.
  // A spline without anchors keeps its box as it was.
  GRPBB* CalculateBoundingBox();

  // Even-odd crossing test of the anchor's x, y against the anchor polygon.
  bool IsPointInside(const GRPANCHORPOINT* anchor) const;

  // Plane predicates on x and y.
  // q lies in the closed box of p and r.
  static bool IsOnSegment(const GRPPOINT* p, const GRPPOINT* q, const GRPPOINT* r);
  static bool IsOnSegment(const GRPANCHORPOINT* p, const GRPANCHORPOINT* q, const GRPANCHORPOINT* r);
  // 0 collinear (exactly), 1 clockwise, 2 counter-clockwise.
  static int GetOrientation(const GRPPOINT* p, const GRPPOINT* q, const GRPPOINT* r);
  static int GetOrientation(const GRPANCHORPOINT* p, const GRPANCHORPOINT* q, const GRPANCHORPOINT* r);
  // The closed segments p1 q1 and p2 q2 share a point.
  static bool DoSegmentsIntersect(const GRPPOINT* p1, const GRPPOINT* q1, const GRPPOINT* p2, const GRPPOINT* q2);
  static bool DoSegmentsIntersect(const GRPANCHORPOINT* p1, const GRPANCHORPOINT* q1, const GRPANCHORPOINT* p2,
                                  const GRPANCHORPOINT* q2);
  // Ray test towards +x; a point on an edge is inside. False for fewer than
  // three vertices.
  static bool IsInsidePolygon(XVECTOR<GRPPOINT*>* polygon, const GRPPOINT* p);
  static bool IsInsidePolygon(XVECTOR<GRPANCHORPOINT*>* polygon, const GRPANCHORPOINT* p);

  GRPANCHORPOINT* GetAnchor(uint32_t index) const { return anchorpoints.Get(index); }
  uint32_t GetNAnchors() const { return anchorpoints.GetSize(); }

  // Straight pieces into which the object builder cuts each curve.
  int segments;
  GRPBB boundingbox;
  // The anchor this contour continues from (not owned, read by nothing).
  GRPANCHORPOINT* link;
  // Owned: callers may append anchors here directly; the spline deletes them.
  XVECTOR<GRPANCHORPOINT*> anchorpoints;
  XVECTOR<float> segmentlengths;
};
