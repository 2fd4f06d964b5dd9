// The reflection pass: the mirror marks its pixels in the stencil buffer,
// the other elements are drawn mirrored through y = 0 only inside it, and
// the passes after it draw normally again. A perspective camera looks down
// at a horizontal mirror; expected pixels come from projecting the points
// with the main pass's view-projection.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

#include "RenderTestTools.h"
#include "graphic/render/GRPOpenGL.h"
#include "graphic/render/GRPReflectionPass.h"
#include "graphic/render/GRPScene.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPObject.h"

class GRPReflectionPassTest : public RENDERFIXTURE
{
 protected:
  void SetUp() override
  {
    RENDERFIXTURE::SetUp();
    if (IsSkipped()) return;
    scene = std::make_unique<GRPSCENE>(&screen);
    ASSERT_TRUE(scene->CreateViewport(GRPSCENE_SETUP_ALL));
    scene->GetCamera()->SetPosition(0.0f, 4.0f, 6.0f);
    // The reflection is the only colour drawn under the mirror: the main
    // pass clears depth only.
    scene->GetMainPass()->SetClearFlags(GL_DEPTH_BUFFER_BIT);
    object = new GRPOBJECT();
    object->SetNode(object->CreateNode());
  }
  void TearDown() override
  {
    scene.reset();
    RENDERFIXTURE::TearDown();
  }

  GRPELEMENT* Add(GRPELEMENT* element, const GRPCOLOR& colour, float x, float y, float z)
  {
    element->GetNode()->SetPosition(x, y, z);
    element->SetColor(colour);
    object->AddElement(element);
    return element;
  }

  // A square in the plane y = 0, x and z in [-half, half], wound both ways.
  GRPELEMENT* Mirror(float half)
  {
    const float h = half;
    const float p[] = {-h, 0, -h, -h, 0, h, h, 0, h, -h, 0, -h, h, 0, h, h, 0, -h,
                       -h, 0, -h, h, 0, h, -h, 0, h, -h, 0, -h, h, 0, -h, h, 0, h};
    return FromTriangles(std::vector<float>(p, p + 36), Program("SDF"), object->CreateNode());
  }

  // The window pixel of a world point seen by the main pass.
  std::pair<int, int> Where(float x, float y, float z)
  {
    const float* m = scene->GetMainPass()->GetViewProjectionMatrix()->m;
    const float cx = m[0] * x + m[4] * y + m[8] * z + m[12];
    const float cy = m[1] * x + m[5] * y + m[9] * z + m[13];
    const float cw = m[3] * x + m[7] * y + m[11] * z + m[15];
    const int px = (int)std::floor((cx / cw + 1.0f) * 0.5f * kWidth);
    const int py = (int)std::floor((cy / cw + 1.0f) * 0.5f * kHeight);
    EXPECT_TRUE(px >= 0 && px < kWidth && py >= 0 && py < kHeight) << px << ", " << py;
    return {px, py};
  }
  GLPIXEL Seen(float x, float y, float z)
  {
    const std::pair<int, int> at = Where(x, y, z);
    return Pixel(at.first, at.second);
  }

  std::unique_ptr<GRPSCENE> scene;
  GRPOBJECT* object = nullptr;
};

TEST_F(GRPReflectionPassTest, TheMirroredCopyAppearsBelowTheMirrorAndOnlyInsideIt)
{
  const GRPCOLOR grey(0.5f, 0.5f, 0.5f, 1.0f);
  GRPELEMENT* mirror = Add(Mirror(1.5f), grey, 0, 0, 0);
  mirror->SetMirror(true);
  // Above the mirror: a red cube whose image falls inside the mirror, a
  // one-sided green square facing the camera whose image falls outside.
  Add(Cube(0.3f, Program("SDF"), object->CreateNode()), GRPCOLOR::RED, 0, 1, 0);
  Add(Quad(0.3f, 0.0f, Program("SDF"), object->CreateNode()), GRPCOLOR::GREEN, 2.5f, 1, 0);
  Add(Cube(0.2f, Program("SDF"), object->CreateNode()), GRPCOLOR::BLUE, -2.5f, 1, 0);
  Add(Cube(0.2f, Program("SDF"), object->CreateNode()), GRPCOLOR::YELLOW, 0, 2, -2);
  ASSERT_TRUE(scene->AddObject(object));

  GRPREFLECTIONPASS* reflection = new GRPREFLECTIONPASS(u"reflection");
  EXPECT_EQ(0, reflection->GetPriority());
  EXPECT_EQ(3, reflection->GetIterations());
  EXPECT_EQ(GRPPASS_TYPE_REFLECTION, reflection->GetPassType());
  EXPECT_FALSE(reflection->IsBorrowingElements());
  // Without a scene there is nothing to collect.
  reflection->CollectElements();
  EXPECT_EQ(0u, reflection->GetMirrors()->GetSize());
  ASSERT_TRUE(scene->AddPass(reflection));
  reflection->CollectElements();
  EXPECT_EQ(1u, reflection->GetMirrors()->GetSize());
  EXPECT_EQ(4u, reflection->GetReflected()->GetSize());
  EXPECT_EQ(5u, scene->GetMainPass()->GetElements()->GetSize());
  // The mirror is drawn here only.
  ASSERT_TRUE(scene->GetMainPass()->RemoveElement(mirror));

  ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
  ASSERT_TRUE(scene->Render());
  EXPECT_EQ(GL_NO_ERROR, glGetError());

  // The mirror itself, away from any image.
  EXPECT_TRUE(Near(Seen(1.2f, 0, 1.2f), Rgb(0.5f, 0.5f, 0.5f), 1));
  // The red cube and its image below the mirror, inside it.
  EXPECT_TRUE(Near(Seen(0, 1, 0), Rgb(1, 0, 0), 0));
  EXPECT_TRUE(Near(Seen(0, -1, 0), Rgb(1, 0, 0), 0));
  // The green square's image lies outside the mirror: clipped away by the
  // stencil, the cleared colour shows.
  EXPECT_TRUE(Near(Seen(2.5f, -1, 0), Rgb(0, 0, 0), 0));
  // The square itself, drawn by the main pass after the reflection: the
  // stencil no longer clips and back faces are culled again (a front-face
  // cull would remove it).
  EXPECT_TRUE(Near(Seen(2.5f, 1, 0), Rgb(0, 1, 0), 0));
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
  GLint cullface = 0;
  glGetIntegerv(GL_CULL_FACE_MODE, &cullface);
  EXPECT_EQ(GL_BACK, cullface);

  // The mirror's pixels hold 1 in the stencil, the rest 0.
  uint8_t inside = 0, outside = 9;
  const std::pair<int, int> at = Where(1.2f, 0, 1.2f);
  glReadPixels(at.first, at.second, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &inside);
  glReadPixels(0, kHeight - 1, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &outside);
  EXPECT_EQ(1, inside);
  EXPECT_EQ(0, outside);

  // A second frame draws the same picture.
  ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
  ASSERT_TRUE(scene->Render());
  EXPECT_TRUE(Near(Seen(0, -1, 0), Rgb(1, 0, 0), 0));
  EXPECT_TRUE(Near(Seen(2.5f, -1, 0), Rgb(0, 0, 0), 0));

  // Elements deleted while their list is not the one lent to the draw loop
  // leave it all the same (the frame ended lending the reflected list).
  GRPELEMENT* yellow = object->GetElements()->Get(4);
  ASSERT_NE(-1, reflection->GetReflected()->Find(yellow));
  ASSERT_TRUE(object->GetElements()->Delete(yellow));
  delete yellow;
  EXPECT_EQ(3u, reflection->GetReflected()->GetSize());
  ASSERT_TRUE(object->GetElements()->Delete(mirror));
  delete mirror;
  EXPECT_EQ(0u, reflection->GetMirrors()->GetSize());
  ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
  ASSERT_TRUE(scene->Render());
  // No mirror, no stencil mark: no image either.
  EXPECT_TRUE(Near(Seen(0, -1, 0), Rgb(0, 0, 0), 0));
  EXPECT_TRUE(Near(Seen(0, 1, 0), Rgb(1, 0, 0), 0));
}
