// The shape algorithms of the object builder: each turns the first contour of
// a 2D shape into a new element owning a new mesh of triangle faces. The ear
// clipping fills a contour, the extrusion makes side walls along z, the lathe
// sweeps a profile about the y axis, and the stroke makes a ribbon along the
// contour with joins, back faces and walls.
#pragma once

#include <cstdint>

#include "graphic/scene/GRPPoint.h"
#include "graphic/scene/GRPVector.h"
#include "base/XVector.h"

class GRPELEMENT;
class GRPFACE;
class GRPOBJECTBUILDER;
class GRPSHADERPROGRAM;
class GRPSHAPE;
class GRPSPLINE;

class GRPOBJECTBUILDERALGORITHM
{
 public:
  GRPOBJECTBUILDERALGORITHM() = default;
  virtual ~GRPOBJECTBUILDERALGORITHM() = default;

  // A new element (the caller's) made from the shape's first contour, or
  // null. The shape is not changed.
  virtual GRPELEMENT* Execute(GRPSHAPE* shape) = 0;

  // What the object builder makes of one contour: the element Execute makes
  // of a shape holding a copy of it, its vertex and index arrays filled from
  // its faces when it has any. An algorithm may fill the arrays without
  // making the faces; the arrays are then the same.
  virtual GRPELEMENT* ExecuteBuffered(GRPSPLINE* contour);

  // A new element owning a new empty mesh, or null.
  static GRPELEMENT* NewElement();
  // A face of copies of the corners (position and tag), its vertex indices
  // the tags; null when it cannot be made.
  static GRPFACE* NewFace(const GRPPOINT& a, const GRPPOINT& b, const GRPPOINT& c);

  GRPSHADERPROGRAM* program = nullptr;
  GRPOBJECTBUILDER* builder = nullptr;
};

// Ear clipping of a clockwise contour (y up). Vertex indices of the faces are
// the source anchors' positions in the contour.
class GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR : public GRPOBJECTBUILDERALGORITHM
{
 public:
  explicit GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR(GRPOBJECTBUILDER* builder);

  GRPELEMENT* Execute(GRPSHAPE* shape) override;
  // The same triangles as Execute, written straight into the arrays: no
  // face or point is made one by one.
  GRPELEMENT* ExecuteBuffered(GRPSPLINE* contour) override;

  bool IsEar(XVECTOR<GRPPOINT*>* polygon, GRPPOINT* vertex);
  // Clips the polygon down to fewer than three points, appending faces;
  // false without a builder, or when no ear exists at the first step and
  // fewer than three points remain.
  bool ClipEars(XVECTOR<GRPPOINT*>* polygon, XVECTOR<GRPFACE*>* faces);
  // The same clipping, with the same faces in the same order and the same
  // points left in the polygon, found through an index: the polygon as a
  // ring, its extreme points in heaps and its points in a grid, so that each
  // step looks only at the points near the candidate ear. Execute uses it;
  // polygons of fewer than four points, or with a point missing or not
  // finite, go through ClipEars.
  bool ClipEarsIndexed(XVECTOR<GRPPOINT*>* polygon, XVECTOR<GRPFACE*>* faces);

  static float DotProduct(float x1, float y1, float x0, float y0, float x2, float y2);
  static float CrossProduct(float x1, float y1, float x0, float y0, float x2, float y2);
  static float GetAngle(const GRPPOINT* from, const GRPPOINT* to);

  // Only the sign of z counts: > 0 front winding and normals (0, 0, 1),
  // otherwise back winding and normals (0, 0, -1).
  GRPVECTOR facenormal;
  // Added to the z of every emitted vertex.
  float zoffset;

 private:
  // One clipping step; 0 no more steps, 1 go on, -1 failure.
  int ClipStep(XVECTOR<GRPPOINT*>* polygon, XVECTOR<GRPFACE*>* faces);
  // Whether the corner at vertex (between previous and next) turns the way
  // an ear does.
  static bool IsConvexCorner(const GRPPOINT* vertex, const GRPPOINT* next, const GRPPOINT* previous);
  // Appends the face of the ear (unless two of its corners coincide).
  void AddEarFace(const GRPPOINT* ear, const GRPPOINT* next, const GRPPOINT* previous, XVECTOR<GRPFACE*>* faces);
  // The corners of the ear's face in their order, false when the ear makes
  // no face (two of its corners coincide).
  bool EarCorners(const GRPPOINT* ear, const GRPPOINT* next, const GRPPOINT* previous,
                  const GRPPOINT* corners[3]) const;
  // The indexed steps while four points or more are left: emit(ear, next,
  // previous) for each ear clipped, in order.
  template <typename INDEX, typename EMIT>
  void ClipIndexedSteps(INDEX& index, EMIT emit);
};

class GRPOBJECTBUILDERALGORITHMEXTRUDE : public GRPOBJECTBUILDERALGORITHM
{
 public:
  explicit GRPOBJECTBUILDERALGORITHMEXTRUDE(GRPOBJECTBUILDER* builder);

  GRPELEMENT* Execute(GRPSHAPE* shape) override;

  float depth;
  int32_t segments;
  bool unifynormals;
  bool reversenormals;
};

class GRPOBJECTBUILDERALGORITHMLATHE : public GRPOBJECTBUILDERALGORITHM
{
 public:
  explicit GRPOBJECTBUILDERALGORITHMLATHE(GRPOBJECTBUILDER* builder);

  GRPELEMENT* Execute(GRPSHAPE* shape) override;

  float startangle;
  float segments;
  float stepangle;
  float endangle;
};

class GRPOBJECTBUILDERALGORITHMSTROKE : public GRPOBJECTBUILDERALGORITHM
{
 public:
  // Join kinds.
  static constexpr int JOIN_NONE = 0;
  static constexpr int JOIN_MITER = 2;
  static constexpr int JOIN_BEVEL = 3;

  explicit GRPOBJECTBUILDERALGORITHMSTROKE(GRPOBJECTBUILDER* builder);

  GRPELEMENT* Execute(GRPSHAPE* shape) override;

  // The bevel join of segment s: q holds the segment's four new points
  // (left start, right start, left end, right end).
  void Bevel(XVECTOR<GRPPOINT*>* ribbon, int segment, GRPPOINT* q[4], GRPSHAPE* shape, int& tag);

  void SetLift(float value) { lift = value; }
  void SetClosed(int value) { closed = value; }
  void SetDepth(float value) { depth = value; }
  void SetLeftWidth(float value) { leftwidth = value; }
  void SetRightWidth(float value) { rightwidth = value; }
  void SetJoinKind(int value) { joinkind = value; }
  void SetMiterLimit(float value) { miterlimit = value; }
  void SetSpare(int value) { spare[1] = value; }

  float depth;
  float lift;
  float leftwidth;
  float rightwidth;
  float backfaces;
  int32_t growfactor;
  int32_t closed;
  int32_t joinkind;
  int32_t spare[2];
  float miterlimit;

 private:
  void Miter(XVECTOR<GRPPOINT*>* ribbon, int segment, int nsegments, GRPPOINT* q[4], int& tag);
};
