// The environment-map pass: six faces of a cube map rendered around a node
// every frame, each showing what lies along its axis, with the window's
// frame buffer bound again after each face.
#include <gtest/gtest.h>

#include <memory>

#include "RenderTestTools.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/render/GRPBackgroundPass.h"
#include "graphic/render/GRPEnvMapPass.h"
#include "graphic/render/GRPOpenGL.h"
#include "graphic/render/GRPRenderTarget.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPTexture.h"
#include "graphic/render/GRPViewport.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPObject.h"

class GRPEnvMapPassTest : public RENDERFIXTURE
{
 protected:
  void SetUp() override
  {
    RENDERFIXTURE::SetUp();
    if (IsSkipped()) return;
    scene = std::make_unique<GRPSCENE>(&screen);
    ASSERT_TRUE(scene->CreateViewport(GRPSCENE_SETUP_ALL));
  }
  void TearDown() override
  {
    scene.reset();
    GRPOBJECTBUILDER::DelInstance();
    GRPMATERIALLIBRARY::DelInstance();
    RENDERFIXTURE::TearDown();
  }

  // A square of side 2 x half across the axis at distance along it, wound
  // both ways, on a node of the object at the origin.
  static GRPELEMENT* Wall(GRPOBJECT* object, int axis, float distance, float half, const GRPCOLOR& colour)
  {
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    std::vector<float> p;
    for (int side = 0; side < 2; side++)
    {
      for (int k = 0; k < 6; k++)
      {
        const int corner = side ? 5 - k : k;
        float point[3];
        point[axis] = distance;
        point[u] = corners[corner][0] * half;
        point[v] = corners[corner][1] * half;
        p.insert(p.end(), point, point + 3);
      }
    }
    GRPELEMENT* element = FromTriangles(p, Program("SDF"), object->CreateNode());
    element->SetColor(colour);
    object->AddElement(element);
    return element;
  }

  static GLPIXEL FaceCentre(GRPRENDERTARGET* target, int face)
  {
    target->Bind(face);
    GLPIXEL pixel = Pixel(GRPENVMAPPASS_FACESIZE / 2, GRPENVMAPPASS_FACESIZE / 2);
    target->Unbind();
    return pixel;
  }

  std::unique_ptr<GRPSCENE> scene;
};

TEST_F(GRPEnvMapPassTest, EachFaceShowsTheObjectOnItsAxisAndTheCameraFollowsTheNode)
{
  // +X red, -X green, +Y blue, -Y yellow, +Z magenta, -Z cyan: the faces'
  // order in the cube map.
  const GRPCOLOR colours[6] = {GRPCOLOR(1.0f, 0.0f, 0.0f, 1.0f), GRPCOLOR(0.0f, 1.0f, 0.0f, 1.0f),
                               GRPCOLOR(0.0f, 0.0f, 1.0f, 1.0f), GRPCOLOR(1.0f, 1.0f, 0.0f, 1.0f),
                               GRPCOLOR(1.0f, 0.0f, 1.0f, 1.0f), GRPCOLOR(0.0f, 1.0f, 1.0f, 1.0f)};
  GRPOBJECT* object = new GRPOBJECT();
  object->SetNode(object->CreateNode());
  for (int face = 0; face < 6; face++)
    Wall(object, face / 2, face % 2 ? -2.0f : 2.0f, 0.5f, colours[face]);
  ASSERT_TRUE(scene->AddObject(object));

  GRPNODE* centre = scene->CreateNode(0.0f, 0.0f, 0.0f);
  GRPENVMAPPASS* environment = new GRPENVMAPPASS(u"environment", centre);
  EXPECT_EQ(0x66u, environment->GetFlags());
  EXPECT_EQ(1, environment->GetPriority());
  EXPECT_EQ(6, environment->GetIterations());
  EXPECT_EQ(0x4500u, environment->GetClearFlags());
  EXPECT_EQ(GRPPASS_TYPE_ENVIRONMENTMAP, environment->GetPassType());
  ASSERT_TRUE(scene->AddPass(environment, true));
  EXPECT_TRUE(environment->IsBorrowingElements());
  EXPECT_EQ(scene->GetMainPass()->GetElements(), environment->GetElements());
  ASSERT_NE(nullptr, environment->GetViewport());
  EXPECT_EQ(std::u16string(u"EnvView"), environment->GetViewport()->GetName()->Get());
  EXPECT_FLOAT_EQ(90.0f, environment->GetViewport()->GetFieldOfView());
  ASSERT_NE(nullptr, environment->GetCamera());
  GRPTEXTURE* cube = environment->GetCamera()->GetColorTexture();
  ASSERT_NE(nullptr, cube);
  EXPECT_TRUE(cube->IsCubeMap());
  ASSERT_NE(nullptr, environment->GetRenderTarget());

  GRPRENDERSTATISTICS::BeginFrame();
  ASSERT_TRUE(scene->Render());
  EXPECT_EQ(GL_NO_ERROR, glGetError());
  // Six faces of six elements, then the main pass's six.
  EXPECT_EQ(42u, GRPRENDERSTATISTICS::elements);
  GLint bound = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(0, bound);
  // The main pass drew after it through its own viewport.
  GLint area[4] = {};
  glGetIntegerv(GL_VIEWPORT, area);
  EXPECT_EQ(kWidth, area[2]);
  EXPECT_EQ(kHeight, area[3]);

  for (int face = 0; face < 6; face++)
  {
    SCOPED_TRACE(face);
    const GRPCOLOR& c = colours[face];
    EXPECT_TRUE(Near(FaceCentre(environment->GetRenderTarget(), face), Rgb(c.GetRed(), c.GetGreen(), c.GetBlue()), 0));
  }

  // The node moves past the +X wall: the next frame's +X face looks away
  // from every wall and shows the cleared colour.
  centre->SetPosition(3.0f, 0.0f, 0.0f);
  ASSERT_TRUE(scene->Render());
  EXPECT_FLOAT_EQ(3.0f, environment->GetCamera()->GetPosition()->x);
  EXPECT_TRUE(Near(FaceCentre(environment->GetRenderTarget(), 0), Rgb(0, 0, 0), 0));
  EXPECT_TRUE(Near(FaceCentre(environment->GetRenderTarget(), 1), Rgb(1, 0, 0), 0));
}

TEST_F(GRPEnvMapPassTest, ASkyBoxShowsTheCubeMapOnlyWhereNothingElseWasDrawn)
{
  // Walls filling every face of the cube map, drawn only by the
  // environment map: their pass lends its list and draws nothing itself.
  const GRPCOLOR colours[6] = {GRPCOLOR(1.0f, 0.0f, 0.0f, 1.0f), GRPCOLOR(0.0f, 1.0f, 0.0f, 1.0f),
                               GRPCOLOR(0.0f, 0.0f, 1.0f, 1.0f), GRPCOLOR(1.0f, 1.0f, 0.0f, 1.0f),
                               GRPCOLOR(1.0f, 0.0f, 1.0f, 1.0f), GRPCOLOR(0.0f, 1.0f, 1.0f, 1.0f)};
  GRPOBJECT* walls = new GRPOBJECT();
  walls->SetNode(walls->CreateNode());
  for (int face = 0; face < 6; face++) Wall(walls, face / 2, face % 2 ? -2.0f : 2.0f, 2.0f, colours[face]);
  GRPPASS* hidden = scene->CreatePass(u"walls", 50, true);
  hidden->SetEnabled(false);
  scene->SetCurrentPass(hidden);
  ASSERT_TRUE(scene->AddObject(walls));
  ASSERT_EQ(6u, hidden->GetElements()->GetSize());
  GRPENVMAPPASS* environment = new GRPENVMAPPASS(u"environment", scene->CreateNode(0.0f, 0.0f, 0.0f));
  ASSERT_TRUE(scene->AddPass(environment, true));
  scene->SetCurrentPass(scene->GetMainPass());

  // The main pass: a red square straight ahead of the camera, which looks
  // down -z from the origin.
  GRPOBJECT* object = new GRPOBJECT();
  object->SetNode(object->CreateNode());
  GRPELEMENT* square = Quad(0.1f, 0.0f, Program("SDF"), object->CreateNode());
  square->GetNode()->SetPosition(0.0f, 0.0f, -1.0f);
  square->SetColor(GRPCOLOR::RED);
  object->AddElement(square);
  ASSERT_TRUE(scene->AddObject(object));
  GRPCAMERA* camera = scene->GetCamera();
  camera->SetPosition(0.0f, 0.0f, 0.0f);
  camera->GetTarget()->SetPosition(0.0f, 0.0f, -1.0f);

  GRPSKYBOXPASS* sky = new GRPSKYBOXPASS();
  const uint32_t cameras = scene->GetCameras()->GetSize();
  ASSERT_TRUE(scene->AddPass(sky));
  EXPECT_EQ(cameras, scene->GetCameras()->GetSize());
  XSTRING name;
  name.Format(u"%s::DiffuseRenderTexture", environment->GetCamera()->GetName()->Get());
  GRPMATERIAL* material = GRPMATERIALLIBRARY::GetInstance()->FindMaterial(name.Get());
  ASSERT_NE(nullptr, material);
  sky->SetMaterial(material);

  ASSERT_TRUE(scene->Render());
  EXPECT_EQ(GL_NO_ERROR, glGetError());
  EXPECT_TRUE(Near(Centre(), Rgb(1, 0, 0), 0));
  // Everywhere else the sky: one of the walls' colours, never the cleared
  // black of the window.
  for (const GLPIXEL& pixel : {Pixel(1, 1), Pixel(30, 1), Pixel(1, 30), Pixel(30, 30), Pixel(16, 2)})
  {
    bool wall = false;
    for (const GRPCOLOR& c : colours)
      wall = wall || Near(pixel, Rgb(c.GetRed(), c.GetGreen(), c.GetBlue()), 0);
    EXPECT_TRUE(wall) << (int)pixel[0] << ", " << (int)pixel[1] << ", " << (int)pixel[2];
  }
}
