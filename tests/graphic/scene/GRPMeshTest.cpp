/*
 * Tests for mesh, face and vertex types that flatten triangle faces into an interleaved vertex
 * array and a 16-bit index array. MakeFace builds a heap face with three corners tagged by source
 * index, with texture points and optional normals. Faces added to a mesh are turned into buffers
 * by SetFaceBuffers, SetFaces, BuildFromArrays or LoadModel. The tests check the vertex record's
 * byte layout, one vertex per corner, failed builds that keep the earlier arrays, normal
 * averaging, and rebuilds that clear the buffers-ready flag.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "TraceRecorder.h"
#include "graphic/scene/GRPMesh.h"

namespace
{
// A face with corners (base + k, 0, 0), source indices s0..s2, optional
// normals (0, 0, 1).
GRPFACE* MakeFace(float base, uint32_t s0, uint32_t s1, uint32_t s2, bool withnormals = true)
{
  GRPFACE* face = new GRPFACE();
  const uint32_t sources[3] = {s0, s1, s2};
  for (int k = 0; k < 3; k++)
  {
    // The fourth argument becomes the corner's tag, which is later checked against the source
    // index.
    face->AddVertex(new GRPPOINT(base + static_cast<float>(k), 0.0f, 0.0f, static_cast<int>(sources[k])));
    if (withnormals) face->normals[k] = new GRPPOINT(0.0f, 0.0f, 1.0f);
    // U runs 0, 0.5 and 1 across the corners, so later checks can tell which corner fed a vertex.
    face->texturecoordinates[k] = new GRPPOINT(0.5f * static_cast<float>(k), 0.25f, 0.0f);
    face->vertexindices[k] = sources[k];
  }
  return face;
}
}  // namespace

TEST(GRPMeshTest, VertexRecordHasTheGpuLayout)
{
  // The attribute pointers of the draw are these offsets with stride 232.
  EXPECT_EQ(232u, GRPVERTEX_SIZE);
  // Position, normal, binormal and tangent sit 12 bytes apart (three floats each); the texture
  // coordinate takes 8 bytes, bone indices and weights take 16 each, and morph follows.
  const size_t offsets[] = {offsetof(GRPVERTEX, position),   offsetof(GRPVERTEX, normal),
                            offsetof(GRPVERTEX, binormal),   offsetof(GRPVERTEX, tangent),
                            offsetof(GRPVERTEX, texturecoordinate), offsetof(GRPVERTEX, boneindices),
                            offsetof(GRPVERTEX, boneweights), offsetof(GRPVERTEX, morph)};
  const size_t expected[] = {0, 12, 24, 36, 48, 56, 72, 88};
  for (int c = 0; c < 8; c++) EXPECT_EQ(expected[c], offsets[c]) << c;
  GRPVERTEX v{};
  // morph[11] starts at 88 + 12 x 11 = 220, so twelve 12-byte morph entries end at 232, the full
  // record size.
  EXPECT_EQ(88u + 12u * 11u, static_cast<size_t>(reinterpret_cast<char*>(&v.morph[11][0]) - reinterpret_cast<char*>(&v)));
}

TEST(GRPMeshTest, FaceBuffersGiveOneVertexPerCorner)
{
  GRPMESH mesh;
  mesh.GetFaces()->Add(MakeFace(0.0f, 0, 1, 2));
  mesh.GetFaces()->Add(MakeFace(10.0f, 2, 1, 3, false));
  // No corner is shared: 2 faces expand to 6 vertices with indices 0 to 5.
  ASSERT_TRUE(mesh.SetFaceBuffers());
  ASSERT_EQ(6u, mesh.GetNVertex());
  ASSERT_EQ(6u, mesh.GetNIndex());
  EXPECT_EQ(2u, mesh.GetNFaces());
  EXPECT_EQ(6, mesh.GetIndexCounter());
  for (uint16_t i = 0; i < 6; i++) EXPECT_EQ(i, mesh.GetIndexData()[i]);
  const GRPVERTEX* v = mesh.GetVertexData();
  // v[5] is the third corner of the second face: 10 + 2 = 12.
  EXPECT_FLOAT_EQ(12.0f, v[5].position[0]);
  EXPECT_FLOAT_EQ(1.0f, v[1].normal[2]);
  // The second face has no normal points: its normals stay 0.
  EXPECT_FLOAT_EQ(0.0f, v[3].normal[2]);
  // v[4] is that face's second corner, with U 0.5; bone weights stay 0.
  EXPECT_FLOAT_EQ(0.5f, v[4].texturecoordinate[0]);
  EXPECT_FLOAT_EQ(0.0f, v[4].boneweights[0]);
  // Building the arrays leaves the buffers-ready flag false.
  EXPECT_FALSE(mesh.AreBuffersReady());

  // Seven indices still count as two faces.
  mesh.SetNIndex(7);
  EXPECT_EQ(2u, mesh.GetNFaces());
}

TEST(GRPMeshTest, FaceBufferFailuresKeepTheOldArrays)
{
  TRACERECORDER trace;
  GRPMESH mesh;
  // With no faces the build fails.
  EXPECT_FALSE(mesh.SetFaceBuffers());
  mesh.GetFaces()->Add(MakeFace(0.0f, 0, 1, 2));
  ASSERT_TRUE(mesh.SetFaceBuffers());
  GRPVERTEX* kept = mesh.GetVertexData();

  // 21846 faces need index 65537: more than 16-bit indices can number.
  mesh.GetFaces()->SetGrowStep(4096);
  // Together with the face already present this gives 1 + GRPMESH_MAXFACES faces; the grow step of
  // 4096 keeps reallocations few.
  for (uint32_t f = 1; f <= GRPMESH_MAXFACES; f++) mesh.GetFaces()->Add(new GRPFACE());
  EXPECT_FALSE(mesh.SetFaceBuffers());
  // The failed build keeps the earlier array pointer and its 3-vertex count.
  EXPECT_EQ(kept, mesh.GetVertexData());
  EXPECT_EQ(3u, mesh.GetNVertex());
  EXPECT_TRUE(trace.Has(u"faces do not fit 16-bit indices"));

  // One face fewer fits: 65535 vertices, the last index 65534.
  GRPFACE* last = mesh.GetFaces()->GetLast();
  // DeleteIndex only drops the pointer, so the face is deleted separately; 21845 faces x 3 = 65535
  // vertices.
  mesh.GetFaces()->DeleteIndex(mesh.GetFaces()->GetSize() - 1);
  delete last;
  ASSERT_TRUE(mesh.SetFaceBuffers());
  EXPECT_EQ(65534u, mesh.GetIndexData()[mesh.GetNIndex() - 1]);
}

TEST(GRPMeshTest, SetFacesCopiesInReverseOrder)
{
  XVECTOR<GRPFACE*> list;
  list.Add(MakeFace(0.0f, 0, 1, 2));
  list.Add(MakeFace(10.0f, 3, 4, 5));
  list.Add(MakeFace(20.0f, 6, 7, 8));
  GRPMESH mesh;
  ASSERT_TRUE(mesh.SetFaces(&list));
  ASSERT_EQ(3u, mesh.GetFaces()->GetSize());
  // SetFaces copies the faces in reverse, so mesh face 0 is a new object built from the list's
  // last face, with source indices 6 to 8 and x starting at 20.
  EXPECT_NE(list.Get(2), mesh.GetFace(0));
  EXPECT_EQ(6u, mesh.GetFace(0)->vertexindices[0]);
  EXPECT_EQ(6, mesh.GetFace(0)->vertices[0]->tag);
  EXPECT_FLOAT_EQ(20.0f, mesh.GetVertexData()[0].position[0]);
  // Binormals are not carried into the copy, and index 7 is out of range.
  EXPECT_EQ(nullptr, mesh.GetFace(0)->binormals[0]);
  EXPECT_EQ(nullptr, mesh.GetFace(7));
  // The mesh works on copies, so the test frees the originals itself.
  list.DeleteContents();
}

TEST(GRPMeshTest, FaceTakesThreeCornersOnly)
{
  GRPFACE face;
  for (int k = 0; k < 3; k++) EXPECT_TRUE(face.AddVertex(new GRPPOINT()));
  GRPPOINT extra;
  // A fourth corner is refused, so the face never holds the stack point.
  EXPECT_FALSE(face.AddVertex(&extra));
  EXPECT_EQ(3u, face.nvertices);
}

TEST(GRPMeshTest, BuildFromArraysAndAverageNormals)
{
  XVECTOR<float> positions;
  XVECTOR<float> normals;
  XVECTOR<int> indices;
  for (float value : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 1.f, 1.f, 0.f}) positions.Add(value);
  for (float value : {0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 0.f, 0.f, 1.f}) normals.Add(value);
  for (int value : {0, 1, 2, 1, 3, 2}) indices.Add(value);

  GRPMESH mesh;
  // Null positions are rejected.
  EXPECT_FALSE(mesh.BuildFromArrays(nullptr, &indices, &normals));
  // One vertex is made per index, so vertex 4 comes from index 3, position (1, 1, 0).
  ASSERT_TRUE(mesh.BuildFromArrays(&positions, &indices, &normals));
  ASSERT_EQ(6u, mesh.GetNVertex());
  EXPECT_FLOAT_EQ(1.0f, mesh.GetVertexData()[4].position[0]);
  EXPECT_FLOAT_EQ(1.0f, mesh.GetVertexData()[4].position[1]);
  EXPECT_EQ(3u, mesh.GetFace(1)->vertexindices[1]);

  // Vertex 1 is named by both faces, vertex 5 by none.
  mesh.GetFace(0)->normal = GRPVECTOR(2.0f, 0.0f, 0.0f);
  mesh.GetFace(1)->normal = GRPVECTOR(4.0f, 0.0f, 0.0f);
  mesh.GetVertexData()[5].normal[0] = 9.0f;
  // The expected values fit summing the vertex's stored normal with the normals of the faces
  // naming it and dividing by their count: x = (0 + 2 + 4) / 2 = 3 and z = (1 + 0 + 0) / 2 = 0.5
  // for vertex 1, and (0 + 2) / 1 = 2 for vertex 0.
  mesh.AverageFaceNormals();
  EXPECT_FLOAT_EQ(3.0f, mesh.GetVertexData()[1].normal[0]);
  EXPECT_FLOAT_EQ(1.0f / 2.0f + 0.0f, mesh.GetVertexData()[1].normal[2]);
  EXPECT_FLOAT_EQ(2.0f, mesh.GetVertexData()[0].normal[0]);
  EXPECT_FLOAT_EQ(9.0f, mesh.GetVertexData()[5].normal[0]);
}

TEST(GRPMeshTest, LoadModelAndTextureCoordinates)
{
  const float positions[] = {1, 2, 3, 4, 5, 6};
  const float normals[] = {0, 0, 1, 0, 1, 0};
  const float uvs[] = {0.25f, 0.5f, 0.75f, 1.0f};
  GRPMESH mesh;
  // The flag is set first so the test can show that LoadModel clears it.
  mesh.SetBuffersReady(true);
  ASSERT_TRUE(mesh.LoadModel(2, positions, normals, uvs));
  EXPECT_FALSE(mesh.AreBuffersReady());
  EXPECT_FLOAT_EQ(6.0f, mesh.GetVertexData()[1].position[2]);
  EXPECT_FLOAT_EQ(1.0f, mesh.GetVertexData()[1].texturecoordinate[1]);
  // LoadModel gives sequential indices.
  EXPECT_EQ(1u, mesh.GetIndexData()[1]);

  TRACERECORDER trace;
  // A count above GRPMESH_MAXVERTICES fails and leaves the earlier 2 vertices in place.
  EXPECT_FALSE(mesh.LoadModel(GRPMESH_MAXVERTICES + 1, nullptr, nullptr, nullptr));
  EXPECT_EQ(2u, mesh.GetNVertex());

  // Texture points go to the vertex each face's source index names.
  GRPMESH faces;
  // Source indices 2, 0 and 1 send corner 0's U of 0 to vertex 2, corner 1's 0.5 to vertex 0 and
  // corner 2's 1 to vertex 1.
  faces.GetFaces()->Add(MakeFace(0.0f, 2, 0, 1));
  faces.SetBuffersReady(true);
  ASSERT_TRUE(faces.UpdateTextureCoordinates());
  EXPECT_FALSE(faces.AreBuffersReady());
  EXPECT_FLOAT_EQ(0.0f, faces.GetVertexData()[2].texturecoordinate[0]);
  EXPECT_FLOAT_EQ(0.5f, faces.GetVertexData()[0].texturecoordinate[0]);
  EXPECT_FLOAT_EQ(1.0f, faces.GetVertexData()[1].texturecoordinate[0]);
}

TEST(GRPMeshTest, FreeDataLeavesNoCountsBehind)
{
  GRPMESH mesh;
  mesh.GetFaces()->Add(MakeFace(0.0f, 0, 1, 2));
  mesh.AddChannel(GRPVERTEX_CHANNEL_POSITION);
  ASSERT_TRUE(mesh.SetFaceBuffers());
  // Buffer names 0: no GL call is needed to free the mesh.
  mesh.FreeData();
  // FreeData clears the vertex array, both counts, the channels and the faces.
  EXPECT_EQ(nullptr, mesh.GetVertexData());
  EXPECT_EQ(0u, mesh.GetNVertex());
  EXPECT_EQ(0u, mesh.GetNIndex());
  EXPECT_EQ(0u, mesh.GetChannels()->GetSize());
  EXPECT_EQ(0u, mesh.GetFaces()->GetSize());
}
