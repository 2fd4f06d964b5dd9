// A 2D outline made of spline contours: glyph outlines, the profiles the
// builder algorithms extrude, lathe and stroke, and the shapes the object
// builder subdivides, seams and turns into elements.
#pragma once

#include "graphic/scene/GRPAABB.h"
#include "graphic/scene/GRPSpline.h"
#include "base/XVector.h"

class GRPSHAPE
{
 public:
  GRPSHAPE();
  GRPSHAPE(const GRPSHAPE&) = delete;
  GRPSHAPE& operator=(const GRPSHAPE&) = delete;
  // Deletes every contour.
  ~GRPSHAPE();

  // Appends a contour; the shape owns it. True (false only for null or when
  // the list cannot grow, and then the caller keeps it).
  bool AddSpline(GRPSPLINE* spline);
  // Appends the anchor to the last contour, making the first contour when
  // there is none.
  bool AddPoint(int type, GRPPOINT point);

  GRPSPLINE* GetSpline(uint32_t index) const { return contours.Get(index); }
  GRPSPLINE* GetSplineUnchecked(uint32_t index) const { return contours.GetUnchecked(index); }
  uint32_t GetNSplines() const { return contours.GetSize(); }
  GRPSPLINE* GetLastSpline() const { return contours.IsEmpty() ? nullptr : contours.GetLast(); }
  bool IsEmpty() const { return contours.IsEmpty(); }

  // Reverses every contour; returns the contour count.
  int Reverse();
  // A new shape with copies (type and point) of every contour's anchors, or
  // null. A contour that cannot be made is left out.
  GRPSHAPE* Clone() const;
  // Reverses the whole shape when its first contour is counter-clockwise.
  bool MakeClockwise();

  XVECTOR<GRPSPLINE*> contours;
  GRPBB boundingbox;

  // A font makes the shapes of all its glyphs in one block.
  GRPPLACEABLE(GRPSHAPE)
};
