/*
 * Implements morph targets. Each sub-deformer holds a shape of control-point indices and target
 * positions, and ApplyMorph copies those positions into one morph slot of the vertex records of an
 * element's mesh. GRPDEFORMER::Apply runs this for every sub-deformer in map order, using the map
 * index as the slot, and then picks the element's morph program. SetUniforms later packs the
 * animated weights into three vec4 uniforms that the vertex shader blends with.
 */
#include "GRPDeformer.h"

#include <GL/glew.h>

#include "GRPElement.h"
#include "GRPMaterial.h"
#include "GRPNode.h"
#include "GRPRenderServices.h"

GRPSUBDEFORMERSHAPE::~GRPSUBDEFORMERSHAPE()
{
  // Deletes the position records, then empties both lists; the shape owns the records.
  positions.DeleteContents();
  positions.DeleteAll();
  vertexindices.DeleteAll();
}

// ---- GRPSUBDEFORMER ---------------------------------------------------------------

GRPSUBDEFORMER::GRPSUBDEFORMER() : shape(nullptr)
{
  Clean();
  type = 7;
}

GRPSUBDEFORMER::~GRPSUBDEFORMER()
{
  delete shape;
  shape = nullptr;
}

void GRPSUBDEFORMER::Clean()
{
  weight = 0.0f;
  shape = nullptr;
}

void GRPSUBDEFORMER::SetShape(GRPSUBDEFORMERSHAPE* newshape)
{
  // Passing the current shape again keeps it alive rather than deleting what would then be stored.
  if (shape != newshape) delete shape;
  shape = newshape;
}

bool GRPSUBDEFORMER::SetAnimatedValue(int property, int channel, double value, double basevalue)
{
  if (channel != GRPSUBDEFORMER_CHANNEL_DEFORMPERCENT) return false;
  // The value is kept as a percent; GetWeightVectors divides it by 100 for the shader.
  weight = static_cast<float>(value);
  return true;
}

XVECTOR<uint32_t> GRPMESH_GetSourceIndices(GRPMESH* mesh)
{
  XVECTOR<uint32_t> list;
  if (!mesh) return list;
  XVECTOR<GRPFACE*>* faces = mesh->GetFaces();
  for (uint32_t f = 0; f < faces->GetSize(); f++)
  {
    GRPFACE* face = faces->GetUnchecked(f);
    // A null face still adds three zeros, so entry 3f + k stays the source of vertex 3f + k.
    for (int k = 0; k < 3; k++) list.Add(face ? face->vertexindices[k] : 0);
  }
  return list;
}

bool GRPSUBDEFORMER::ApplyMorph(GRPELEMENT* element, int slot)
{
  if (!shape || !element || !element->GetMesh()) return false;
  GRPMESH* mesh = element->GetMesh();
  // Only twelve slots exist in the vertex record: a further target writes
  // nothing.
  if (slot < 0 || slot >= GRPVERTEX_MAXMORPHS) return false;

  XVECTOR<uint32_t> sources = GRPMESH_GetSourceIndices(mesh);
  GRPVERTEX* vertices = mesh->GetVertexData();
  const uint32_t nvertex = mesh->GetNVertex();
  // Vertex j's control point is looked up in the shape. Example: if face 0 uses points 4, 7 and 2
  // and the shape lists 7 at position 3, vertex 1 gets positions[3] in this slot, while vertices 0
  // and 2 keep what the slot held.
  for (uint32_t j = 0; vertices && j < nvertex && j < sources.GetSize(); j++)
  {
    const int position = shape->vertexindices.Find(static_cast<int64_t>(sources.GetUnchecked(j)));
    if (position < 0) continue;
    const GRPVERTEX* target = shape->positions.Get(static_cast<uint32_t>(position));
    if (!target) continue;
    vertices[j].morph[slot][0] = target->position[0];
    vertices[j].morph[slot][1] = target->position[1];
    vertices[j].morph[slot][2] = target->position[2];
  }
  // The slot's channel is added to the mesh even when no vertex matched.
  mesh->AddChannel(static_cast<GRPVERTEX_CHANNEL>(GRPVERTEX_CHANNEL_MORPH + slot));
  return true;
}

// ---- GRPDEFORMER -------------------------------------------------------------------

GRPDEFORMER::GRPDEFORMER() : element(nullptr)
{
}

GRPDEFORMER::~GRPDEFORMER()
{
  subdeformers.DeleteElementContents();
  subdeformers.DeleteAll();
  element = nullptr;
}

namespace
{
// The program key of a deformed element: the textured variant when its
// node's material has texture layers.
GRPSHADERPROGRAM* ChooseProgram(GRPELEMENT* element, const char* textured, const char* plain)
{
  GRPMATERIAL* material = element->GetNode()->GetMaterial();
  const bool layers = material && material->GetLayers()->GetSize() > 0;
  return GRPRENDERSERVICES::Get()->GetProgramByKey(layers ? textured : plain);
}
}  // namespace

bool GRPDEFORMER::Apply()
{
  if (!element) return false;
  for (uint32_t i = 0; i < subdeformers.GetSize(); i++)
  {
    // Slot i follows the map's order, not the tags; a target that fails is skipped, and Apply
    // still returns true.
    if (GRPSUBDEFORMER* sub = subdeformers.GetElement(i)) sub->ApplyMorph(element, static_cast<int>(i));
  }
  // Without a node no program is chosen, because ChooseProgram reads the node's material.
  if (!element->GetNode()) return true;
  element->SetProgram(ChooseProgram(element, "MPH", "MPD"));
  return true;
}

void GRPDEFORMER::GetWeightVectors(float vectors[12])
{
  for (int c = 0; c < 12; c++) vectors[c] = 0.0f;
  for (uint32_t i = 0; i < subdeformers.GetSize() && i < 12; i++)
  {
    // Example: a weight of 50 sends 0.5; targets past the twelfth get no weight.
    if (GRPSUBDEFORMER* sub = subdeformers.GetElement(i)) vectors[i] = sub->GetWeight() / 100.0f;
  }
}

bool GRPDEFORMER::SetUniforms()
{
  float vectors[12];
  GetWeightVectors(vectors);
  GRPSHADERPROGRAM* program = element ? element->GetProgram() : nullptr;
  if (!program) return true;
  GRPRENDERSERVICES* services = GRPRENDERSERVICES::Get();
  const GRPSHADERLOCATION names[3] = {GRPSHADERLOCATION_CHANNELSMORPH, GRPSHADERLOCATION_CHANNELSMORPH2,
                                      GRPSHADERLOCATION_CHANNELSMORPH3};
  for (int c = 0; c < 3; c++)
  {
    const int location = services->GetLocation(program, names[c]);
    // Weights 0-3 go to the first vector, 4-7 to the second and 8-11 to the third; a vector the
    // program does not declare is skipped.
    if (location != -1) glUniform4fv(location, 1, vectors + 4 * c);
  }
  return true;
}
