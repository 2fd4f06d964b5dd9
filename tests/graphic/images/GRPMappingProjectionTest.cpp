/*
 * Tests the texture-coordinate projections (cubic, cylinder, planar) on small hand-built meshes,
 * and that shape conversion through the shared object builder can run from two threads.
 * `ElementOf` builds an element from position and normal pairs via `LoadModel`. The cylinder test
 * builds its mesh from a face list instead, and the planar projection then rebuilds the vertex
 * records from those faces.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <thread>

#include "ShapeTestTools.h"
#include "graphic/images/GRPMappingProjection.h"

namespace
{
// An element of its own mesh with the given positions and normals.
GRPELEMENT* ElementOf(const std::vector<std::array<float, 6>>& vertices)
{
  // Each six-float entry is split into two flat arrays of three floats per vertex, the layout
  // handed to `LoadModel`.
  std::vector<float> positions, normals;
  for (const auto& v : vertices)
  {
    positions.insert(positions.end(), {v[0], v[1], v[2]});
    normals.insert(normals.end(), {v[3], v[4], v[5]});
  }
  GRPELEMENT* element = new GRPELEMENT();
  element->SetMesh(new GRPMESH());
  element->GetMesh()->LoadModel(static_cast<uint32_t>(vertices.size()), positions.data(), normals.data(), nullptr);
  return element;
}
}  // namespace

TEST(GRPMappingProjectionTest, CubicTakesTheAxesAcrossTheNormal)
{
  std::unique_ptr<GRPELEMENT> element(ElementOf({
      {0.5f, -0.5f, 0.5f, 0, 0, 1},           // +Z side: u from x, v from y
      {0.5f, 0.5f, -0.5f, 1, 0, 0},           // +X side: u from z, v from y
      {-0.5f, -0.5f, 0.5f, 0, -1, 0},         // -Y side: u from x, v from z
      {0, 0, 0, 0.7071f, 0.7071f, 0},         // two equal components
      {-0.5f, 0.5f, -0.5f, 0, 0, 0},          // no normal
  }));
  GRPMAPPINGPROJECTIONCUBIC cubic;
  EXPECT_TRUE(cubic.Project(element.get()));
  // The element spans -0.5 to 0.5 on each axis, so 0.5 maps to 1 and -0.5 to 0. The vertex with
  // two equal components and the one without a normal both get (0,0), although the origin lies
  // mid-extent.
  const float expected[5][2] = {{1, 0}, {0, 1}, {0, 1}, {0, 0}, {0, 0}};
  for (int i = 0; i < 5; i++)
  {
    const GRPVERTEX& v = element->GetMesh()->GetVertexData()[i];
    EXPECT_FLOAT_EQ(expected[i][0], v.texturecoordinate[0]) << i;
    EXPECT_FLOAT_EQ(expected[i][1], v.texturecoordinate[1]) << i;
  }

  // A flat element seen along an axis without extent gives 0, not NaN.
  std::unique_ptr<GRPELEMENT> flat(ElementOf({{0, 0, 0, 1, 0, 0}, {0, 1, 0, 1, 0, 0}}));
  // Seen along x, u comes from z, which has no extent here and gives 0; v comes from y running 0
  // to 1, so the second vertex gets 1.
  EXPECT_TRUE(cubic.Project(flat.get()));
  EXPECT_FLOAT_EQ(0.0f, flat->GetMesh()->GetVertexData()[1].texturecoordinate[0]);
  EXPECT_FLOAT_EQ(1.0f, flat->GetMesh()->GetVertexData()[1].texturecoordinate[1]);

  GRPMAPPINGPROJECTION base;
  // The base class projects nothing and reports false.
  EXPECT_FALSE(base.Project(element.get()));
}

TEST(GRPMappingProjectionTest, CylinderWrapsRoundTheVerticalAxis)
{
  GRPFACE face;
  face.AddVertex(new GRPPOINT(1, 0.5f, 0));
  face.AddVertex(new GRPPOINT(0, 0, 1));
  face.AddVertex(new GRPPOINT(0, 1, 1));
  XVECTOR<GRPFACE*> faces;
  faces.Add(&face);
  GRPELEMENT element;
  element.SetMesh(new GRPMESH());
  element.GetMesh()->SetFaces(&faces);

  GRPMAPPINGPROJECTIONCYLINDER cylinder;
  // Here v follows y directly (0.5 and 1 below), while u comes from the angle round the vertical
  // axis.
  EXPECT_TRUE(cylinder.Project(&element));
  GRPFACE* projected = element.GetMesh()->GetFaces()->Get(0);
  EXPECT_FLOAT_EQ(1.0f, projected->texturecoordinates[0]->x);
  EXPECT_FLOAT_EQ(0.5f, projected->texturecoordinates[0]->y);
  EXPECT_FLOAT_EQ(0.75f, projected->texturecoordinates[1]->x);
  EXPECT_FLOAT_EQ(1.0f, projected->texturecoordinates[2]->y);
  EXPECT_FLOAT_EQ(270.0f, GRPMAPPINGPROJECTIONCYLINDER::GetAngle(GRPPOINT(0, 0, 0), GRPPOINT(0, -1, 0)));

  // The planar projection rebuilds the vertex records from the faces.
  GRPMAPPINGPROJECTIONPLANAR planar;
  EXPECT_TRUE(planar.Project(&element));
  // The three face corners become three vertex records.
  EXPECT_EQ(3u, element.GetMesh()->GetNVertexData());
  EXPECT_FLOAT_EQ(1.0f, element.GetMesh()->GetVertexData()[0].texturecoordinate[0]);
}

using GRPObjectBuilderLockTest = BUILDERTEST;

TEST_F(GRPObjectBuilderLockTest, ConversionsFromTwoThreadsRunOneAtATime)
{
  std::unique_ptr<GRPSHAPE> shape(MakeShape({{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}},
                                             {{4, 4}, {6, 4}, {6, 6}, {4, 6}, {4, 4}}}));
  std::unique_ptr<GRPSHAPE> joined(builder->ApplySeams(shape.get()));
  // Each thread owns its ear algorithm but shares the builder and the seamed shape, counting
  // triangles over twenty conversions.
  auto work = [&](int* faces) {
    GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR ear(builder);
    for (int c = 0; c < 20; c++)
    {
      std::unique_ptr<GRPELEMENT> element(builder->CreateElementFromShape(joined.get(), &ear));
      *faces += static_cast<int>(element->GetMesh()->GetNVertexData() / 3);
    }
  };
  int first = 0, second = 0;
  std::thread a(work, &first);
  std::thread b(work, &second);
  a.join();
  b.join();
  EXPECT_EQ(first, second);
  // The seamed square with a square hole gives 8 triangles per conversion, so each thread must
  // total 20 × 8 = 160.
  EXPECT_EQ(20 * 8, first);
}
