// Rolling-digit display: where the reels stand for a counter (the reel
// table), the build of the row and its placement, a refused second build,
// and the stencil window clipping the reels, read back as pixels (clip
// space: the scene has no camera).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "TextTestTools.h"
#include "TraceRecorder.h"
#include "base/XInterpolator.h"
#include "graphic/render/GRPPass.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPSlotNumber.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPNode.h"

class GRPSlotNumberTest : public TEXTFIXTURE
{
 protected:
  void SetUp() override
  {
    TEXTFIXTURE::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    scene = std::make_unique<GRPSCENE>(&screen);
    main = scene->CreatePass(u"main", 100, true);
    main->SetDepthTest(false);
    main->SetClearFlags(GL_COLOR_BUFFER_BIT);
    main->SetClearColor(GRPCOLOR(0.0f, 0.0f, 0.0f, 1.0f));
    scene->SetCurrentPass(main);
  }
  void TearDown() override
  {
    scene.reset();
    TEXTFIXTURE::TearDown();
  }

  std::unique_ptr<GRPSCENE> scene;
  GRPPASS* main = nullptr;
};

TEST_F(GRPSlotNumberTest, ReelsStandOnTheCounterDigits)
{
  struct CASE
  {
    unsigned int count, divisor, current, target;
    float fraction;
    std::vector<float> pitches;  // reel 0 (left) first
  };
  const CASE cases[] = {
      {3, 1, 123, 200, 0.0f, {1, 2, 3}},          // counting up, on the digits
      {3, 1, 129, 200, 0.5f, {1, 2.5f, 9.5f}},    // the roll passes the nine
      {3, 1, 125, 100, 0.0f, {1, 2, 5}},          // counting down: carry 1 on each reel
      {3, 1, 125, 100, 0.25f, {1, 2, 5.75f}},     // down, a quarter on the way
      {2, 1000, 12999, 20000, 0.25f, {1, 2.25f}},  // divisor 1000
      {2, 1000, 12500, 20000, 0.25f, {1, 2}},      // not at the last unit: no roll
  };
  for (const CASE& c : cases)
  {
    GRPSLOTNUMBER display(7);
    display.SetDivisor(c.divisor);
    ASSERT_TRUE(display.Create(c.count, scene.get(), u"DejaVu"));
    XINTERPOLATOR counter(XINTERPOLATOR_TYPE_STEPPED);
    counter.SetCurrent(c.current);
    counter.SetTarget(c.target);
    counter.SetFraction(c.fraction);
    display.counter = &counter;
    EXPECT_TRUE(display.UpdateReels(0));
    ASSERT_EQ(c.count, display.GetReels()->GetSize());
    for (unsigned int r = 0; r < c.count; r++)
    {
      EXPECT_NEAR(c.pitches[r] * display.GetDigitPitch(), display.GetReels()->Get(r)->GetNode()->GetPosition()->y, 1e-5f)
          << c.current << " reel " << r;
    }
    // An animated value sets the counter and moves the reels.
    display.SetAnimatedValue(21, 0, 456.0, 0.0);
    EXPECT_EQ(456u, counter.GetCurrent());
    display.counter = nullptr;
    EXPECT_TRUE(display.UpdateReels(0));
  }
}

TEST_F(GRPSlotNumberTest, CreateBuildsTheRowOnceAndPlacesIt)
{
  GRPSLOTNUMBER one(3);
  one.SetAlign(8);
  ASSERT_TRUE(one.Create(1, scene.get(), u"DejaVu"));
  ASSERT_EQ(1u, one.GetReels()->GetSize());
  EXPECT_FLOAT_EQ(0.08f * 2 + 0.22f, one.GetReelPitch());
  EXPECT_FLOAT_EQ(one.GetReelPitch(), one.GetTotalWidth());
  EXPECT_FLOAT_EQ(-one.GetTotalWidth() / 2.0f, one.GetObject()->GetNode()->GetPosition()->x);
  // The reel object and its elements carry the id; the strip's digits run
  // down one digit pitch apart.
  EXPECT_EQ(3, one.GetObject()->GetElements()->Get(0)->GetTag());
  EXPECT_EQ(0, scene->GetPasses()->Get(0)->GetName()->Compare(u"StencilPass"));
  EXPECT_LT(one.GetReels()->Get(0)->GetBoundingBox()->min.y, -9.0f * one.GetDigitPitch());

  GRPSLOTNUMBER three(4);
  three.SetAlign(64);
  ASSERT_TRUE(three.Create(3, scene.get(), u"DejaVu", one.GetPass()));
  EXPECT_EQ(one.GetPass(), three.GetPass());
  EXPECT_FLOAT_EQ(-three.GetTotalWidth() / 4.0f, three.GetObject()->GetNode()->GetPosition()->x);
  // Copies share the first reel's mesh.
  EXPECT_EQ(three.GetReels()->Get(0)->GetMesh(), three.GetReels()->Get(2)->GetMesh());

  // A second build would free what the scene draws: refused.
  TRACERECORDER trace;
  GRPOBJECT* object = one.GetObject();
  EXPECT_FALSE(one.Create(2, scene.get(), u"DejaVu"));
  EXPECT_EQ(object, one.GetObject());
  EXPECT_NE(-1, scene->GetObjects()->Find(object));
  ASSERT_FALSE(trace.lines.empty());
  EXPECT_EQ(0x84, trace.levels.back());

  GRPSLOTNUMBER unknown(5);
  EXPECT_FALSE(unknown.Create(2, scene.get(), u"NoSuchFont"));
  EXPECT_EQ(nullptr, unknown.GetObject());
}

TEST_F(GRPSlotNumberTest, TheStencilWindowClipsTheReels)
{
  GRPSLOTNUMBER display(1);
  ASSERT_TRUE(display.Create(3, scene.get(), u"DejaVu"));
  XINTERPOLATOR counter(XINTERPOLATOR_TYPE_STEPPED);
  counter.SetCurrent(0);
  counter.SetTarget(1);
  display.counter = &counter;
  display.UpdateReels(0);
  display.GetObject()->SetProgram(Program("BAS"));

  // The window's extent in clip space: the shared cube through its node.
  GRPELEMENT* window = display.GetObject()->GetElements()->Get(display.GetObject()->GetElements()->GetSize() - 1);
  GRPMESH* cube = window->GetMesh();
  float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
  GRPNODE* node = window->GetNode();
  // Matrices as a frame leaves them; this frame draws without the window,
  // before any frame has left the stencil test on.
  display.GetPass()->SetEnabled(false);
  ASSERT_TRUE(scene->Render());
  for (uint32_t v = 0; v < cube->GetNVertex(); v++)
  {
    const float* p = cube->GetVertexData()[v].position;
    GRPVECTOR at = node->TransformPoint(GRPVECTOR(p[0], p[1], p[2]));
    const float xy[2] = {at.x, at.y};
    for (int a = 0; a < 2; a++)
    {
      lo[a] = std::min(lo[a], xy[a]);
      hi[a] = std::max(hi[a], xy[a]);
    }
  }
  auto inside = [&](int x, int y, float margin) {
    const float cx = (x + 0.5f) / kWidth * 2.0f - 1.0f;
    const float cy = (y + 0.5f) / kHeight * 2.0f - 1.0f;
    return cx > lo[0] - margin && cx < hi[0] + margin && cy > lo[1] - margin && cy < hi[1] + margin;
  };
  auto count = [&](bool in) {
    std::vector<uint8_t> pixels = ReadPixels();
    int lit = 0;
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < kWidth; x++)
        if (pixels[(y * kWidth + x) * 4] > 0 && inside(x, y, in ? -0.001f : 0.07f) == in) lit++;
    return lit;
  };

  // Without the window the strips run down the frame.
  const int outsidebefore = count(false);
  EXPECT_GT(outsidebefore, 0);

  display.GetPass()->SetEnabled(true);
  ASSERT_TRUE(scene->Render());
  EXPECT_EQ(0, count(false));
  EXPECT_GT(count(true), 0);
}
