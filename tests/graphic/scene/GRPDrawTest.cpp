// Elements drawn with OpenGL into a frame buffer and read back: merged
// objects, hidden elements and nodes, instances after their owner, and
// skinned and morphed vertices placed as the CPU computes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "GLFixture.h"
#include "SceneGLServices.h"
#include "graphic/scene/GRPDeformer.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"
#include "graphic/scene/GRPSkin.h"

namespace
{
// The flat program passes positions straight through the combined matrix. With the identity view
// and projection that Draw passes, only the element's node moves its mesh, which is what the
// expected boxes in these tests assume.
const char* kFlatVertex =
    "attribute vec3 a_position;\n"
    "uniform mat4 modelviewprojectionMat;\n"
    "void main() { gl_Position = modelviewprojectionMat * vec4(a_position, 1.0); }\n";
// The diffuse colour of the material block.
const char* kFlatFragment =
    "uniform mat4 materialDataMat;\n"
    "void main() { gl_FragColor = vec4(materialDataMat[0].rgb, 1.0); }\n";
// p' = sum of w_i x bone_i x pose_i x root x p.
const char* kSkinVertex =
    "attribute vec3 a_position;\n"
    "attribute vec4 a_boneIndices;\n"
    "attribute vec4 a_boneWeights;\n"
    "uniform mat4 boneMatrices[2];\n"
    "uniform mat4 bonePoseMatrices[2];\n"
    "uniform mat4 boneRootMatrix;\n"
    "uniform mat4 modelviewprojectionMat;\n"
    "vec4 Bone(float index, vec4 p) {\n"
    "  int b = int(index + 0.5);\n"
    "  return boneMatrices[b] * (bonePoseMatrices[b] * p);\n"
    "}\n"
    "void main() {\n"
    "  vec4 p = boneRootMatrix * vec4(a_position, 1.0);\n"
    "  vec4 s = a_boneWeights.x * Bone(a_boneIndices.x, p) + a_boneWeights.y * Bone(a_boneIndices.y, p)\n"
    "         + a_boneWeights.z * Bone(a_boneIndices.z, p) + a_boneWeights.w * Bone(a_boneIndices.w, p);\n"
    "  gl_Position = modelviewprojectionMat * s;\n"
    "}\n";
// p' = p + sum of w_k x offset_k: a target's slot holds the offset it
// gives its control points (zero for the points it leaves alone).
const char* kMorphVertex =
    "attribute vec3 a_position;\n"
    "attribute vec3 a_positionMorph1;\n"
    "attribute vec3 a_positionMorph2;\n"
    "uniform vec4 channelsMorph;\n"
    "uniform mat4 modelviewprojectionMat;\n"
    "void main() {\n"
    "  vec3 p = a_position + channelsMorph.x * a_positionMorph1 + channelsMorph.y * a_positionMorph2;\n"
    "  gl_Position = modelviewprojectionMat * vec4(p, 1.0);\n"
    "}\n";

// A rectangle x0..x1, y0..y1 (clip space) as two triangles over the control
// points 0 (x0, y0), 1 (x1, y0), 2 (x1, y1), 3 (x0, y1).
GRPMESH* MakeRectangle(float x0, float y0, float x1, float y1)
{
  // Corners go counter-clockwise from the bottom left, and both triangles keep that winding.
  const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  const uint32_t triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
  GRPMESH* mesh = new GRPMESH();
  for (const auto& triangle : triangles)
  {
    GRPFACE* face = new GRPFACE();
    for (int k = 0; k < 3; k++)
    {
      const uint32_t point = triangle[k];
      // Each face gets its own GRPPOINT copies, so points 0 and 2 appear in both triangles. The
      // control-point number passed last and stored in vertexindices ties those copies to one
      // point, and the skin and morph tests address points by it.
      face->AddVertex(new GRPPOINT(corners[point][0], corners[point][1], 0.0f, static_cast<int>(point)));
      face->vertexindices[k] = point;
    }
    mesh->GetFaces()->Add(face);
  }
  // The faces are turned into the mesh's vertex and index arrays before the mesh is handed out,
  // since ExpectedOf and the draws read those arrays.
  mesh->SetFaceBuffers();
  return mesh;
}

// Inclusive pixel bounds and a pixel count. The defaults are sentinels that the first matching
// pixel replaces, so a search that finds nothing returns count 0 with min above max.
struct EXTENT
{
  int minx = 1000;
  int maxx = -1;
  int miny = 1000;
  int maxy = -1;
  int count = 0;
};

// Pixel columns and rows whose centres a clip-space rectangle covers.
EXTENT Expected(float x0, float y0, float x1, float y1, int width, int height)
{
  // first maps a clip-space edge to the first pixel whose centre lies at or past it. The edge
  // falls at (edge + 1) * size / 2 in window units, and pixel i has its centre at i + 0.5. With
  // size 32, edge -0.75 gives ceil(4 - 0.5) = 4 and edge -0.25 gives ceil(12 - 0.5) = 12, so the
  // columns run 4 to 11, eight pixels.
  auto first = [](float edge, int size) { return static_cast<int>(std::ceil((edge + 1.0f) * size / 2.0f - 0.5f)); };
  EXTENT e;
  e.minx = first(x0, width);
  // The far edge's first pixel is already outside the rectangle, hence the minus one.
  e.maxx = first(x1, width) - 1;
  e.miny = first(y0, height);
  e.maxy = first(y1, height) - 1;
  e.count = (e.maxx - e.minx + 1) * (e.maxy - e.miny + 1);
  return e;
}

::testing::AssertionResult WithinAPixel(const EXTENT& found, const EXTENT& expected)
{
  // A count of zero fails outright, since an empty search keeps its sentinel bounds. Otherwise
  // each bound may differ by one pixel, to allow for how edges landing on pixel centres are
  // rasterised.
  if (found.count && std::abs(found.minx - expected.minx) <= 1 && std::abs(found.maxx - expected.maxx) <= 1 &&
      std::abs(found.miny - expected.miny) <= 1 && std::abs(found.maxy - expected.maxy) <= 1)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "found x " << found.minx << ".." << found.maxx << " y " << found.miny
                                       << ".." << found.maxy << " (" << found.count << " pixels), expected x "
                                       << expected.minx << ".." << expected.maxx << " y " << expected.miny << ".."
                                       << expected.maxy;
}

// The clip-space box of the mesh vertices moved by a CPU transform.
template <typename TRANSFORM>
EXTENT ExpectedOf(GRPMESH* mesh, TRANSFORM transform, int width, int height)
{
  // The box starts inverted so the first vertex sets all four bounds.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (uint32_t i = 0; i < mesh->GetNVertex(); i++)
  {
    float p[2];
    // transform writes the vertex's clip-space x and y into p, mirroring the vertex shader, so the
    // expected box follows the same arithmetic as the GPU.
    transform(mesh->GetVertexData()[i], p);
    x0 = std::min(x0, p[0]);
    x1 = std::max(x1, p[0]);
    y0 = std::min(y0, p[1]);
    y1 = std::max(y1, p[1]);
  }
  return Expected(x0, y0, x1, y1, width, height);
}
}  // namespace

class GRPDrawTest : public GLFIXTURE
{
 protected:
  void SetUp() override
  {
    GLFIXTURE::SetUp();
    // Without the base set-up there is nothing to clear or compile against, so SetUp stops here.
    if (IsSkipped()) return;
    // Clearing to opaque black makes every undrawn pixel equal the black member, which the pixel
    // checks compare against.
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    services = std::make_unique<SCENEGLSERVICES>();
    // Every test draws with flat unless a skin or deformer moves the element onto another program.
    // A failed build or a GL error stops the test before its body runs.
    flat = services->Build(kFlatVertex, kFlatFragment);
    ASSERT_NE(nullptr, flat);
    ASSERT_EQ((GLenum)GL_NO_ERROR, glGetError());
  }
  void TearDown() override
  {
    // A skipped set-up made nothing and has no context to clean up.
    if (IsSkipped()) return;
    // Services are released, and the attribute arrays and buffer bindings reset, before the base
    // TearDown runs, so no state left by one test's draws reaches the next.
    services.reset();
    for (GLuint index = 0; index < 16; index++) glDisableVertexAttribArray(index);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    GLFIXTURE::TearDown();
  }

  // Draws the element with its own program and identity view and projection.
  void Draw(GRPELEMENT* element)
  {
    GRPMATRIX identity(1);
    // The last argument is passed as null; the element supplies its own program and node.
    ASSERT_TRUE(element->DrawWith(&identity, &identity, &identity, nullptr));
    ASSERT_EQ((GLenum)GL_NO_ERROR, glGetError());
  }

  // The pixels of one colour.
  EXTENT Find(GLPIXEL colour)
  {
    std::vector<uint8_t> pixels(kWidth * kHeight * 4);
    // glReadPixels returns rows from the bottom of the frame up, so y is 0 at the bottom row, the
    // same way up as clip-space y.
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXTENT e;
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < kWidth; x++)
      {
        const uint8_t* p = &pixels[(y * kWidth + x) * 4];
        // Only red, green and blue are compared; alpha is ignored.
        if (p[0] != colour[0] || p[1] != colour[1] || p[2] != colour[2]) continue;
        e.count++;
        e.minx = std::min(e.minx, x);
        e.maxx = std::max(e.maxx, x);
        e.miny = std::min(e.miny, y);
        e.maxy = std::max(e.maxy, y);
      }
    return e;
  }

  std::unique_ptr<SCENEGLSERVICES> services;
  SCENEGLPROGRAM* flat = nullptr;
  // green is what the flat fragment shader writes for a material colour of (0, 1, 0), and black is
  // the clear colour.
  const GLPIXEL green = {0, 255, 0, 255};
  const GLPIXEL black = {0, 0, 0, 255};
};

TEST_F(GRPDrawTest, MergedElementDrawsWhereItsGeometryIs)
{
  GRPOBJECT object;
  // The second rectangle starts at -0.25, touching the first, but its node moves it by 0.5 to
  // 0.25..0.75. Merging has to carry that offset into the vertices, which leaves a black gap from
  // -0.25 to 0.25.
  const float offsets[2] = {0.0f, 0.5f};
  const float lefts[2] = {-0.75f, -0.25f};
  for (int c = 0; c < 2; c++)
  {
    GRPELEMENT* element = new GRPELEMENT();
    GRPNODE* node = object.CreateNode();
    node->SetPosition(offsets[c], 0.0f, 0.0f);
    element->SetNode(node);
    element->SetMesh(MakeRectangle(lefts[c], -0.5f, lefts[c] + 0.5f, 0.5f));
    element->SetProgram(flat->Get());
    object.AddElement(element);
  }
  // Both elements fold into one, so the draw below is a single call of four triangles.
  ASSERT_TRUE(object.MergeElements());
  ASSERT_EQ(1u, object.GetElements()->GetSize());
  GRPELEMENT* merged = object.GetElements()->Get(0);
  merged->SetColor(GRPCOLOR(0.0f, 1.0f, 0.0f, 1.0f));
  merged->GetNode()->UpdateLocalMatrix();

  Draw(merged);
  EXPECT_EQ(1, services->drawcalls);
  EXPECT_EQ(4u, services->triangles);
  EXPECT_TRUE(merged->IsUploaded());
  // With the 32-pixel sides these counts assume, the first rectangle covers columns 4 to 11, the
  // gap 12 to 19 and the second 20 to 27. Rows run 8 to 23, so row 3 lies below both.
  EXPECT_EQ(green, Pixel(8, 16));
  EXPECT_EQ(green, Pixel(23, 16));
  EXPECT_EQ(black, Pixel(16, 16));
  EXPECT_EQ(black, Pixel(8, 3));
  // Two rectangles of 8 x 16 pixels.
  EXPECT_EQ(2 * 8 * 16, Find(green).count);
  EXPECT_TRUE(WithinAPixel(Find(green), Expected(-0.75f, -0.5f, 0.75f, 0.5f, kWidth, kHeight)));
  object.GetNodes()->DeleteContents();
}

TEST_F(GRPDrawTest, HiddenElementsAndNodesDrawNothing)
{
  GRPNODE node;
  node.UpdateLocalMatrix();
  GRPELEMENT element;
  element.SetNode(&node);
  element.SetMesh(MakeRectangle(-1.0f, -1.0f, 1.0f, 1.0f));
  element.SetProgram(flat->Get());
  element.SetColor(GRPCOLOR(0.0f, 1.0f, 0.0f, 1.0f));

  // Two hidden cases are drawn before any check: first the element's own flag off, then the node's
  // flag off with the element's on. A draw count of zero shows that neither reached OpenGL.
  element.SetVisible(false);
  Draw(&element);
  node.SetVisible(false);
  element.SetVisible(true);
  Draw(&element);
  EXPECT_EQ(0, Find(green).count);
  EXPECT_EQ(0, services->drawcalls);

  node.SetVisible(true);
  Draw(&element);
  // The rectangle spans the whole of clip space, so once both flags are on every pixel turns
  // green.
  EXPECT_EQ(kWidth * kHeight, Find(green).count);
}

TEST_F(GRPDrawTest, InstancesShareTheMeshAndOutliveTheirOwner)
{
  GRPNODE ownernode;
  GRPNODE instancenode;
  // The instance's node moves the owner's -1..-0.5 rectangle right by 1, to 0..0.5, so the two
  // draws land apart.
  instancenode.SetPosition(1.0f, 0.0f, 0.0f);
  ownernode.UpdateLocalMatrix();
  instancenode.UpdateLocalMatrix();
  GRPELEMENT* owner = new GRPELEMENT();
  owner->SetNode(&ownernode);
  owner->SetMesh(MakeRectangle(-1.0f, -1.0f, -0.5f, 1.0f));
  owner->SetProgram(flat->Get());
  GRPELEMENT instance;
  instance.SetNode(&instancenode);
  instance.ReferenceMesh(owner);
  instance.SetProgram(flat->Get());
  instance.SetColor(GRPCOLOR(0.0f, 1.0f, 0.0f, 1.0f));
  EXPECT_EQ(owner->GetMesh(), instance.GetMesh());

  Draw(owner);
  Draw(&instance);
  // One buffer bind across both draws shows that the instance's draw bound no buffer of its own.
  EXPECT_EQ(1, services->bufferbinds);
  EXPECT_EQ(owner->GetMesh()->GetVertexBufferName(), instance.GetVertexBufferName());
  // The instance must keep a usable mesh after the owner is deleted. Clearing first removes the
  // owner's pixels, so only the instance's pixels are counted.
  delete owner;

  ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
  Draw(&instance);
  EXPECT_TRUE(WithinAPixel(Find(green), Expected(0.0f, -1.0f, 0.5f, 1.0f, kWidth, kHeight)));
  // Width 0.5 and height 2 in clip space give 8 by 32 pixels at 32-pixel sides.
  EXPECT_EQ(8 * 32, Find(green).count);
}

TEST_F(GRPDrawTest, SkinnedVerticesFollowTheirBones)
{
  SCENEGLPROGRAM* skinprogram = services->Build(kSkinVertex, kFlatFragment);
  ASSERT_NE(nullptr, skinprogram);
  // Registering the program under this key is what lets skin->Apply choose it, as the check on the
  // element's program below confirms.
  services->byKey["SKD"] = skinprogram;

  GRPNODE node;
  GRPELEMENT element;
  element.SetNode(&node);
  element.SetMesh(MakeRectangle(-0.5f, -0.5f, 0.0f, 0.0f));
  element.SetColor(GRPCOLOR(0.0f, 1.0f, 0.0f, 1.0f));
  GRPSKIN* skin = new GRPSKIN();
  element.SetSkin(skin);
  // Bone 0 moves the left edge (points 0, 3), bone 1 the right edge (1, 2),
  // and point 2 half each.
  GRPSKINLIMB limbs[2];
  // Limb positions 0.125 and 0.5, and each cluster's link translation of 0.25 in y, feed the bone
  // and pose matrices read back below.
  limbs[0].SetPosition(0.125f, 0.0f, 0.0f);
  limbs[1].SetPosition(0.5f, 0.0f, 0.0f);
  const struct
  {
    std::vector<unsigned int> indices;
    std::vector<double> weights;
  } influences[2] = {{{0, 3, 2}, {1.0, 1.0, 0.5}}, {{1, 2}, {1.0, 0.5}}};
  for (int b = 0; b < 2; b++)
  {
    limbs[b].UpdateLocalMatrix();
    GRPSKINCLUSTER* cluster = new GRPSKINCLUSTER();
    cluster->limbs.Add(&limbs[b]);
    for (size_t i = 0; i < influences[b].indices.size(); i++)
    {
      cluster->indices.Add(influences[b].indices[i]);
      cluster->weights.Add(influences[b].weights[i]);
    }
    cluster->transformlink.BuildTranslation(0.0f, 0.25f, 0.0f);
    skin->GetClusters()->Add(cluster);
  }
  skin->GetPoses()->Add(new GRPSKINPOSE());
  // Apply is what moves the element onto the program registered above; the bone matrices are
  // computed only after that.
  ASSERT_TRUE(skin->Apply());
  ASSERT_EQ(skinprogram->Get(), element.GetProgram());
  ASSERT_TRUE(skin->UpdateBoneMatrices());

  GRPMATRIX bones[2];
  GRPMATRIX poses[2];
  for (int b = 0; b < 2; b++)
  {
    // The skin packs 16 floats per bone, so bone b starts at offset 16 * b in both arrays,
    // matching the boneMatrices[2] and bonePoseMatrices[2] uniforms.
    bones[b].Set(skin->GetBoneMatrices() + 16 * b);
    poses[b].Set(skin->GetBonePoseMatrices() + 16 * b);
  }
  GRPMATRIX root = *skin->GetRootMatrix();
  const EXTENT expected = ExpectedOf(
      element.GetMesh(),
      [&](const GRPVERTEX& v, float* out) {
        // This repeats kSkinVertex on the CPU: the root matrix first, then pose and bone for each
        // of the four slots, summed by weight. A slot of weight zero adds nothing whatever its
        // index.
        const GRPVECTOR p = root.TransformPoint(v.position[0], v.position[1], v.position[2]);
        out[0] = out[1] = 0.0f;
        for (int i = 0; i < 4; i++)
        {
          const int b = static_cast<int>(v.boneindices[i]);
          GRPMATRIX m;
          m.GetMultiplication(&bones[b], &poses[b]);
          const GRPVECTOR q = m.TransformPoint(p.x, p.y, p.z);
          out[0] += v.boneweights[i] * q.x;
          out[1] += v.boneweights[i] * q.y;
        }
      },
      kWidth, kHeight);
  // The right edge moved by the second bone only where point 2 is half on
  // each: the shape is no longer a rectangle, so compare the box and pixels
  // along the bottom edge, which both bones move rigidly.
  Draw(&element);
  EXPECT_TRUE(WithinAPixel(Find(green), expected));
  // A pixel one row above the bottom and two columns outside each side lies beyond the one-pixel
  // tolerance. So these four pixels show the edges sit where the box says, not merely inside it.
  EXPECT_EQ(black, Pixel(expected.minx - 2, expected.miny + 1));
  EXPECT_EQ(green, Pixel(expected.minx + 1, expected.miny + 1));
  EXPECT_EQ(green, Pixel(expected.maxx - 1, expected.miny + 1));
  EXPECT_EQ(black, Pixel(expected.maxx + 2, expected.miny + 1));
}

TEST_F(GRPDrawTest, MorphedVerticesFollowTheirWeights)
{
  SCENEGLPROGRAM* morphprogram = services->Build(kMorphVertex, kFlatFragment);
  ASSERT_NE(nullptr, morphprogram);
  // As with the skin, this key makes deformer->Apply select the morph program.
  services->byKey["MPD"] = morphprogram;

  GRPNODE node;
  node.UpdateLocalMatrix();
  GRPELEMENT element;
  element.SetNode(&node);
  element.SetMesh(MakeRectangle(-0.5f, -0.5f, 0.0f, 0.0f));
  element.SetColor(GRPCOLOR(0.0f, 1.0f, 0.0f, 1.0f));
  GRPDEFORMER* deformer = new GRPDEFORMER();
  deformer->SetElement(&element);
  element.SetDeformer(deformer);
  // Target 0 moves the right edge (points 1, 2) by 0.5 in x, target 1 the
  // top edge (points 2, 3) by 0.5 in y; each lists only what it moves.
  const int moved[2][2] = {{1, 2}, {2, 3}};
  for (int t = 0; t < 2; t++)
  {
    GRPSUBDEFORMERSHAPE* shape = new GRPSUBDEFORMERSHAPE();
    for (int point : moved[t])
    {
      GRPVERTEX* offset = new GRPVERTEX();
      // t doubles as the axis: target 0 gets an x offset and target 1 a y offset, each 0.5 on the
      // two points it lists.
      offset->position[t] = 0.5f;
      shape->vertexindices.Add(point);
      shape->positions.Add(offset);
    }
    GRPSUBDEFORMER* sub = new GRPSUBDEFORMER();
    sub->SetShape(shape);
    // Target 0 is set to 50 and target 1 to 100. The hand-computed box below shows these become
    // weights 0.5 and 1.0.
    sub->SetAnimatedValue(0, GRPSUBDEFORMER_CHANNEL_DEFORMPERCENT, t == 0 ? 50.0 : 100.0, 0.0);
    deformer->GetSubDeformers()->Add(t + 1, sub);
  }
  ASSERT_TRUE(deformer->Apply());
  ASSERT_EQ(morphprogram->Get(), element.GetProgram());

  float weights[12];
  // Only the first two of the twelve floats are used, matching channelsMorph.x and .y in
  // kMorphVertex.
  deformer->GetWeightVectors(weights);
  const EXTENT expected = ExpectedOf(
      element.GetMesh(),
      [&](const GRPVERTEX& v, float* out) {
        for (int a = 0; a < 2; a++) out[a] = v.position[a] + weights[0] * v.morph[0][a] + weights[1] * v.morph[1][a];
      },
      kWidth, kHeight);
  // The CPU prediction is checked against numbers worked by hand, starting from the rectangle
  // -0.5..0 on both axes. The right edge moves 0.5 x 0.5 = 0.25, to x 0.25, and the top moves 1.0
  // x 0.5, to y 0.5.
  EXPECT_TRUE(WithinAPixel(expected, Expected(-0.5f, -0.5f, 0.25f, 0.5f, kWidth, kHeight)));
  Draw(&element);
  EXPECT_TRUE(WithinAPixel(Find(green), expected));
  // 0.75 by 1.0 in clip space is 12 by 16 pixels at 32-pixel sides.
  EXPECT_EQ(12 * 16, Find(green).count);

  // Weights change at every draw without a new upload.
  deformer->GetSubDeformers()->GetElement(1)->SetAnimatedValue(0, 19, 0.0, 0.0);
  ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
  Draw(&element);
  EXPECT_TRUE(WithinAPixel(Find(green), Expected(-0.5f, -0.5f, 0.25f, 0.0f, kWidth, kHeight)));
}

TEST_F(GRPDrawTest, ObjectDrawsTheElementsOfTheProgramInUse)
{
  SCENEGLPROGRAM* other = services->Build(kFlatVertex, kFlatFragment);
  ASSERT_NE(nullptr, other);
  GRPOBJECT object;
  SCENEGLPROGRAM* programs[2] = {flat, other};
  for (int c = 0; c < 2; c++)
  {
    GRPELEMENT* element = new GRPELEMENT();
    GRPNODE* node = object.CreateNode();
    node->UpdateLocalMatrix();
    element->SetNode(node);
    element->SetMesh(MakeRectangle(c ? 0.0f : -1.0f, -1.0f, c ? 1.0f : 0.0f, 1.0f));
    element->SetProgram(programs[c]->Get());
    element->SetColor(GRPCOLOR(0.0f, 1.0f, 0.0f, 1.0f));
    object.AddElement(element);
  }
  // Only elements whose program is in use get drawn. The left element shares flat and draws. The
  // right one has a separately built program with the same shaders and does not draw. Hence one
  // call, and only the left half is green.
  services->UseProgram(flat->Get());
  GRPMATRIX identity(1);
  ASSERT_TRUE(object.Draw(&identity, nullptr));
  EXPECT_EQ(1, services->drawcalls);
  EXPECT_TRUE(WithinAPixel(Find(green), Expected(-1.0f, -1.0f, 0.0f, 1.0f, kWidth, kHeight)));
  object.GetNodes()->DeleteContents();
}
