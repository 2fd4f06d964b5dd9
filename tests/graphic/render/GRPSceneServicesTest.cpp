// The renderer's services to the scene model: the shader library's programs
// and locations as GL reports them, and skinned and morphed elements drawn
// through the library's own programs where the CPU places their vertices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "GLFixture.h"
#include "graphic/render/GRPSceneServices.h"
#include "graphic/render/GRPShader.h"
#include "graphic/render/GRPViewport.h"
#include "graphic/scene/GRPDeformer.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPLight.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPSkin.h"

class GRPSceneServicesTest : public GLFIXTURE
{
 protected:
  void SetUp() override
  {
    GLFIXTURE::SetUp();
    if (IsSkipped()) return;
    GRPSHADERLIBRARY::GetInstance()->Load();
    services.Install();
    ClearTo(0.0f, 0.0f, 1.0f, 1.0f);
  }
  void TearDown() override
  {
    services.Uninstall();
    GRPSHADERLIBRARY::DelInstance();
    GRPMATERIALLIBRARY::DelInstance();
    for (GLuint index = 0; index < 16; index++) glDisableVertexAttribArray(index);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    GLFIXTURE::TearDown();
  }

  // A rectangle as two triangles over control points 0 (x0, y0), 1 (x1, y0),
  // 2 (x1, y1), 3 (x0, y1).
  static GRPMESH* MakeRectangle(float x0, float y0, float x1, float y1)
  {
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    const uint32_t triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
    GRPMESH* mesh = new GRPMESH();
    for (const auto& triangle : triangles)
    {
      GRPFACE* face = new GRPFACE();
      for (int k = 0; k < 3; k++)
      {
        const uint32_t point = triangle[k];
        face->AddVertex(new GRPPOINT(corners[point][0], corners[point][1], 0.0f, static_cast<int>(point)));
        face->normals[k] = new GRPPOINT(0.0f, 0.0f, 1.0f);
        face->vertexindices[k] = point;
      }
      mesh->GetFaces()->Add(face);
    }
    mesh->SetFaceBuffers();
    return mesh;
  }

  // Columns and rows drawn in anything but the clear colour.
  static void Drawn(int* minx, int* maxx, int* miny, int* maxy)
  {
    std::vector<uint8_t> pixels = ReadPixels();
    *minx = *miny = 1000;
    *maxx = *maxy = -1;
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < kWidth; x++)
      {
        const uint8_t* p = &pixels[(y * kWidth + x) * 4];
        if (p[0] == 0 && p[1] == 0 && p[2] == 255) continue;
        *minx = std::min(*minx, x);
        *maxx = std::max(*maxx, x);
        *miny = std::min(*miny, y);
        *maxy = std::max(*maxy, y);
      }
  }

  // First and last pixel whose centre a clip-space span covers.
  static int First(float edge, int size) { return static_cast<int>(std::ceil((edge + 1.0f) * size / 2.0f - 0.5f)); }

  void ExpectDrawnWithin(float x0, float y0, float x1, float y1)
  {
    int minx, maxx, miny, maxy;
    Drawn(&minx, &maxx, &miny, &maxy);
    EXPECT_NEAR(First(x0, kWidth), minx, 1);
    EXPECT_NEAR(First(x1, kWidth) - 1, maxx, 1);
    EXPECT_NEAR(First(y0, kHeight), miny, 1);
    EXPECT_NEAR(First(y1, kHeight) - 1, maxy, 1);
  }

  void Draw(GRPELEMENT* element)
  {
    GRPMATRIX identity(1);
    ASSERT_TRUE(element->DrawWith(&identity, &identity, &identity, nullptr));
    ASSERT_EQ((GLenum)GL_NO_ERROR, glGetError());
  }

  GRPSCENESERVICES services;
};

TEST_F(GRPSceneServicesTest, LocationsAreTheProgramsOwn)
{
  for (const char* key : {"MPH", "MPD", "SKN", "SKD"})
  {
    GRPSHADERPROGRAM* program = services.GetProgramByKey(key);
    ASSERT_NE(nullptr, program) << key;
    const GLuint name = services.GetProgramGLName(program);
    ASSERT_NE(0u, name) << key;
    for (int which = 0; which < GRPSHADERLOCATION_COUNT; which++)
    {
      const char* uniform = GRPSHADERLOCATION_NAMES[which];
      const bool attribute = uniform[0] == 'a' && uniform[1] == '_';
      const GLint expected = attribute ? glGetAttribLocation(name, uniform) : glGetUniformLocation(name, uniform);
      EXPECT_EQ(expected, services.GetLocation(program, static_cast<GRPSHADERLOCATION>(which))) << key << " "
                                                                                                 << uniform;
    }
  }
  // Bone attributes belong to the skinning programs only.
  EXPECT_EQ(6, services.GetLocation(services.GetProgramByKey("SKD"), GRPSHADERLOCATION_A_BONEINDICES));
  EXPECT_EQ(-1, services.GetLocation(services.GetProgramByKey("MPD"), GRPSHADERLOCATION_A_BONEINDICES));
  EXPECT_NE(-1, services.GetLocation(services.GetProgramByKey("MPD"), GRPSHADERLOCATION_A_POSITIONMORPH1));

  services.UseProgram(services.GetProgramByKey("SKD"));
  EXPECT_EQ(services.GetProgramByKey("SKD"), services.GetCurrentProgram());
  EXPECT_EQ(static_cast<int>(services.GetProgramGLName(services.GetProgramByKey("SKD"))),
            services.GetCurrentProgramGLName());
}

TEST_F(GRPSceneServicesTest, CamerasAndLightsGetTheirViewports)
{
  GRPLIGHT light;
  ASSERT_NE(nullptr, light.GetViewport());
  GRPVIEWPORT screen;
  screen.SetWindowSize(200.0f, 100.0f);
  light.SetShadowMapFactor(2.0f);
  ASSERT_TRUE(light.SetViewport(&screen));
  float width = 0.0f;
  float height = 0.0f;
  light.GetViewport()->GetWindowSize(width, height);
  EXPECT_FLOAT_EQ(400.0f, width);
  EXPECT_FLOAT_EQ(200.0f, height);
  EXPECT_FLOAT_EQ(45.0f, light.GetFov());
}

TEST_F(GRPSceneServicesTest, SkinDrawsThroughTheLibraryProgram)
{
  GRPNODE node;
  GRPELEMENT element;
  element.SetNode(&node);
  element.SetMesh(MakeRectangle(-0.75f, -0.5f, -0.25f, 0.0f));
  GRPSKIN* skin = new GRPSKIN();
  element.SetSkin(skin);
  // One bone moves every point by (0.5, 0.25); its pose matrix by (0, 0.25).
  GRPSKINLIMB limb;
  limb.SetPosition(0.5f, 0.25f, 0.0f);
  limb.UpdateLocalMatrix();
  GRPSKINCLUSTER* cluster = new GRPSKINCLUSTER();
  cluster->limbs.Add(&limb);
  for (unsigned int point = 0; point < 4; point++)
  {
    cluster->indices.Add(point);
    cluster->weights.Add(1.0);
  }
  cluster->transformlink.BuildTranslation(0.0f, 0.25f, 0.0f);
  skin->GetClusters()->Add(cluster);
  skin->GetPoses()->Add(new GRPSKINPOSE());
  ASSERT_TRUE(skin->Apply());
  ASSERT_EQ(services.GetProgramByKey("SKD"), element.GetProgram());

  Draw(&element);
  EXPECT_EQ(1, services.GetDrawCalls());
  ExpectDrawnWithin(-0.25f, 0.0f, 0.25f, 0.5f);
}

TEST_F(GRPSceneServicesTest, MorphDrawsThroughTheLibraryProgram)
{
  GRPNODE node;
  node.UpdateLocalMatrix();
  GRPELEMENT element;
  element.SetNode(&node);
  element.SetMesh(MakeRectangle(-0.5f, -0.5f, 0.0f, 0.0f));
  GRPDEFORMER* deformer = new GRPDEFORMER();
  deformer->SetElement(&element);
  element.SetDeformer(deformer);
  // The right edge moves by 0.5 in x at full weight.
  GRPSUBDEFORMERSHAPE* shape = new GRPSUBDEFORMERSHAPE();
  for (int point : {1, 2})
  {
    GRPVERTEX* offset = new GRPVERTEX();
    offset->position[0] = 0.5f;
    shape->vertexindices.Add(point);
    shape->positions.Add(offset);
  }
  GRPSUBDEFORMER* sub = new GRPSUBDEFORMER();
  sub->SetShape(shape);
  sub->SetAnimatedValue(0, GRPSUBDEFORMER_CHANNEL_DEFORMPERCENT, 50.0, 0.0);
  deformer->GetSubDeformers()->Add(1, sub);
  ASSERT_TRUE(deformer->Apply());
  ASSERT_EQ(services.GetProgramByKey("MPD"), element.GetProgram());

  Draw(&element);
  ExpectDrawnWithin(-0.5f, -0.5f, 0.25f, 0.0f);
}
