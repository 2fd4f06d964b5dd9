// Texture-coordinate projections of generated elements. The cubic (box)
// projection takes each vertex's coordinates from the two axes across the
// largest component of its normal, scaled to the element's box; the
// cylindrical one wraps round the vertical axis; the planar one projects
// node-transformed points onto a plane.
#pragma once

#include "graphic/scene/GRPPoint.h"
#include "graphic/scene/GRPVector.h"

class GRPELEMENT;
class GRPNODE;

class GRPMAPPINGPROJECTION
{
 public:
  GRPMAPPINGPROJECTION();
  // Leaves the vectors at zero and runs the base projection, which does
  // nothing.
  explicit GRPMAPPINGPROJECTION(GRPELEMENT* element);
  virtual ~GRPMAPPINGPROJECTION() = default;

  // False in the base; every projection returns true.
  virtual bool Project(GRPELEMENT* element) { return false; }
  virtual void OnProjected(GRPELEMENT* element) {}

  GRPVECTOR offset;
  GRPVECTOR axis;
  GRPVECTOR scale;
};

class GRPMAPPINGPROJECTIONCUBIC : public GRPMAPPINGPROJECTION
{
 public:
  // Writes (u, v) into every vertex record of the element's mesh. An axis
  // along which the box has no extent gives 0 instead of a division by 0.
  bool Project(GRPELEMENT* element) override;
};

class GRPMAPPINGPROJECTIONCYLINDER : public GRPMAPPINGPROJECTION
{
 public:
  // Writes (u, v) into the texture-coordinate points of every face; a face
  // corner without one gets a new point.
  bool Project(GRPELEMENT* element) override;
  // Direction from a to b in the x-y plane, in degrees in [0, 360).
  static float GetAngle(const GRPPOINT& a, const GRPPOINT& b);

  float radius = 1.0f;
};

class GRPMAPPINGPROJECTIONPLANAR : public GRPMAPPINGPROJECTION
{
 public:
  explicit GRPMAPPINGPROJECTIONPLANAR(GRPNODE* node = nullptr) : node(node) {}
  // Projects the node-transformed face corners and rebuilds the face
  // buffers. Without a node the corners are taken as they are.
  bool Project(GRPELEMENT* element) override;

  GRPNODE* node;
};
