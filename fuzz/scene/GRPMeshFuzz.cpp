// Builds meshes the way the scene readers do from arbitrary positions,
// indices, morph shapes and skin clusters (as a scene file would give them),
// then applies the deformers and merges the element with itself.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "graphic/scene/GRPDeformer.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPSkin.h"

namespace
{
// Cursor over the fuzz input; once it runs out, every read gives zero, so short inputs produce
// zero counts and zero values instead of reads past size.
struct READER
{
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  int16_t Short()
  {
    if (at + 2 > size) return 0;
    // Little-endian and signed: bytes 0x00 0x80 give -32768.
    const int16_t value = static_cast<int16_t>(data[at] | (data[at + 1] << 8));
    at += 2;
    return value;
  }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > 4096) return 0;
  READER in{data, size};

  XVECTOR<float> positions;
  XVECTOR<float> normals;
  XVECTOR<int> indices;
  // At most 31 points, three floats each; dividing by 64 maps a short to about -512..512.
  const int npoints = in.Byte() % 32;
  for (int c = 0; c < 3 * npoints; c++)
  {
    positions.Add(static_cast<float>(in.Short()) / 64.0f);
    normals.Add(static_cast<float>(in.Short()) / 64.0f);
  }
  // Up to 255 raw short indices, not bounded by npoints, so negative or out-of-range indices reach
  // the mesh builder.
  const int nindices = in.Byte();
  for (int c = 0; c < nindices; c++) indices.Add(in.Short());

  GRPNODE node;
  GRPELEMENT element;
  element.SetNode(&node);
  GRPMESH* mesh = new GRPMESH();
  element.SetMesh(mesh);
  mesh->BuildFromArrays(&positions, &indices, &normals);
  mesh->UpdateTextureCoordinates();
  mesh->AverageFaceNormals();

  GRPDEFORMER* deformer = new GRPDEFORMER();
  deformer->SetElement(&element);
  element.SetDeformer(deformer);
  const int ntargets = in.Byte() % 16;
  for (int t = 0; t < ntargets; t++)
  {
    GRPSUBDEFORMERSHAPE* shape = new GRPSUBDEFORMERSHAPE();
    const int count = in.Byte() % 8;
    for (int c = 0; c < count; c++)
    {
      shape->vertexindices.Add(in.Short());
      GRPVERTEX* target = new GRPVERTEX();
      target->position[0] = static_cast<float>(in.Short());
      shape->positions.Add(target);
    }
    GRPSUBDEFORMER* sub = new GRPSUBDEFORMER();
    sub->SetShape(shape);
    // A sub-deformer the map does not take is deleted here, so it is not lost.
    if (!deformer->GetSubDeformers()->Add(static_cast<uint64_t>(t), sub)) delete sub;
  }
  deformer->Apply();

  GRPSKIN* skin = new GRPSKIN();
  element.SetSkin(skin);
  const int nclusters = in.Byte() % 8;
  for (int c = 0; c < nclusters; c++)
  {
    GRPSKINCLUSTER* cluster = new GRPSKINCLUSTER();
    const int count = in.Byte() % 8;
    for (int i = 0; i < count; i++)
    {
      cluster->indices.Add(static_cast<unsigned int>(in.Short()));
      // Some clusters list fewer weights than indices.
      if (in.Byte() & 1) cluster->weights.Add(in.Short() / 100.0);
    }
    skin->GetClusters()->Add(cluster);
  }
  skin->Apply();
  skin->UpdateBoneMatrices();

  // The second element shares the first one's mesh, so the merge combines the element with its own
  // geometry.
  GRPELEMENT other;
  other.ReferenceMesh(&element);
  element.Merge(&other);
  element.UpdateBoundingBox();
  return 0;
}
