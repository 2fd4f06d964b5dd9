// Bezier curves of any degree (Bernstein form) and the cubic curve evaluated
// by repeated linear interpolation, built from the anchors of a spline.
#pragma once

#include "GRPPoint.h"
#include "base/XVector.h"

class GRPSPLINE;

// x! in floats for whole x, 1 for x <= 1.
float Factorial(float x);
// Factorial (n) / (Factorial (k) Factorial (n - k)), computed without forming
// the factorials, so that large n gives a finite (or infinite) value rather
// than inf / inf.
float BinomialCoefficient(float n, float k);

class GRPBEZIERSPLINE
{
 public:
  GRPBEZIERSPLINE();
  GRPBEZIERSPLINE(const GRPBEZIERSPLINE&) = delete;
  GRPBEZIERSPLINE& operator=(const GRPBEZIERSPLINE&) = delete;
  // Deletes every control point once (a point shared by two contours
  // included), then the lists.
  virtual ~GRPBEZIERSPLINE();

  // The curve with the given control points at t (x and y; z = 0, tag 0).
  // A null list gives (0, 0, 0); null entries count as absent points.
  virtual GRPPOINT GetPoint(XVECTOR<GRPPOINT*>* points, float t);
  // Splits the anchors into contours (a kind-2 anchor starts a contour) and
  // makes the first contour current.
  virtual void CreateFromPath(GRPSPLINE* spline);
  // y of the current contour's curve at t.
  virtual float GetY(float t);

  GRPPOINT GetPointOnCurrent(float t);

  // Samples each contour as one curve (every anchor a control point) at
  // 'samples' evenly spaced parameters; a new spline the caller owns, all its
  // anchors of kind 0. Null when it cannot be made.
  GRPSPLINE* SampleContours(GRPSPLINE* spline, int samples);

  XVECTOR<XVECTOR<GRPPOINT*>*>* GetContours() { return &contours; }
  XVECTOR<GRPPOINT*>* GetCurrentContour() { return currentcontour; }

 protected:
  // Splits the anchors of spline into new contour lists appended to lists.
  // A list that cannot be made sends its point to the last existing list and
  // starts no contour.
  static void SplitContours(GRPSPLINE* spline, XVECTOR<XVECTOR<GRPPOINT*>*>* lists);
  static void DeleteContours(XVECTOR<XVECTOR<GRPPOINT*>*>* lists);

  XVECTOR<XVECTOR<GRPPOINT*>*> contours;
  XVECTOR<GRPPOINT*>* currentcontour;
};

class GRPBEZIERCURVE : public GRPBEZIERSPLINE
{
 public:
  GRPBEZIERCURVE() = default;
  ~GRPBEZIERCURVE() override = default;

  // De Casteljau on the first four points; fewer than four give (0, 0, 0).
  GRPPOINT GetPoint(XVECTOR<GRPPOINT*>* points, float t) override;
  // Needs at least four anchors: every anchor goes to the first contour, the
  // first four become the control points.
  void CreateFromPath(GRPSPLINE* spline) override;

  // The same construction on the four control points held by the curve.
  GRPPOINT GetPointFromMembers(float t);

  GRPPOINT firstlevel[3];
  GRPPOINT control[4];
  GRPPOINT secondlevel[2];
  GRPPOINT result;

 private:
  GRPPOINT Construct(float t);
};
