// Background and sky-box passes: a full-screen plane at depth 1 drawn with
// GL_EQUAL, so it shows only where nothing else was drawn, and the usual
// depth state put back afterwards. The scene's camera has an identity view
// and there is no viewport, so the quads lie in clip space; the plane's
// programs ignore the matrices anyway.
#include <gtest/gtest.h>

#include <memory>

#include "RenderTestTools.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/render/GRPBackgroundPass.h"
#include "graphic/render/GRPOpenGL.h"
#include "graphic/render/GRPScene.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPObject.h"

class GRPBackgroundPassTest : public RENDERFIXTURE
{
 protected:
  void SetUp() override
  {
    RENDERFIXTURE::SetUp();
    if (IsSkipped()) return;
    scene = std::make_unique<GRPSCENE>(&screen);
    ASSERT_TRUE(scene->CreateViewport(GRPSCENE_SETUP_MAINPASS));
    // The scene's camera (the first one) at the origin looking down -z: an
    // identity view, so the quads stay in clip space.
    ASSERT_NE(nullptr, scene->CreateCamera());
    object = new GRPOBJECT();
    object->SetNode(scene->CreateNode());
    scene->GetObjects()->Add(object);
  }
  void TearDown() override
  {
    scene.reset();
    GRPOBJECTBUILDER::DelInstance();
    GRPMATERIALLIBRARY::DelInstance();
    RENDERFIXTURE::TearDown();
  }

  GRPELEMENT* ColourQuad(GRPPASS* pass, float half, float z, const GRPCOLOR& colour)
  {
    GRPELEMENT* element = Quad(half, z, Program("SDF"), scene->CreateNode());
    element->SetColor(colour);
    object->AddElement(element);
    pass->AddElement(element);
    return element;
  }

  static float DepthAt(int x, int y)
  {
    float depth = -1.0f;
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return depth;
  }

  std::unique_ptr<GRPSCENE> scene;
  GRPOBJECT* object = nullptr;
};

TEST_F(GRPBackgroundPassTest, ThePlaneShowsOnlyWhereNothingWasDrawnAndEndRestoresTheDepthState)
{
  GRPPASS* main = scene->GetMainPass();
  // Red square in the middle (clip z 0, window depth 0.5).
  ColourQuad(main, 0.5f, 0.0f, GRPCOLOR::RED);

  GRPBACKGROUNDPASS* background = new GRPBACKGROUNDPASS(u"background");
  EXPECT_EQ(999, background->GetPriority());
  EXPECT_EQ(0x26u, background->GetFlags());
  EXPECT_FALSE(background->GetUploadLights());
  EXPECT_EQ(Program("PST"), background->GetProgram());
  // A program set before the pass is added reaches the plane at once: the
  // flat white full-screen program makes the background exact.
  background->SetProgram(Program("TST"));
  ASSERT_NE(nullptr, background->GetPlane());
  EXPECT_EQ(Program("TST"), background->GetPlane()->GetProgram());
  ASSERT_TRUE(scene->AddPass(background));
  EXPECT_EQ(Program("TST"), background->GetPlane()->GetProgram());
  ASSERT_NE(nullptr, background->GetPlane()->GetNode());
  EXPECT_EQ(std::u16string(u"LoaderScreenPlane"), background->GetPlane()->GetName()->Get());
  EXPECT_EQ(std::u16string(u"LoaderScreenPlaneNode"), background->GetPlane()->GetNode()->GetName()->Get());
  EXPECT_FLOAT_EQ(100.0f, background->GetPlane()->GetNode()->GetScale()->x);
  EXPECT_EQ(1u, background->GetElements()->GetSize());

  // A plain pass after the background: a green band over rows 12 to 15
  // (clip y -0.25 to 0) at clip z -0.5 (window depth 0.25), in front of
  // everything.
  GRPPASS* after = scene->CreatePass(u"after", 1000, true);
  const float p[] = {-1, -0.25f, -0.5f, 1, -0.25f, -0.5f, 1, 0, -0.5f, -1, -0.25f, -0.5f, 1, 0, -0.5f, -1, 0, -0.5f};
  GRPELEMENT* band = FromTriangles(std::vector<float>(p, p + 18), Program("SDF"), scene->CreateNode());
  band->SetColor(GRPCOLOR::GREEN);
  object->AddElement(band);
  after->AddElement(band);

  ASSERT_TRUE(scene->Render());
  EXPECT_EQ(0x2AEu, background->GetFlags());
  // Middle: the red square; corners: the background; band rows: green over
  // both, so depth test GL_LESS and depth writes are back after the plane.
  EXPECT_TRUE(Near(Pixel(16, 20), Rgb(1, 0, 0), 0));
  EXPECT_TRUE(Near(Pixel(1, 30), Rgb(1, 1, 1), 0));
  EXPECT_TRUE(Near(Pixel(30, 1), Rgb(1, 1, 1), 0));
  EXPECT_TRUE(Near(Pixel(16, 13), Rgb(0, 1, 0), 0));
  EXPECT_TRUE(Near(Pixel(1, 13), Rgb(0, 1, 0), 0));
  EXPECT_NEAR(0.25f, DepthAt(1, 13), 0.001f);
  // The plane wrote no depth: the background keeps the cleared far value.
  EXPECT_FLOAT_EQ(1.0f, DepthAt(1, 30));

  GLint function = 0;
  GLboolean writes = GL_FALSE;
  glGetIntegerv(GL_DEPTH_FUNC, &function);
  glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
  EXPECT_EQ(GL_LESS, function);
  EXPECT_EQ(GL_TRUE, writes);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
  EXPECT_EQ((GLenum)GL_LESS, grpopenglstate.depthfunction);
  EXPECT_TRUE(grpopenglstate.depthwrites);
  EXPECT_EQ(GL_NO_ERROR, glGetError());
}

TEST_F(GRPBackgroundPassTest, TheMaterialReachesThePlaneNodeAndAddingTwiceKeepsOnePlane)
{
  GRPMATERIAL* material = new GRPMATERIAL();
  material->SetName(u"logo");
  ASSERT_TRUE(GRPMATERIALLIBRARY::GetInstance()->Add(material));

  GRPBACKGROUNDPASS* background = new GRPBACKGROUNDPASS(u"background");
  // Stored before the plane has a node, given to the node when it gets one.
  background->SetMaterial(material);
  EXPECT_EQ(material, background->GetMaterial());
  ASSERT_TRUE(scene->AddPass(background));
  EXPECT_EQ(material, background->GetPlane()->GetNode()->GetMaterial());
  GRPNODE* node = background->GetPlane()->GetNode();
  background->Notify(GRPSUBJECT_EVENT_ADDED, scene.get());
  EXPECT_EQ(node, background->GetPlane()->GetNode());
  EXPECT_EQ(1u, background->GetElements()->GetSize());
}

TEST_F(GRPBackgroundPassTest, TheSkyBoxUsesTheScenesCameraAndTheSkyboxProgram)
{
  GRPSKYBOXPASS* sky = new GRPSKYBOXPASS();
  EXPECT_EQ(std::u16string(u"skybox"), sky->GetName()->Get());
  EXPECT_EQ(GRPPASS_TYPE_BACKGROUND, sky->GetPassType());
  const uint32_t cameras = scene->GetCameras()->GetSize();
  ASSERT_TRUE(scene->AddPass(sky));
  EXPECT_EQ(cameras, scene->GetCameras()->GetSize());
  EXPECT_EQ(nullptr, sky->GetCamera());
  EXPECT_FALSE(sky->HasOwnCamera());
  EXPECT_EQ(Program("SKB"), sky->GetPlane()->GetProgram());
  EXPECT_EQ(Program("SKB"), sky->GetProgram());

  // The plain background makes a camera of its own.
  GRPBACKGROUNDPASS* background = new GRPBACKGROUNDPASS(u"background");
  ASSERT_TRUE(scene->AddPass(background));
  EXPECT_TRUE(background->HasOwnCamera());
  EXPECT_EQ(cameras + 1, scene->GetCameras()->GetSize());
}
