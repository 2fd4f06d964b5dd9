/*
 * Implements a skin deformer: Apply gives each vertex of the element's mesh up to four bone
 * indices and weights from the clusters when the mesh lacks them, sizes the bone matrix arrays,
 * picks the skinning program and records the node's world matrix as the root matrix. SetUniforms
 * then refreshes the arrays through UpdateBoneMatrices and sends root, pose and bone matrices. The
 * arrays exist only after Apply. The skin owns its clusters, poses and both arrays.
 */
#include "GRPSkin.h"

#include <GL/glew.h>

#include <cstring>
#include <new>

#include "GRPElement.h"
#include "GRPMaterial.h"
#include "GRPRenderServices.h"

GRPSKIN::GRPSKIN() : rootmatrix(1), bonematrices(nullptr), boneposematrices(nullptr), narrayclusters(0)
{
  type = 13;
}

GRPSKIN::~GRPSKIN()
{
  FreeArrays();
  clusters.DeleteContents();
  clusters.DeleteAll();
  poses.DeleteContents();
  poses.DeleteAll();
}

void GRPSKIN::FreeArrays()
{
  delete[] bonematrices;
  delete[] boneposematrices;
  bonematrices = nullptr;
  boneposematrices = nullptr;
  // Reset so the count sent by SetUniforms never exceeds the arrays.
  narrayclusters = 0;
}

bool GRPSKIN::Apply()
{
  if (!element) return false;
  GRPMESH* mesh = element->GetMesh();
  const uint32_t n = mesh ? mesh->GetNVertex() : 0;
  // Counts as applied but leaves the arrays as they are; on a first call they stay null and
  // SetUniforms sends no matrices.
  if (n == 0) return true;

  // A second Apply replaces the arrays: the cluster count may have changed.
  FreeArrays();
  const uint32_t nclusters = clusters.GetSize();
  // One 4x4 matrix per cluster, at least one: 3 clusters give 48 floats per array. The ()
  // zero-fills them, while narrayclusters keeps the true count (0 for no clusters).
  const size_t floats = 16 * static_cast<size_t>(nclusters ? nclusters : 1);
  bonematrices = new (std::nothrow) float[floats]();
  boneposematrices = new (std::nothrow) float[floats]();
  if (!bonematrices || !boneposematrices)
  {
    FreeArrays();
    return false;
  }
  narrayclusters = nclusters;

  GRPVERTEX* vertices = mesh->GetVertexData();
  // Filled only once: a mesh that already has the bone index channel keeps its values on a later
  // Apply.
  if (!mesh->HasChannel(GRPVERTEX_CHANNEL_BONEINDICES) && vertices)
  {
    XVECTOR<uint32_t> sources = GRPMESH_GetSourceIndices(mesh);
    for (uint32_t j = 0; j < n; j++)
    {
      float bones[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      float weights[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      int found = 0;
      // Vertices past the end of sources keep all-zero bones and weights.
      if (j < sources.GetSize())
      {
        const unsigned int source = sources.GetUnchecked(j);
        // Clusters in list order; influences past the fourth are dropped.
        for (uint32_t c = 0; c < nclusters && found < 4; c++)
        {
          GRPSKINCLUSTER* cluster = clusters.GetUnchecked(c);
          if (!cluster) continue;
          const int position = cluster->indices.Find(source);
          if (position < 0) continue;
          // The bone index is the cluster's place in the list, which is also its slot in the
          // matrix arrays. A vertex in clusters 0 and 2 with weights 0.7 and 0.3 gets bones
          // {0,2,0,0} and weights {0.7,0.3,0,0}.
          bones[found] = static_cast<float>(c);
          weights[found] = static_cast<float>(cluster->weights.Get(static_cast<uint32_t>(position)));
          found++;
        }
      }
      std::memcpy(vertices[j].boneindices, bones, sizeof(bones));
      std::memcpy(vertices[j].boneweights, weights, sizeof(weights));
    }
    mesh->AddChannel(GRPVERTEX_CHANNEL_BONEINDICES);
    mesh->AddChannel(GRPVERTEX_CHANNEL_BONEWEIGHTS);
  }

  GRPNODE* node = element->GetNode();
  if (node)
  {
    GRPMATERIAL* material = node->GetMaterial();
    const bool layers = material && material->GetLayers()->GetSize() > 0;
    element->SetProgram(GRPRENDERSERVICES::Get()->GetProgramByKey(layers ? "SKN" : "SKD"));

    // Scale reset and matrices rebuilt first, so the root matrix holds none of this node's own
    // scale.
    node->SetScale(1.0f, 1.0f, 1.0f);
    node->SetGeometricScalingPresent(false);
    node->UpdateLocalMatrix();
    node->UpdateWorldMatrix();
    rootmatrix = *node->GetWorldMatrix();
  }
  return true;
}

bool GRPSKIN::UpdateBoneMatrices()
{
  if (!bonematrices || !boneposematrices) return false;
  // The smaller count: clusters added after Apply have no slot, so writes stay inside the arrays.
  const uint32_t nclusters = clusters.GetSize() < narrayclusters ? clusters.GetSize() : narrayclusters;
  for (uint32_t i = 0; i < nclusters; i++)
  {
    GRPSKINCLUSTER* cluster = clusters.GetUnchecked(i);
    if (!cluster) continue;
    std::memcpy(boneposematrices + 16 * i, cluster->transformlink.m, 16 * sizeof(float));
    // A cluster without a limb keeps its previous bone matrix, zero after allocation.
    if (GRPSKINLIMB* limb = cluster->limbs.Get(0))
    {
      std::memcpy(bonematrices + 16 * i, limb->GetWorldMatrix()->m, 16 * sizeof(float));
    }
  }
  return true;
}

bool GRPSKIN::SetUniforms()
{
  // Always true; a skin with no poses, arrays or program sends nothing.
  if (poses.IsEmpty()) return true;
  if (!UpdateBoneMatrices()) return true;
  GRPSHADERPROGRAM* program = element ? element->GetProgram() : nullptr;
  if (!program) return true;

  GRPRENDERSERVICES* services = GRPRENDERSERVICES::Get();
  const GLsizei count = static_cast<GLsizei>(narrayclusters);
  const int root = services->GetLocation(program, GRPSHADERLOCATION_BONEROOTMATRIX);
  // glUniformMatrix4fv writes to the program in use, so the element's program must be current
  // here.
  if (root != -1) glUniformMatrix4fv(root, 1, GL_FALSE, rootmatrix.m);
  const int pose = services->GetLocation(program, GRPSHADERLOCATION_BONEPOSEMATRICES);
  // With no clusters the count is 0 and neither array is sent, though one matrix was allocated.
  if (pose != -1 && count) glUniformMatrix4fv(pose, count, GL_FALSE, boneposematrices);
  const int bones = services->GetLocation(program, GRPSHADERLOCATION_BONEMATRICES);
  if (bones != -1 && count) glUniformMatrix4fv(bones, count, GL_FALSE, bonematrices);
  return true;
}
