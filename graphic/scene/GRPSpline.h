// 2D spline of typed anchor points with a table of normalised segment
// lengths. Only what the scene model needs is here: the anchor list, Add and
// CalculateLengths. The geometry library's outline code builds on these.
#pragma once

#include "GRPAABB.h"
#include "GRPPoint.h"
#include "base/XVector.h"

class GRPANCHORPOINT
{
 public:
  // A zero point of the given type.
  explicit GRPANCHORPOINT(int type = 0) : type(type) {}
  GRPANCHORPOINT(int type, const GRPPOINT& point) : type(type), value(point) {}

  // Segment kind: 0 straight, 1 quadratic end, 2 cubic end (also the start of
  // a contour for the Bezier code), 3 control point.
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

  // Appends a copy of the anchor (type and point); false when it cannot be made.
  bool Add(int type, const GRPPOINT& point);
  bool Add(const GRPANCHORPOINT& anchor) { return Add(anchor.type, anchor.value); }

  // Refills the length table: entry 0 is 0, entry i the 3D distance from
  // anchor i - 1 to anchor i as a share of the whole length. A spline without
  // length (fewer than two anchors, or all anchors in one place) keeps every
  // entry at 0.
  void CalculateLengths();
  static void CalculateLengths(GRPSPLINE* spline);

  GRPBB boundingbox;
  // Owned: callers may append anchors here directly; the spline deletes them.
  XVECTOR<GRPANCHORPOINT*> anchorpoints;
  XVECTOR<float> segmentlengths;
};
