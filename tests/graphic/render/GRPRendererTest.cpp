// The renderer: a frame of one or more scenes, a lost context, the
// post-processing that shows the previous frame, and the statistics line.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RenderTestTools.h"
#include "TraceRecorder.h"
#include "base/XFactory.h"
#include "base/XTimer.h"
#include "graphic/render/GRPContext.h"
#include "graphic/render/GRPOpenGL.h"
#include "graphic/render/GRPRenderer.h"
#include "graphic/render/GRPScene.h"
#include "graphic/scene/GRPObject.h"

namespace
{
// Always reports the context as lost, so the renderer's lost-context path runs while the real
// context stays usable.
class LOSTCONTEXT : public GRPCONTEXT
{
 public:
  bool IsLost() override { return true; }
};
}  // namespace

class GRPRendererTest : public RENDERFIXTURE
{
 protected:
  void SetUp() override
  {
    RENDERFIXTURE::SetUp();
    if (IsSkipped()) return;
    // The renderer loads its own library.
    GRPSHADERLIBRARY::DelInstance();
  }
  void TearDown() override
  {
    // End runs before the renderer is destroyed and before RENDERFIXTURE::TearDown, while the
    // fixture's GL context is still set up.
    if (renderer)
    {
      renderer->End();
      renderer.reset();
    }
    RENDERFIXTURE::TearDown();
  }

  // A renderer of one or more scenes, set up as the application does.
  GRPSCENE* Start(bool postprocessing, int scenes = 1, GRPCONTEXT* lost = nullptr)
  {
    // A lost context given by the test replaces the fixture's context; both renderers draw to the
    // fixture's screen.
    renderer = std::make_unique<GRPRENDERER>(&screen, lost ? lost : &context, postprocessing);
    for (int c = 0; c < scenes; c++)
    {
      GRPSCENE* scene = new GRPSCENE(&screen);
      scene->SetName(u"MainScene");
      EXPECT_TRUE(renderer->AddScene(scene));
    }
    // Ini runs after all scenes are added; the first scene is returned for the test to fill.
    EXPECT_TRUE(renderer->Ini());
    return renderer->GetScene(0);
  }

  // A cube on a node of the scene, added as an object.
  static void AddCube(GRPSCENE* scene, float half, const char* key)
  {
    GRPOBJECT* object = new GRPOBJECT();
    // The cube is drawn at its node, which is also the object's node, so the object and the
    // element move together.
    GRPNODE* node = scene->CreateNode();
    object->SetNode(node);
    object->AddElement(Cube(half, Program(key), node));
    ASSERT_TRUE(scene->AddObject(object));
  }

  GRPCONTEXT context;
  std::unique_ptr<GRPRENDERER> renderer;
};

TEST_F(GRPRendererTest, ABasicCubeReadsWhiteWhereItIsAndTheClearColourElsewhere)
{
  TRACERECORDER trace;
  GRPSCENE* scene = Start(false);
  EXPECT_TRUE(trace.Has(u"GRPRENDERER::Ini()"));
  AddCube(scene, 0.5f, "BAS");
  scene->GetMainPass()->SetClearColor(GRPCOLOR(0.2f, 0.4f, 0.6f, 1.0f));
  ASSERT_TRUE(renderer->Update());
  ASSERT_TRUE(renderer->Render());

  EXPECT_TRUE(Near(Centre(), Rgb(1, 1, 1), 0));
  // The tolerance of 1 allows for rounding each channel of the clear colour to 8 bits.
  for (const auto& corner : {std::pair{0, 0}, std::pair{kWidth - 1, 0}, std::pair{0, kHeight - 1}})
    EXPECT_TRUE(Near(Pixel(corner.first, corner.second), Rgb(0.2f, 0.4f, 0.6f), 1));
  // The renderer clears colour, depth and stencil together.
  EXPECT_EQ(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, (int)renderer->GetClearMask());

  EXPECT_EQ(1u, GRPRENDERSTATISTICS::scenes);
  EXPECT_EQ(1u, GRPRENDERSTATISTICS::passes);
  EXPECT_EQ(1u, GRPRENDERSTATISTICS::elements);
  EXPECT_EQ(1u, GRPRENDERSTATISTICS::drawcalls);
  // One cube makes one draw call of 6 faces x 2 = 12 triangles.
  EXPECT_EQ(12u, GRPRENDERSTATISTICS::triangles);
  EXPECT_EQ(GL_NO_ERROR, glGetError());
}

TEST_F(GRPRendererTest, ScenesRenderInIndexOrder)
{
  Start(false, 2);
  AddCube(renderer->GetScene(0), 0.5f, "RED");
  GRPSCENE* second = renderer->GetScene(1);
  AddCube(second, 0.25f, "GRN");
  // The second scene keeps the first one's colours and clears only depth.
  second->GetMainPass()->SetClearFlags(GL_DEPTH_BUFFER_BIT);
  renderer->Update();
  renderer->Render();

  EXPECT_TRUE(Near(Centre(), Rgb(0.3f, 1, 0.3f), 1));
  // 11 pixels right of the centre lies inside the 0.5 cube but outside the 0.25 cube, so the first
  // scene's colour shows there.
  EXPECT_TRUE(Near(Pixel(kWidth / 2 + 11, kHeight / 2), Rgb(1, 0.3f, 0.3f), 1));
  EXPECT_TRUE(Near(Pixel(0, 0), Rgb(0, 0, 0), 1));
  EXPECT_EQ(2u, GRPRENDERSTATISTICS::scenes);

  // Indices out of range give null, and a null scene is refused.
  EXPECT_EQ(nullptr, renderer->GetScene(2));
  EXPECT_EQ(nullptr, renderer->GetScene(-1));
  EXPECT_FALSE(renderer->AddScene(nullptr));
}

TEST_F(GRPRendererTest, ALostContextDrawsNothingButCountsTheFrame)
{
  LOSTCONTEXT lost;
  GRPSCENE* scene = Start(false, 1, &lost);
  AddCube(scene, 0.5f, "BAS");
  renderer->Update();
  ClearTo(0, 0, 1, 1);
  // Render still returns true and the frame still counts, but nothing is drawn over the blue
  // clear.
  const uint32_t frames = GRPRENDERSTATISTICS::totalframes;
  ASSERT_TRUE(renderer->Render());
  EXPECT_EQ(frames + 1, GRPRENDERSTATISTICS::totalframes);
  EXPECT_TRUE(Near(Centre(), Rgb(0, 0, 1), 0));
}

TEST_F(GRPRendererTest, SetClearColourReachesOpenGLAtOnce)
{
  Start(false);
  EXPECT_TRUE(renderer->GetClearColor() == GRPCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
  renderer->SetClearColor(GRPCOLOR(0.1f, 0.1f, 0.1f, 1.0f));
  float colour[4] = {};
  // Read back at once, with no Render in between.
  glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
  EXPECT_FLOAT_EQ(0.1f, colour[0]);
  EXPECT_FLOAT_EQ(1.0f, colour[3]);
}

TEST_F(GRPRendererTest, PostProcessingShowsThePreviousFrame)
{
  GRPSCENE* scene = Start(true);
  ASSERT_NE(nullptr, renderer->GetPingTarget());
  ASSERT_NE(nullptr, renderer->GetFullScreenObject());
  renderer->Update();

  // Each frame the main pass clears to its own colour; the window then shows
  // the frame before (black for the first: the empty "Pong" image).
  const GRPCOLOR colours[] = {GRPCOLOR::RED, GRPCOLOR::GREEN, GRPCOLOR::BLUE};
  const GLPIXEL shown[] = {Rgb(0, 0, 0), Rgb(1, 0, 0), Rgb(0, 1, 0)};
  for (int frame = 0; frame < 3; frame++)
  {
    SCOPED_TRACE(frame);
    // The toggle alternates: false on frames 0 and 2, true on frame 1.
    EXPECT_EQ(frame % 2 == 1, renderer->GetToggle());
    scene->GetMainPass()->SetClearColor(colours[frame]);
    ASSERT_TRUE(renderer->Render());
    // The window framebuffer is bound before reading, since the renderer may leave a target bound
    // after post-processing.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLPIXEL pixel = Centre();
    // Alpha is forced to 255 so that only the colour channels are compared.
    pixel[3] = 255;
    EXPECT_TRUE(Near(pixel, shown[frame], 1));
  }
  EXPECT_EQ(GL_NO_ERROR, glGetError());
}

TEST_F(GRPRendererTest, StatisticsReportEveryFiveSecondsWithTheLastNineRates)
{
  TRACERECORDER trace;
  // End drops any timer left by earlier tests, and the counters are zeroed so their frames do not
  // count here.
  GRPRENDERSTATISTICS::End();
  GRPRENDERSTATISTICS::historysize = 0;
  GRPRENDERSTATISTICS::framesinwindow = 0;
  GRPRENDERSTATISTICS::timer = xfactory->CreateTimer();
  ASSERT_NE(nullptr, GRPRENDERSTATISTICS::timer);
  GRPRENDERSTATISTICS::timer->Reset();

  // 300 frames but no time passed: Update reports nothing before 5 seconds.
  for (int frame = 0; frame < 300; frame++) GRPRENDERSTATISTICS::BeginFrame();
  GRPRENDERSTATISTICS::Update();
  EXPECT_TRUE(trace.lines.empty());

  // After 5 s: 300 / 5 = 60 frames per second, 1000 / 60 = 16.67 ms per frame, and an average of
  // 60.00 over the one rate so far.
  GRPRENDERSTATISTICS::timer->AddSeconds(5);
  GRPRENDERSTATISTICS::Update();
  ASSERT_EQ(1u, trace.lines.size());
  const std::u16string& line = trace.lines[0];
  EXPECT_NE(std::u16string::npos, line.find(u"F(t) [ 16.6"));
  EXPECT_NE(std::u16string::npos, line.find(u"/ 300 ], F(r) [ 60 ], F(a) [ 60.00 ]"));
  EXPECT_NE(std::u16string::npos, line.find(u"T:00"));
  EXPECT_NE(std::u16string::npos, line.find(u"M:00"));
  EXPECT_EQ(0u, GRPRENDERSTATISTICS::framesinwindow);

  // Rates 1 to 10 after the first: the average covers the last nine.
  for (int rate = 1; rate <= 10; rate++)
  {
    // rate * 5 frames over 5 s gives rate frames per second; the history is 60, 1..10, and the
    // last nine rates, 2..10, sum to 54, so 54 / 9 = 6.
    for (int frame = 0; frame < rate * 5; frame++) GRPRENDERSTATISTICS::BeginFrame();
    GRPRENDERSTATISTICS::timer->AddSeconds(5);
    GRPRENDERSTATISTICS::Update();
  }
  EXPECT_EQ(10u, GRPRENDERSTATISTICS::framespersecond);
  EXPECT_DOUBLE_EQ(6.0, GRPRENDERSTATISTICS::averagefps);

  GRPRENDERSTATISTICS::SetOutput(false);
  GRPRENDERSTATISTICS::timer->AddSeconds(5);
  GRPRENDERSTATISTICS::Update();
  // Update still runs with output off but writes no line: 1 + 10 = 11 lines in all.
  EXPECT_EQ(11u, trace.lines.size());
  GRPRENDERSTATISTICS::SetOutput(true);
  GRPRENDERSTATISTICS::End();
  EXPECT_EQ(nullptr, GRPRENDERSTATISTICS::timer);
}
