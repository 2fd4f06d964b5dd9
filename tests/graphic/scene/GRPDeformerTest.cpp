/*
 * Checks that morph targets and skins write their per-vertex data into the mesh's vertex buffer.
 * It also checks that they choose a shader program by whether the node's material has a layer, and
 * that they hand weights and bone matrices on. MakeMesh builds faces whose corners record their
 * control point, then SetFaceBuffers expands them into one vertex per corner. MakeTarget builds a
 * shape that moves the listed control points. The fixture's FAKERENDERSERVICES supplies the
 * programs and textures, so each test deletes the textures it makes.
 */
#include <gtest/gtest.h>

#include "FakeRenderServices.h"
#include "graphic/scene/GRPDeformer.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPSkin.h"

namespace
{
// A mesh of one face per entry of sources: corners with the given source
// indices, one vertex per corner.
GRPMESH* MakeMesh(std::initializer_list<uint32_t> sources)
{
  GRPMESH* mesh = new GRPMESH();
  auto it = sources.begin();
  while (it != sources.end())
  {
    GRPFACE* face = new GRPFACE();
    // Each face takes up to three indices, so vertex k of the mesh comes from sources[k]. The
    // tests below rely on this, e.g. {0, 1, 2, 2, 1, 3} makes vertices 1 and 4 come from point 1.
    for (int k = 0; k < 3 && it != sources.end(); k++, ++it)
    {
      face->AddVertex(new GRPPOINT(static_cast<float>(*it), 0.0f, 0.0f, static_cast<int>(*it)));
      face->vertexindices[k] = *it;
    }
    mesh->GetFaces()->Add(face);
  }
  mesh->SetFaceBuffers();
  return mesh;
}

// A target that moves the control points to (x, y, z) + index.
GRPSUBDEFORMER* MakeTarget(std::initializer_list<int64_t> indices, float x, float y, float z)
{
  GRPSUBDEFORMERSHAPE* shape = new GRPSUBDEFORMERSHAPE();
  for (int64_t index : indices)
  {
    GRPVERTEX* position = new GRPVERTEX();
    // Offsetting x by the index tells the moved points apart: target k moving point 3 gives x =
    // 10k + 3.
    position->position[0] = x + static_cast<float>(index);
    position->position[1] = y;
    position->position[2] = z;
    shape->vertexindices.Add(index);
    shape->positions.Add(position);
  }
  GRPSUBDEFORMER* target = new GRPSUBDEFORMER();
  target->SetShape(shape);
  return target;
}
}  // namespace

class GRPDeformerTest : public ::testing::Test
{
 protected:
  FAKERENDERSERVICES services;
};

TEST_F(GRPDeformerTest, TargetsFillTheirMorphSlots)
{
  GRPNODE node;
  GRPELEMENT element;
  element.SetNode(&node);
  element.SetMesh(MakeMesh({0, 1, 2, 2, 1, 3}));
  GRPDEFORMER* deformer = new GRPDEFORMER();
  deformer->SetElement(&element);
  element.SetDeformer(deformer);
  // Thirteen targets: the last has no slot left.
  for (int k = 0; k < 13; k++)
  {
    // Target k fills morph slot k. Target 5 moves point 1 to x = 10 * 5 + 1 = 51, and target 11
    // moves point 3 to x = 110 + 3 = 113.
    deformer->GetSubDeformers()->Add(1000 + k, MakeTarget({1, 3}, 10.0f * k, 1.0f, 2.0f));
  }
  ASSERT_TRUE(deformer->Apply());
  const GRPVERTEX* v = element.GetMesh()->GetVertexData();
  // Vertex 1 and 4 come from control point 1, vertex 5 from 3; 0, 2 and 3
  // are not moved.
  EXPECT_FLOAT_EQ(51.0f, v[1].morph[5][0]);
  EXPECT_FLOAT_EQ(1.0f, v[4].morph[5][1]);
  EXPECT_FLOAT_EQ(113.0f, v[5].morph[11][0]);
  EXPECT_FLOAT_EQ(2.0f, v[5].morph[11][2]);
  EXPECT_FLOAT_EQ(0.0f, v[0].morph[0][0]);
  EXPECT_FLOAT_EQ(0.0f, v[3].morph[4][1]);
  // One channel per filled slot: twelve, because target 12 finds no free slot and its ApplyMorph
  // fails.
  EXPECT_EQ(12u, element.GetMesh()->GetChannels()->GetSize());
  EXPECT_EQ(12, element.GetMesh()->GetNChannels());
  EXPECT_FALSE(deformer->GetSubDeformers()->GetElement(12)->ApplyMorph(&element, 12));
  // With no textured material the deformer uses the "MPD" program; once the node's material has a
  // layer, it switches to "MPH".
  EXPECT_EQ(services.Program("MPD")->Get(), element.GetProgram());

  GRPMATERIAL material;
  FAKETEXTURE* texture = services.MakeTexture(u"t", u"");
  material.AddLayer(texture->Get());
  node.SetMaterial(&material);
  ASSERT_TRUE(deformer->Apply());
  EXPECT_EQ(services.Program("MPH")->Get(), element.GetProgram());
  // Layers are emptied before the fake texture is deleted, so no layer is left referring to a
  // deleted texture.
  material.GetLayers()->DeleteAll();
  services.DeleteTexture(texture->Get());

  // A deformer with no element, and a target with no shape, both report failure instead of
  // applying.
  GRPDEFORMER lonely;
  EXPECT_FALSE(lonely.Apply());
  GRPSUBDEFORMER noshape;
  EXPECT_FALSE(noshape.ApplyMorph(&element, 0));
}

TEST_F(GRPDeformerTest, WeightsReachTheShaderInHundredths)
{
  GRPDEFORMER deformer;
  const float weights[5] = {50.0f, 10.0f, 0.0f, 100.0f, 25.0f};
  for (int k = 0; k < 5; k++)
  {
    GRPSUBDEFORMER* target = new GRPSUBDEFORMER();
    EXPECT_TRUE(target->SetAnimatedValue(3, GRPSUBDEFORMER_CHANNEL_DEFORMPERCENT, weights[k], 0.0));
    deformer.GetSubDeformers()->Add(k, target);
  }
  float vectors[12];
  deformer.GetWeightVectors(vectors);
  // Weights arrive as percentages and reach the twelve-float array divided by 100, e.g. 25 becomes
  // 0.25; slots with no target stay 0.
  const float expected[12] = {0.5f, 0.1f, 0.0f, 1.0f, 0.25f, 0, 0, 0, 0, 0, 0, 0};
  for (int c = 0; c < 12; c++) EXPECT_FLOAT_EQ(expected[c], vectors[c]) << c;

  GRPSUBDEFORMER* first = deformer.GetSubDeformers()->GetElement(0);
  // Channel 18 is refused for type 19, and the weight set earlier (50) stays.
  EXPECT_FALSE(first->SetAnimatedValue(19, 18, 75.0, 0.0));
  EXPECT_FLOAT_EQ(50.0f, first->GetWeight());
  EXPECT_EQ(6, deformer.GetType());
}

class GRPSkinTest : public GRPDeformerTest
{
 protected:
  // A skin of n clusters on an element whose mesh names control points 0..5.
  GRPSKIN* MakeSkin(GRPELEMENT* element, int n)
  {
    // Two faces of three corners, so vertex k comes from control point k.
    element->SetMesh(MakeMesh({0, 1, 2, 3, 4, 5}));
    GRPSKIN* skin = new GRPSKIN();
    element->SetSkin(skin);
    for (int c = 0; c < n; c++) skin->GetClusters()->Add(new GRPSKINCLUSTER());
    return skin;
  }
};

TEST_F(GRPSkinTest, FirstFourClustersInListOrder)
{
  GRPNODE node;
  node.SetScale(3.0f);
  node.SetPosition(1.0f, 2.0f, 3.0f);
  GRPELEMENT element;
  element.SetNode(&node);
  GRPSKIN* skin = MakeSkin(&element, 5);
  EXPECT_EQ(&element, skin->GetElement());
  // Control point 2 is in every cluster; the fifth weighs most. Control
  // point 4 is in cluster 1 only; 5 in none.
  for (int c = 0; c < 5; c++)
  {
    // Cluster c gives point 2 a weight of 0.1 * (c + 1). Only the first four clusters, in list
    // order, fill the four bone slots, so the fifth cluster's 0.5 is dropped although it weighs
    // most.
    GRPSKINCLUSTER* cluster = skin->GetClusters()->Get(c);
    cluster->indices.Add(2);
    cluster->weights.Add(0.1 * (c + 1));
  }
  skin->GetClusters()->Get(1)->indices.Add(4);
  skin->GetClusters()->Get(1)->weights.Add(0.75);

  ASSERT_TRUE(skin->Apply());
  const GRPVERTEX* v = element.GetMesh()->GetVertexData();
  for (int b = 0; b < 4; b++)
  {
    EXPECT_FLOAT_EQ(static_cast<float>(b), v[2].boneindices[b]);
    EXPECT_FLOAT_EQ(0.1f * (b + 1), v[2].boneweights[b]);
  }
  // Point 4 is in cluster 1 only: bone index 1 with weight 0.75, and the remaining slots stay 0.
  EXPECT_FLOAT_EQ(1.0f, v[4].boneindices[0]);
  EXPECT_FLOAT_EQ(0.75f, v[4].boneweights[0]);
  EXPECT_FLOAT_EQ(0.0f, v[4].boneweights[1]);
  for (int b = 0; b < 4; b++)
  {
    EXPECT_FLOAT_EQ(0.0f, v[5].boneindices[b]);
    EXPECT_FLOAT_EQ(0.0f, v[5].boneweights[b]);
  }
  EXPECT_TRUE(element.GetMesh()->HasChannel(GRPVERTEX_CHANNEL_BONEINDICES));
  EXPECT_TRUE(element.GetMesh()->HasChannel(GRPVERTEX_CHANNEL_BONEWEIGHTS));
  EXPECT_EQ(services.Program("SKD")->Get(), element.GetProgram());
  // The node is reset for skinning; the root matrix is its placement.
  EXPECT_FLOAT_EQ(1.0f, node.GetScale()->x);
  EXPECT_FLOAT_EQ(1.0f, skin->GetRootMatrix()->m[0]);
  EXPECT_FLOAT_EQ(2.0f, skin->GetRootMatrix()->m[13]);
}

TEST_F(GRPSkinTest, StoredBoneDataStaysAndBonesFollowTheirLimbs)
{
  GRPNODE node;
  GRPELEMENT element;
  element.SetNode(&node);
  GRPSKIN* skin = MakeSkin(&element, 2);
  GRPVERTEX* v = element.GetMesh()->GetVertexData();
  // Bone data already in the vertices and marked by the bone-index channel are kept: Apply does
  // not replace them with cluster 0's weight of 1.0.
  v[0].boneindices[0] = 1.0f;
  v[0].boneweights[0] = 0.5f;
  element.GetMesh()->AddChannel(GRPVERTEX_CHANNEL_BONEINDICES);
  skin->GetClusters()->Get(0)->indices.Add(0);
  skin->GetClusters()->Get(0)->weights.Add(1.0);

  GRPMATERIAL material;
  FAKETEXTURE* texture = services.MakeTexture(u"skin", u"");
  material.AddLayer(texture->Get());
  node.SetMaterial(&material);
  ASSERT_TRUE(skin->Apply());
  EXPECT_FLOAT_EQ(1.0f, v[0].boneindices[0]);
  EXPECT_FLOAT_EQ(0.5f, v[0].boneweights[0]);
  // With a textured material the skin uses "SKN" instead of "SKD".
  EXPECT_EQ(services.Program("SKN")->Get(), element.GetProgram());

  GRPSKINLIMB limb;
  EXPECT_EQ(24, limb.GetType());
  limb.SetPosition(4.0f, 5.0f, 6.0f);
  limb.UpdateLocalMatrix();
  skin->GetClusters()->Get(1)->limbs.Add(&limb);
  // Bone matrices are 16 floats each. Cluster 0's link translation 7 lands at element 12 of the
  // pose array. Cluster 1 follows its limb at (4, 5, 6), whose x and z land at elements 16 + 12
  // and 16 + 14.
  skin->GetClusters()->Get(0)->transformlink.BuildTranslation(7.0f, 0.0f, 0.0f);
  ASSERT_TRUE(skin->UpdateBoneMatrices());
  EXPECT_FLOAT_EQ(7.0f, skin->GetBonePoseMatrices()[12]);
  EXPECT_FLOAT_EQ(4.0f, skin->GetBoneMatrices()[16 + 12]);
  EXPECT_FLOAT_EQ(6.0f, skin->GetBoneMatrices()[16 + 14]);
  // No pose: nothing is sent and nothing fails.
  EXPECT_TRUE(skin->SetUniforms());

  material.GetLayers()->DeleteAll();
  services.DeleteTexture(texture->Get());
}
