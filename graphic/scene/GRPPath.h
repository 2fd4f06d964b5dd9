// Node that moves itself along splines: each update evaluates its position
// (or rotation and scale) at a parameter t in [start, end], rebuilds its
// local matrix and advances t by a fixed step, restarting, turning or
// stopping at the ends.
#pragma once

#include "GRPNode.h"
#include "GRPPoint.h"

class GRPSPLINE;

// (1 - t) a + t b.
float LerpFloat(float a, float b, float t);
// x, y and z interpolated; tag 0.
GRPPOINT LerpPoint(const GRPPOINT& a, const GRPPOINT& b, float t);

enum GRPPATH_LOOPMODE
{
  GRPPATH_LOOPMODE_STOP = 0,
  GRPPATH_LOOPMODE_RESTART = 1,
  GRPPATH_LOOPMODE_PINGPONG = 2,
};

class GRPPATH : public GRPNODE
{
 public:
  GRPPATH();
  ~GRPPATH() override = default;

  // Updates the local matrix, pushes it on the matrix stack and sets the
  // local matrix to the identity. True.
  virtual bool BakeTransform();
  // False when not playing.
  virtual bool Update();
  virtual void SetParameter(float value) { t = value; }

  void Clean() override;

  // Each stores one source (not owned) and computes its lengths; a null
  // spline is ignored. Axis kinds 0, 1 and 2 are x, y and z.
  void SetPathSpline(GRPSPLINE* spline);
  void SetPositionSpline(GRPSPLINE* spline);
  void SetAxisSpline(GRPSPLINE* spline, int kind);
  void SetExtraSpline(GRPSPLINE* spline);

  // Plays between a and b (backwards when a > b) in the given loop mode.
  void Play(float a, float b, int loopmode);

  bool IsActive() const { return active; }
  float GetParameter() const { return t; }
  float GetStep() const { return step; }
  void SetStep(float value) { step = value; }
  float GetStart() const { return start; }
  float GetEnd() const { return end; }
  bool IsForward() const { return forward; }
  int GetLoopMode() const { return loopmode; }

 private:
  // Finds the segment of spline at t: false when the spline has no segment.
  static bool FindSegment(GRPSPLINE* spline, float t, int* index, float* u);
  void Evaluate();

  GRPSPLINE* pathspline;
  GRPSPLINE* positionspline;
  GRPSPLINE* axisspline[3];
  GRPSPLINE* extraspline;
  bool active;
  float step;
  float t;
  int loopmode;
  float start;
  float end;
  bool forward;
};
