// The blending pass: transparent elements leave the current pass for it and
// are drawn blended over the opaque ones; blending goes off and depth writes
// come back when it ends. No camera: the quads lie in clip space.
#include <gtest/gtest.h>

#include <memory>

#include "RenderTestTools.h"
#include "graphic/render/GRPBlendingPass.h"
#include "graphic/render/GRPOpenGL.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPTexture.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPObject.h"

class GRPBlendingPassTest : public RENDERFIXTURE
{
 protected:
  void SetUp() override
  {
    RENDERFIXTURE::SetUp();
    if (IsSkipped()) return;
    scene = std::make_unique<GRPSCENE>(&screen);
    ASSERT_TRUE(scene->CreateViewport(GRPSCENE_SETUP_MAINPASS));
  }
  void TearDown() override
  {
    scene.reset();
    GRPMATERIALLIBRARY::DelInstance();
    RENDERFIXTURE::TearDown();
  }

  // A material of a colour and an opacity, owned by the material library.
  static GRPMATERIAL* Material(const XCHAR* name, const GRPCOLOR& colour, float opacity)
  {
    GRPMATERIAL* material = new GRPMATERIAL();
    material->SetName(name);
    material->GetAttributes()->SetDiffuse(colour);
    material->GetAttributes()->SetTransparency(opacity);
    EXPECT_TRUE(GRPMATERIALLIBRARY::GetInstance()->Add(material));
    return material;
  }

  // An element of the object on a node with the material (may be null).
  GRPELEMENT* Element(GRPOBJECT* object, float half, float z, GRPMATERIAL* material, const char* program = "SDF")
  {
    GRPNODE* node = object->CreateNode();
    if (material) node->SetMaterial(material);
    GRPELEMENT* element = Quad(half, z, Program(program), node);
    object->AddElement(element);
    return element;
  }

  std::unique_ptr<GRPSCENE> scene;
};

TEST_F(GRPBlendingPassTest, HalfRedOverBlueBlendsAndTheStateIsPutBackForTheNextPass)
{
  GRPOBJECT* object = new GRPOBJECT();
  object->SetNode(object->CreateNode());
  // Opaque blue over the whole window, half-transparent red in the middle
  // in front of it (the blending pass does not write depth).
  Element(object, 1.0f, 0.5f, Material(u"blue", GRPCOLOR::BLUE, 1.0f));
  GRPELEMENT* red = Element(object, 0.5f, 0.0f, Material(u"red", GRPCOLOR::RED, 0.5f), "BAS");
  ASSERT_TRUE(scene->AddObject(object));
  GRPPASS* main = scene->GetMainPass();
  ASSERT_EQ(2u, main->GetElements()->GetSize());

  GRPBLENDINGPASS* blending = new GRPBLENDINGPASS(u"blending", GRPBLENDINGMODE_ALPHABLEND);
  EXPECT_EQ(0x86u, blending->GetFlags());
  EXPECT_EQ(200, blending->GetPriority());
  EXPECT_EQ(GRPPASS_TYPE_BLENDING, blending->GetPassType());
  ASSERT_TRUE(scene->AddPass(blending));
  // Moved, not copied; and its untextured material gives it the flat
  // diffuse program in place of its own.
  EXPECT_EQ(1u, main->GetElements()->GetSize());
  ASSERT_EQ(1u, blending->GetElements()->GetSize());
  EXPECT_EQ(red, blending->GetElements()->Get(0));
  EXPECT_EQ(-1, main->GetElements()->Find(red));
  EXPECT_EQ(Program("SDF"), red->GetProgram());
  // A second collect moves nothing.
  EXPECT_EQ(1, blending->CollectTransparentElements());
  EXPECT_EQ(1u, main->GetElements()->GetSize());

  // A plain pass after it: a green quad of half opacity colour, drawn with
  // the default state word, which names neither blending nor depth writes.
  GRPPASS* after = scene->CreatePass(u"after", 300, true);
  GRPNODE* node = scene->CreateNode();
  GRPELEMENT* green = Quad(0.25f, -0.5f, Program("SDF"), node);
  green->SetColor(GRPCOLOR(0.0f, 1.0f, 0.0f, 0.5f));
  object->AddElement(green);
  after->AddElement(green);

  ASSERT_TRUE(scene->Render());
  // 0.5 x (255, 0, 0, 127.5) + 0.5 x (0, 0, 255, 255).
  EXPECT_TRUE(Near(Pixel(10, 10), {128, 0, 127, 191}, 1));
  EXPECT_TRUE(Near(Pixel(2, 2), Rgb(0, 0, 1), 0));
  // Unblended, and it wrote its depth.
  EXPECT_TRUE(Near(Centre(), Rgb(0, 1, 0), 0));
  float depth = -1.0f;
  glReadPixels(16, 16, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  EXPECT_NEAR(0.25f, depth, 0.001f);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(GL_NO_ERROR, glGetError());
}

TEST_F(GRPBlendingPassTest, OnlyTransparentElementsMoveAndTexturedOnesKeepTheirProgram)
{
  GRPTEXTURE* texture = new GRPTEXTURE();
  texture->SetName(u"layer");
  ASSERT_TRUE(GRPMATERIALLIBRARY::GetInstance()->Add(texture));
  GRPMATERIAL* textured = GRPMATERIALLIBRARY::GetInstance()->FindMaterial(u"layer");
  ASSERT_NE(nullptr, textured);
  textured->GetAttributes()->SetTransparency(0.5f);

  GRPOBJECT* object = new GRPOBJECT();
  object->SetNode(object->CreateNode());
  GRPELEMENT* opaque = Element(object, 0.5f, 0.0f, Material(u"opaque", GRPCOLOR::RED, 1.0f), "BAS");
  GRPELEMENT* flagged = Element(object, 0.5f, 0.0f, nullptr, "BAS");
  flagged->SetBlending(true);
  GRPELEMENT* texturedelement = Element(object, 0.5f, 0.0f, textured, "STX");
  GRPELEMENT* plain = Element(object, 0.5f, 0.0f, nullptr, "BAS");
  ASSERT_TRUE(scene->AddObject(object));

  GRPBLENDINGPASS* blending = new GRPBLENDINGPASS(u"blending", 2);
  ASSERT_TRUE(scene->AddPass(blending));
  EXPECT_EQ(2u, blending->GetElements()->GetSize());
  EXPECT_NE(-1, blending->GetElements()->Find(flagged));
  EXPECT_NE(-1, blending->GetElements()->Find(texturedelement));
  EXPECT_NE(-1, scene->GetMainPass()->GetElements()->Find(opaque));
  EXPECT_NE(-1, scene->GetMainPass()->GetElements()->Find(plain));
  EXPECT_EQ(2u, scene->GetMainPass()->GetElements()->GetSize());
  // No material: its own program; a textured material: its own program.
  EXPECT_EQ(Program("BAS"), flagged->GetProgram());
  EXPECT_EQ(Program("STX"), texturedelement->GetProgram());

  // A scene without transparent elements leaves both passes as they are.
  GRPSCENE empty(&screen);
  ASSERT_TRUE(empty.CreateViewport(GRPSCENE_SETUP_MAINPASS));
  GRPBLENDINGPASS* nothing = new GRPBLENDINGPASS(u"blending", 5);
  ASSERT_TRUE(empty.AddPass(nothing));
  EXPECT_EQ(0u, nothing->GetElements()->GetSize());
  // Without a scene: the count it has.
  GRPBLENDINGPASS alone(u"alone", 5);
  EXPECT_EQ(0, alone.CollectTransparentElements());
}
