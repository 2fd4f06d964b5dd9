// Shadow passes: a light's depth map drawn before the main pass, so that
// the shadow program darkens what lies under a caster; the point-light pass
// fills a depth cube map around its light; both leave back-face culling and
// the window's frame buffer in force.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

#include "RenderTestTools.h"
#include "graphic/render/GRPEnvMapPass.h"
#include "graphic/render/GRPOpenGL.h"
#include "graphic/render/GRPRenderTarget.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPShadowPass.h"
#include "graphic/render/GRPTexture.h"
#include "graphic/render/GRPViewport.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPLight.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPObject.h"

class GRPShadowPassTest : public RENDERFIXTURE
{
 protected:
  void SetUp() override
  {
    RENDERFIXTURE::SetUp();
    if (IsSkipped()) return;
    scene = std::make_unique<GRPSCENE>(&screen);
    ASSERT_TRUE(scene->CreateViewport(GRPSCENE_SETUP_ALL));
    scene->GetCamera()->SetPosition(0.0f, 6.0f, 4.0f);
    object = new GRPOBJECT();
    object->SetNode(object->CreateNode());
  }
  void TearDown() override
  {
    scene.reset();
    GRPMATERIALLIBRARY::DelInstance();
    RENDERFIXTURE::TearDown();
  }

  // A light at the position; with aim, a directional light looking at the
  // origin, else a point light. Its viewport is a perspective one, as a
  // loader gives it.
  GRPLIGHT* Light(float x, float y, float z, bool aim, float factor = 1.0f)
  {
    GRPLIGHT* light = scene->CreateLight();
    light->SetType(aim ? 1 : 0);
    light->SetPosition(x, y, z);
    if (aim) light->SetTarget(scene->CreateNode(0.0f, 0.0f, 0.0f));
    light->SetShadowMapFactor(factor);
    GRPVIEWPORT* viewport = light->GetViewport();
    viewport->SetProjection(GRPPROJECTIONTYPE_FRUSTUM);
    viewport->SetFieldOfView(60.0f);
    viewport->SetPlanes(0.5f, 50.0f);
    return light;
  }

  // The ground: a square of side 6 in y = 0 facing up, drawn with the
  // shadow program over a white texture; it casts no shadow.
  GRPELEMENT* Ground()
  {
    const float h = 3.0f;
    const float p[] = {-h, 0, -h, -h, 0, h, h, 0, h, -h, 0, -h, h, 0, h, h, 0, -h};
    const float n[] = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
    const float t[12] = {0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0};
    GRPMESH* mesh = new GRPMESH();
    EXPECT_TRUE(mesh->LoadModel(6, p, n, t));
    GRPELEMENT* element = new GRPELEMENT();
    element->SetMesh(mesh);
    element->SetProgram(Program("SHC"));
    GRPNODE* node = object->CreateNode();
    element->SetNode(node);
    element->SetCastsShadow(false);

    const uint8_t white[4 * 4 * 4] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                      255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                      255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                      255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    GRPTEXTURE* texture = new GRPTEXTURE();
    texture->SetName(u"white");
    EXPECT_TRUE(texture->SetBuffer(white, sizeof(white), 4, 4, 4, 32, GRPTEXTURE_TYPE_COLOR));
    EXPECT_TRUE(GRPMATERIALLIBRARY::GetInstance()->Add(texture));
    GRPMATERIAL* material = GRPMATERIALLIBRARY::GetInstance()->FindMaterial(u"white");
    EXPECT_NE(nullptr, material);
    material->GetAttributes()->SetDiffuse(GRPCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
    node->SetMaterial(material);
    object->AddElement(element);
    return element;
  }

  // A caster: a cube of side 1 standing on the ground at x, z.
  GRPELEMENT* Caster(float x, float y, float z)
  {
    GRPELEMENT* cube = Cube(0.5f, Program("SDF"), object->CreateNode());
    cube->GetNode()->SetPosition(x, y, z);
    cube->SetColor(GRPCOLOR::RED);
    object->AddElement(cube);
    return cube;
  }

  // The window pixel of a world point seen by the main pass.
  GLPIXEL Seen(float x, float y, float z)
  {
    const float* m = scene->GetMainPass()->GetViewProjectionMatrix()->m;
    const float cw = m[3] * x + m[7] * y + m[11] * z + m[15];
    const int px = (int)std::floor(((m[0] * x + m[4] * y + m[8] * z + m[12]) / cw + 1.0f) * 0.5f * kWidth);
    const int py = (int)std::floor(((m[1] * x + m[5] * y + m[9] * z + m[13]) / cw + 1.0f) * 0.5f * kHeight);
    EXPECT_TRUE(px >= 0 && px < kWidth && py >= 0 && py < kHeight) << px << ", " << py;
    return Pixel(px, py);
  }

  static void ExpectCullingBackAndWindowFrameBuffer()
  {
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint mode = 0, bound = -1;
    glGetIntegerv(GL_CULL_FACE_MODE, &mode);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GL_BACK, mode);
    EXPECT_EQ(0, bound);
  }

  std::unique_ptr<GRPSCENE> scene;
  GRPOBJECT* object = nullptr;
};

TEST_F(GRPShadowPassTest, TheGroundUnderALitCubeIsDarkerThanBesideItAndTheMapIsMadeOnce)
{
  // The light stands off to +x: the cube's shadow falls on the ground on
  // its -x side, between x = -1.4 and -0.5.
  GRPLIGHT* light = Light(4.0f, 6.0f, 0.0f, true);
  Ground();
  Caster(0.0f, 0.5f, 0.0f);
  ASSERT_TRUE(scene->AddObject(object));

  GRPSHADOWPASS* shadow = new GRPSHADOWPASS(u"shadow", light);
  EXPECT_EQ(0x66u, shadow->GetFlags());
  EXPECT_EQ(1, shadow->GetPriority());
  EXPECT_EQ(0x100u, shadow->GetClearFlags());
  EXPECT_TRUE(shadow->IsSingleProgram());
  EXPECT_EQ(Program("LSP"), shadow->GetProgram());
  EXPECT_EQ(GRPPASS_TYPE_SHADOW, shadow->GetPassType());
  ASSERT_TRUE(scene->AddPass(shadow));
  EXPECT_FLOAT_EQ(512.0f, shadow->GetMapSize());
  EXPECT_EQ(light, shadow->GetCamera());
  EXPECT_EQ(light->GetViewport(), shadow->GetViewport());
  // The ground casts nothing: one caster.
  ASSERT_EQ(1u, shadow->GetElements()->GetSize());
  GRPRENDERTARGET* target = light->GetRenderTarget();
  ASSERT_NE(nullptr, target);
  EXPECT_EQ(512, target->GetWidth());
  EXPECT_FALSE(light->GetDepthTexture()->IsCubeMap());

  ASSERT_TRUE(scene->Render());
  ASSERT_TRUE(scene->Render());
  EXPECT_EQ(GL_NO_ERROR, glGetError());
  EXPECT_EQ(target, light->GetRenderTarget());
  float width = 0, height = 0;
  light->GetViewport()->GetWindowSize(width, height);
  EXPECT_FLOAT_EQ(512.0f, width);
  ExpectCullingBackAndWindowFrameBuffer();

  const GLPIXEL under = Seen(-1.0f, 0, 0);
  const GLPIXEL beside = Seen(-1.0f, 0, 1.5f);
  EXPECT_GT(beside[0], 60) << "the ground beside the shadow is lit";
  EXPECT_LT(under[0] * 3, beside[0]) << (int)under[0] << " against " << (int)beside[0];
  // The caster itself, drawn by the main pass, in front of the ground.
  EXPECT_TRUE(Near(Seen(0, 1.0f, 0), Rgb(1, 0, 0), 0));
}

TEST_F(GRPShadowPassTest, AFactorOfTwoGivesA1024MapAndASceneWithoutCastersNone)
{
  GRPLIGHT* light = Light(4.0f, 6.0f, 0.0f, true, 2.0f);
  // Factors no map can be sized with are refused by the light, which keeps
  // 2: the pass's size is the size of the map the light then holds.
  EXPECT_FALSE(light->SetShadowMapFactor(40.0f));
  EXPECT_FALSE(light->SetShadowMapFactor(0.0f));
  Ground();
  ASSERT_TRUE(scene->AddObject(object));
  GRPSHADOWPASS* shadow = new GRPSHADOWPASS(u"shadow", light);
  ASSERT_TRUE(scene->AddPass(shadow));
  EXPECT_FLOAT_EQ(1024.0f, shadow->GetMapSize());
  float width = 0, height = 0;
  light->GetViewport()->GetWindowSize(width, height);
  EXPECT_FLOAT_EQ(1024.0f, width);
  EXPECT_FLOAT_EQ(1024.0f, height);
  ASSERT_NE(nullptr, light->GetRenderTarget());
  EXPECT_EQ(1024, light->GetRenderTarget()->GetWidth());
  EXPECT_EQ(0, shadow->CollectShadowCasters());
  ASSERT_TRUE(scene->Render());
  EXPECT_EQ(GL_NO_ERROR, glGetError());
  ExpectCullingBackAndWindowFrameBuffer();
}

TEST_F(GRPShadowPassTest, ThePointLightPassFillsTheCubeFaceTowardsACaster)
{
  GRPLIGHT* light = Light(0.0f, 0.0f, 0.0f, false);
  Caster(0.0f, 0.0f, -3.0f);
  ASSERT_TRUE(scene->AddObject(object));
  GRPSHADOWPOINTLIGHTPASS* omni = new GRPSHADOWPOINTLIGHTPASS(u"omni", light);
  EXPECT_EQ(6, omni->GetIterations());
  EXPECT_FALSE(omni->GetUploadLights());
  EXPECT_EQ(GRPPASS_TYPE_POINTSHADOW, omni->GetPassType());
  ASSERT_TRUE(scene->AddPass(omni));
  ASSERT_NE(nullptr, omni->GetViewport());
  EXPECT_EQ(std::u16string(u"OmniView"), omni->GetViewport()->GetName()->Get());
  ASSERT_NE(nullptr, omni->GetCamera());
  EXPECT_NE((GRPCAMERA*)light, omni->GetCamera());
  ASSERT_NE(nullptr, omni->GetRenderTarget());
  EXPECT_TRUE(omni->GetCamera()->GetDepthTexture()->IsCubeMap());
  EXPECT_EQ(1u, omni->GetElements()->GetSize());

  GRPRENDERSTATISTICS::BeginFrame();
  ASSERT_TRUE(scene->Render());
  EXPECT_EQ(GL_NO_ERROR, glGetError());
  // Six faces of the one caster, then the main pass's one element.
  EXPECT_EQ(7u, GRPRENDERSTATISTICS::elements);
  ExpectCullingBackAndWindowFrameBuffer();

  // The -z face sees the cube's near side, 2.5 away: a depth below 1; the
  // other faces see nothing.
  for (int face = 0; face < 6; face++)
  {
    SCOPED_TRACE(face);
    omni->GetRenderTarget()->Bind(face);
    float depth = -1.0f;
    glReadPixels(256, 256, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    omni->GetRenderTarget()->Unbind();
    if (face == 5) EXPECT_LT(depth, 1.0f);
    else EXPECT_FLOAT_EQ(1.0f, depth);
  }
}

TEST_F(GRPShadowPassTest, ACubeShadowMapIsNeverBoundToTheTwoDimensionalShadowUnit)
{
  // A light without a target gets a cube depth map from the one-map pass;
  // the shadow program samples unit 5 as a 2D map.
  GRPLIGHT* light = Light(4.0f, 6.0f, 0.0f, false);
  Ground();
  Caster(0.0f, 0.5f, 0.0f);
  ASSERT_TRUE(scene->AddObject(object));
  ASSERT_TRUE(scene->AddPass(new GRPSHADOWPASS(u"shadow", light)));
  ASSERT_NE(nullptr, light->GetDepthTexture());
  ASSERT_TRUE(light->GetDepthTexture()->IsCubeMap());

  ASSERT_TRUE(scene->Render());
  EXPECT_EQ(GL_NO_ERROR, glGetError());
  GLSetActiveTexture(5);
  GLint cube = -1, flat = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &cube);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &flat);
  EXPECT_EQ(0, cube);
  EXPECT_NE(0, flat);
  GLSetActiveTexture(0);

  // The map in its place reads as lit: no cast shadow, the ground where the
  // shadow would fall is as bright as beside it.
  const GLPIXEL under = Seen(-1.0f, 0, 0);
  const GLPIXEL beside = Seen(-1.0f, 0, 1.5f);
  EXPECT_GT(beside[0], 60);
  EXPECT_GT(under[0] * 10, beside[0] * 8) << (int)under[0] << " against " << (int)beside[0];
}

TEST_F(GRPShadowPassTest, PassesWithoutTheirTargetDrawNothing)
{
  Caster(0.0f, 0.5f, 0.0f);
  ASSERT_TRUE(scene->AddObject(object));
  // A shadow pass without a light and an environment map without a node
  // have no map to draw into; the window gets none of their draws.
  GRPSHADOWPASS* shadow = new GRPSHADOWPASS(u"shadow", nullptr);
  ASSERT_TRUE(scene->AddPass(shadow));
  EXPECT_EQ(1u, shadow->GetElements()->GetSize());
  GRPENVMAPPASS* environment = new GRPENVMAPPASS(u"environment", nullptr);
  EXPECT_FALSE(environment->OnAdded());
  ASSERT_TRUE(scene->AddPass(environment, true));
  GRPRENDERSTATISTICS::BeginFrame();
  ASSERT_TRUE(scene->Render());
  EXPECT_EQ(1u, GRPRENDERSTATISTICS::elements);
  EXPECT_EQ(1u, GRPRENDERSTATISTICS::drawcalls);
  EXPECT_EQ(GL_NO_ERROR, glGetError());
}
