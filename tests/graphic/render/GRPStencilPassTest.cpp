// The stencil pass: its elements write the pass's tag (or 1) into the
// stencil buffer only, and the passes after it draw where the stencil is 1.
// No camera or viewport: the quads lie in clip space.
#include <gtest/gtest.h>

#include <memory>

#include "RenderTestTools.h"
#include "graphic/render/GRPOpenGL.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPStencilPass.h"
#include "graphic/scene/GRPObject.h"

class GRPStencilPassTest : public RENDERFIXTURE
{
 protected:
  void SetUp() override
  {
    RENDERFIXTURE::SetUp();
    if (IsSkipped()) return;
    scene = std::make_unique<GRPSCENE>(&screen);
    object = new GRPOBJECT();
    object->SetNode(scene->CreateNode());
    scene->GetObjects()->Add(object);
  }
  void TearDown() override
  {
    scene.reset();
    RENDERFIXTURE::TearDown();
  }

  GRPELEMENT* ColourQuad(float half, float z, const GRPCOLOR& colour)
  {
    GRPELEMENT* element = Quad(half, z, Program("SDF"), scene->CreateNode());
    element->SetColor(colour);
    object->AddElement(element);
    return element;
  }

  // A pass after the stencil pass drawing a red quad over the whole window.
  GRPPASS* FullScreenRed()
  {
    GRPPASS* plain = scene->CreatePass(u"plain", 100, true);
    plain->SetDepthTest(false);
    plain->AddElement(ColourQuad(1.0f, 0.0f, GRPCOLOR::RED));
    return plain;
  }

  static int StencilAt(int x, int y)
  {
    uint8_t value = 0;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &value);
    return value;
  }

  std::unique_ptr<GRPSCENE> scene;
  GRPOBJECT* object = nullptr;
};

TEST_F(GRPStencilPassTest, ASquareClipsALaterFullScreenPlaneExactly)
{
  GRPSTENCILPASS* stencil = new GRPSTENCILPASS(u"StencilPass");
  EXPECT_EQ(0x1E26u, stencil->GetFlags());
  EXPECT_EQ(0, stencil->GetPriority());
  EXPECT_EQ(0u, stencil->GetClearFlags());
  ASSERT_TRUE(scene->AddPass(stencil));
  // The square covers clip x, y in [-0.5, 0.5]: pixels 8 to 23.
  stencil->AddElement(ColourQuad(0.5f, 0.0f, GRPCOLOR::GREEN));
  FullScreenRed();
  ClearTo(0.0f, 0.0f, 1.0f, 1.0f);
  ASSERT_TRUE(scene->Render());

  const GLPIXEL red = Rgb(1, 0, 0), blue = Rgb(0, 0, 1);
  for (int y = 0; y < kHeight; y++)
  {
    for (int x = 0; x < kWidth; x++)
    {
      const bool inside = x >= 8 && x < 24 && y >= 8 && y < 24;
      ASSERT_TRUE(Near(Pixel(x, y), inside ? red : blue, 0)) << x << ", " << y;
      ASSERT_EQ(inside ? 1 : 0, StencilAt(x, y)) << x << ", " << y;
    }
  }
  EXPECT_EQ(GRPPASS_TYPE_STENCIL, stencil->GetPassType());
  EXPECT_EQ(0x4500u, stencil->GetClearFlags());
  EXPECT_TRUE(stencil->IsSingleProgram());
  EXPECT_FALSE(stencil->GetUploadLights());
  // The state left for the passes that follow: equal to 1, no writes.
  EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
  GLint function = 0, reference = 0, writemask = 0;
  glGetIntegerv(GL_STENCIL_FUNC, &function);
  glGetIntegerv(GL_STENCIL_REF, &reference);
  glGetIntegerv(GL_STENCIL_WRITEMASK, &writemask);
  EXPECT_EQ(GL_EQUAL, function);
  EXPECT_EQ(1, reference);
  EXPECT_EQ(0, writemask);
  EXPECT_EQ(GL_NO_ERROR, glGetError());
}

TEST_F(GRPStencilPassTest, TheTagIsTheValueWrittenAndOnlyOnePassesTheTest)
{
  struct CASE
  {
    int64_t tag;
    int written;
    bool redinside;
  };
  const CASE cases[] = {{0, 1, true}, {5, 5, false}, {0x100000001LL, 1, true}};
  for (const CASE& test : cases)
  {
    SCOPED_TRACE(test.tag);
    scene->Destroy();
    object = new GRPOBJECT();
    scene->GetObjects()->Add(object);
    GRPSTENCILPASS* stencil = new GRPSTENCILPASS(u"StencilPass");
    stencil->SetTag(test.tag);
    ASSERT_TRUE(scene->AddPass(stencil));
    stencil->AddElement(ColourQuad(0.5f, 0.0f, GRPCOLOR::GREEN));
    FullScreenRed();
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    ASSERT_TRUE(scene->Render());
    EXPECT_EQ(test.written, StencilAt(16, 16));
    EXPECT_EQ(0, StencilAt(2, 2));
    EXPECT_TRUE(Near(Centre(), test.redinside ? Rgb(1, 0, 0) : Rgb(0, 0, 0), 0));
    EXPECT_TRUE(Near(Pixel(2, 2), Rgb(0, 0, 0), 0));
  }
}

TEST_F(GRPStencilPassTest, WithoutElementsTheStencilIsClearedAndEverythingAfterIsClippedAway)
{
  GRPSTENCILPASS* stencil = new GRPSTENCILPASS(u"StencilPass");
  ASSERT_TRUE(scene->AddPass(stencil));
  // A stencil left at 1 by some earlier drawing is cleared by the pass.
  ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
  glClearStencil(1);
  glClear(GL_STENCIL_BUFFER_BIT);
  glClearStencil(0);
  FullScreenRed();
  ASSERT_TRUE(scene->Render());
  EXPECT_EQ(0, StencilAt(16, 16));
  EXPECT_TRUE(Near(Centre(), Rgb(0, 0, 0), 0));

  // Alone, the pass leaves colour writes off: nothing sets them again.
  scene->Destroy();
  ASSERT_TRUE(scene->AddPass(new GRPSTENCILPASS(u"StencilPass")));
  ASSERT_TRUE(scene->Render());
  EXPECT_FALSE(grpopenglstate.colorwrites);
  GLboolean channels[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
  glGetBooleanv(GL_COLOR_WRITEMASK, channels);
  EXPECT_EQ(GL_FALSE, channels[0]);
}
