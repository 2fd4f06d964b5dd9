// Morph targets (blend shapes). A GRPDEFORMER changes the shape of one
// element's mesh on the GPU: each GRPSUBDEFORMER is one target with an
// animated weight and a shape holding the target positions of the control
// points it moves. Applying the deformer writes every target once into its
// own morph slot of every vertex record and gives the element a morph
// program; at every draw the weights go to the program and the vertex shader
// blends the slots.
#pragma once

#include <cstdint>

#include "GRPInterfaceAnimable.h"
#include "GRPMesh.h"
#include "base/XMap.h"
#include "base/XVector.h"

class GRPELEMENT;

// The control points one target moves and their positions (only the
// position of each record is used). The shape owns the records.
class GRPSUBDEFORMERSHAPE
{
 public:
  GRPSUBDEFORMERSHAPE() = default;
  GRPSUBDEFORMERSHAPE(const GRPSUBDEFORMERSHAPE&) = delete;
  GRPSUBDEFORMERSHAPE& operator=(const GRPSUBDEFORMERSHAPE&) = delete;
  virtual ~GRPSUBDEFORMERSHAPE();

  XVECTOR<int64_t> vertexindices;
  XVECTOR<GRPVERTEX*> positions;
};

// Animated channel of a target weight (the deform-percent axis).
inline constexpr int GRPSUBDEFORMER_CHANNEL_DEFORMPERCENT = 19;

class GRPSUBDEFORMER : public GRPINTERFACEANIMABLE
{
 public:
  GRPSUBDEFORMER();
  ~GRPSUBDEFORMER() override;

  // Channel 19, whatever the property, sets the weight (percent); other
  // channels return false.
  bool SetAnimatedValue(int property, int channel, double value, double basevalue) override;
  float GetWeight() const { return weight; }
  void SetWeight(float value) { weight = value; }
  GRPSUBDEFORMERSHAPE* GetShape() { return shape; }
  // Takes the shape (a former one is deleted).
  void SetShape(GRPSUBDEFORMERSHAPE* newshape);
  void Clean();

  // Writes this target's positions into morph slot n of the element's mesh.
  // False without shape, element or mesh, and for a slot above 11 (no
  // vertex changes then).
  bool ApplyMorph(GRPELEMENT* element, int slot);

 private:
  float weight;
  GRPSUBDEFORMERSHAPE* shape;
};

// The source index of every vertex of a mesh built one vertex per face
// corner: three per face, in face order.
XVECTOR<uint32_t> GRPMESH_GetSourceIndices(GRPMESH* mesh);

class GRPDEFORMER : public virtual GRPNAMED
{
 public:
  GRPDEFORMER();
  GRPDEFORMER(const GRPDEFORMER&) = delete;
  GRPDEFORMER& operator=(const GRPDEFORMER&) = delete;
  // Deletes the sub-deformers.
  ~GRPDEFORMER() override;

  virtual int GetType() { return 6; }
  // Writes every target into its slot (target i into slot i) and gives the
  // element "MPH" (its material has texture layers) or "MPD".
  virtual bool Apply();
  // Sends the weights / 100 as "channelsMorph", "channelsMorph2" and
  // "channelsMorph3" to the element's own program.
  virtual bool SetUniforms();

  GRPELEMENT* GetElement() { return element; }
  void SetElement(GRPELEMENT* value) { element = value; }
  XMAP<uint64_t, GRPSUBDEFORMER*>* GetSubDeformers() { return &subdeformers; }
  // Adds a sub-deformer under its tag; false when that tag is there already.
  bool AddSubdeformer(GRPSUBDEFORMER* subdeformer)
  {
    if (!subdeformer) return false;
    const uint64_t key = static_cast<uint64_t>(subdeformer->GetTag());
    if (subdeformers.Find(key) >= 0) return false;
    return subdeformers.Add(key, subdeformer);
  }

  // The three weight vectors: targets 0-3, 4-7 and 8-11, each weight / 100,
  // zero where no target is.
  void GetWeightVectors(float vectors[12]);

 protected:
  GRPELEMENT* element;
  XMAP<uint64_t, GRPSUBDEFORMER*> subdeformers;
};
