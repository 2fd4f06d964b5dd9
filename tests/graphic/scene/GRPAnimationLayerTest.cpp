// Layer play head: advance, repeat, ping-pong, clamp, rewind and seek.

#include <gtest/gtest.h>

#include "GRPAnimation.h"
#include "GRPAnimationControl.h"
#include "GRPAnimationCurve.h"
#include "GRPAnimationLayer.h"
#include "GRPAnimationNode.h"
#include "GRPAnimationStack.h"
#include "GRPAnimationTestTools.h"

namespace
{
const int64_t T = GRPANIMATION_TICKSPERSECOND;
}

// A control with one stack whose window is 0..end, one layer, and a node that
// drives axis 1 of a recording target with a linear curve 0..100 over the
// window and a default value of 7.
class GRPAnimationLayerTest : public ::testing::Test
{
 protected:
  void Build(int64_t end, int loopmode)
  {
    stack = new GRPANIMATIONSTACK();
    control.AddStack(stack, 0);
    stack->SetEndTime(end);
    layer = new GRPANIMATIONLAYER();
    stack->AddLayer(layer);
    layer->SetLoopMode(loopmode);

    node = new GRPANIMATIONNODE();
    layer->AddNode(node);
    node->SetCurveType(GRPANIMATIONCURVETYPE_TRANSLATION);
    curve = TwoKeyCurve(0, 0.0, end, 100.0, 0x4);
    node->AddCurve(1, curve);
    node->GetDefaultValues()->Add(1, 7.0f);
    node->SetTarget(&target);
  }

  ANIMATIONTESTFACTORYSCOPE scope;
  ANIMATIONTESTTARGET target;
  GRPANIMATIONCONTROL control;
  GRPANIMATIONSTACK* stack = nullptr;
  GRPANIMATIONLAYER* layer = nullptr;
  GRPANIMATIONNODE* node = nullptr;
  GRPANIMATIONCURVE* curve = nullptr;
};

TEST_F(GRPAnimationLayerTest, AdvancesEvaluatesAndApplies)
{
  Build(1000, 1);
  EXPECT_EQ(layer->GetMaxTime(), 1000);
  layer->Update(250);
  EXPECT_EQ(layer->GetCurrentTime(), 250);
  EXPECT_EQ(layer->GetPreviousTime(), 0);
  EXPECT_FALSE(layer->IsFinished());
  std::vector<ANIMATIONTESTVALUE> expected = {{1, 1, 7.0, 0.0}, {1, 1, 25.0, 7.0}};
  EXPECT_EQ(target.calls, expected);

  layer->SetSpeed(2.0f);
  layer->Update(100);
  EXPECT_EQ(layer->GetCurrentTime(), 450);

  // Held and stopped layers still evaluate but do not move.
  for (int status : {3, 5})
  {
    layer->SetStatus(status);
    target.calls.clear();
    layer->Update(100);
    EXPECT_EQ(layer->GetCurrentTime(), 450);
    EXPECT_EQ(target.Last(1), 45.0);
  }

  // An inactive layer does nothing at all.
  layer->SetStatus(2);
  layer->Pause();
  target.calls.clear();
  layer->Update(100);
  EXPECT_EQ(layer->GetCurrentTime(), 450);
  EXPECT_TRUE(target.calls.empty());
}

TEST_F(GRPAnimationLayerTest, RepeatCarriesTheOvershootAndWritesDefaults)
{
  const int64_t E = 1000;
  Build(E, GRPANIMATIONLAYER_LOOPMODE_REPEAT);
  layer->SetCurrentTime(E - 10);
  layer->Update(30);
  EXPECT_EQ(layer->GetCurrentTime(), 20);
  EXPECT_TRUE(layer->IsFinished());
  // The rewind inside the wrap wrote the default last.
  ASSERT_FALSE(target.calls.empty());
  EXPECT_EQ(target.calls.back(), (ANIMATIONTESTVALUE{1, 1, 7.0, 0.0}));

  layer->Update(30);
  EXPECT_EQ(layer->GetCurrentTime(), 50);
  EXPECT_FALSE(layer->IsFinished());
  EXPECT_EQ(target.Last(1), 5.0);

  // A window that starts later: the overshoot lands after the start.
  stack->SetStartTime(100);
  layer->SetCurrentTime(E - 10);
  layer->Update(30);
  EXPECT_EQ(layer->GetCurrentTime(), 120);
}

TEST_F(GRPAnimationLayerTest, PingPongTurnsAtBothEnds)
{
  const int64_t E = 1000;
  Build(E, GRPANIMATIONLAYER_LOOPMODE_PINGPONG);
  layer->SetCurrentTime(E - 10);
  layer->Update(30);
  EXPECT_EQ(layer->GetCurrentTime(), E + 20);
  EXPECT_EQ(layer->GetDirection(), GRPANIMATIONLAYER_DIRECTION_BACKWARD);
  EXPECT_TRUE(layer->IsFinished());

  layer->Update(30);
  EXPECT_EQ(layer->GetCurrentTime(), E - 10);
  EXPECT_FALSE(layer->IsFinished());

  layer->Update(E);
  EXPECT_EQ(layer->GetCurrentTime(), 0);
  EXPECT_EQ(layer->GetDirection(), GRPANIMATIONLAYER_DIRECTION_FORWARD);
  EXPECT_FALSE(layer->IsFinished());

  layer->Update(40);
  EXPECT_EQ(layer->GetCurrentTime(), 40);
}

TEST_F(GRPAnimationLayerTest, ClampHoldsTheEnd)
{
  const int64_t E = 1000;
  Build(E, GRPANIMATIONLAYER_LOOPMODE_NONE);
  layer->SetCurrentTime(E - 10);
  for (int update = 0; update < 3; update++)
  {
    layer->Update(30);
    EXPECT_EQ(layer->GetCurrentTime(), E);
    EXPECT_TRUE(layer->IsFinished());
    EXPECT_EQ(target.Last(1), 100.0);
  }
}

TEST_F(GRPAnimationLayerTest, BackwardSteps)
{
  Build(1000, GRPANIMATIONLAYER_LOOPMODE_NONE);
  layer->ToggleDirection();
  layer->SetSpeed(0.5f);
  layer->SetCurrentTime(100);
  // The test is against the unscaled delta: 150 clamps at 0 though the
  // scaled step is only 75.
  layer->Update(150);
  EXPECT_EQ(layer->GetCurrentTime(), 0);
  EXPECT_FALSE(layer->IsFinished());

  layer->SetCurrentTime(500);
  layer->Update(100);
  EXPECT_EQ(layer->GetCurrentTime(), 450);
}

TEST_F(GRPAnimationLayerTest, BackwardRepeatWrapsToTheEnd)
{
  Build(1000, GRPANIMATIONLAYER_LOOPMODE_REPEAT);
  layer->ToggleDirection();
  layer->SetCurrentTime(100);
  layer->Update(150);
  EXPECT_EQ(layer->GetCurrentTime(), 950);
  EXPECT_FALSE(layer->IsFinished());
  EXPECT_EQ(layer->GetDirection(), GRPANIMATIONLAYER_DIRECTION_BACKWARD);

  // An overshoot longer than the window still lands inside it.
  layer->SetCurrentTime(100);
  layer->Update(2400);
  EXPECT_EQ(layer->GetCurrentTime(), 700);

  // Landing exactly on the start wraps to the end.
  layer->SetCurrentTime(100);
  layer->Update(100);
  EXPECT_EQ(layer->GetCurrentTime(), 1000);
}

TEST_F(GRPAnimationLayerTest, RewindAndGoToEnd)
{
  Build(1000, GRPANIMATIONLAYER_LOOPMODE_REPEAT);
  layer->SetCurrentTime(600);
  layer->SetFinished(true);
  layer->SetStatus(4);
  target.calls.clear();
  layer->Rewind();
  EXPECT_EQ(layer->GetCurrentTime(), 0);
  EXPECT_FALSE(layer->IsFinished());
  EXPECT_EQ(layer->GetStatus(), 2);
  std::vector<ANIMATIONTESTVALUE> expected = {{1, 1, 7.0, 0.0}};
  EXPECT_EQ(target.calls, expected);

  stack->SetLocalStart(300);
  layer->Rewind();
  EXPECT_EQ(layer->GetCurrentTime(), 300);

  layer->SetStatus(4);
  layer->SetFinished(true);
  layer->GoToEnd();
  EXPECT_EQ(layer->GetCurrentTime(), 1000);
  EXPECT_FALSE(layer->IsFinished());
  EXPECT_EQ(layer->GetStatus(), 2);
}

TEST_F(GRPAnimationLayerTest, SeekFrame)
{
  // Two seconds at 30 frames per second: 60 frames.
  Build(2 * T, GRPANIMATIONLAYER_LOOPMODE_NONE);
  layer->SeekFrame(30);
  EXPECT_EQ(layer->GetCurrentTime(), T);
  EXPECT_EQ(layer->GetPreviousTime(), T);
  EXPECT_EQ(layer->GetCurrentFrame(), 30);
  EXPECT_EQ(target.Last(1), 50.0);

  // Beyond the end clamps to the end; an inactive layer is moved too and
  // stays inactive.
  layer->SetActive(false);
  layer->SeekFrame(500);
  EXPECT_EQ(layer->GetCurrentTime(), 2 * T);
  EXPECT_TRUE(layer->IsFinished());
  EXPECT_FALSE(layer->IsActive());

  layer->SetActive(true);
  layer->SeekFrame(-5);
  EXPECT_EQ(layer->GetCurrentTime(), 0);
}

TEST_F(GRPAnimationLayerTest, SeekToTheLastFrameOfARepeatingLayerLandsOnTheStart)
{
  Build(2 * T, GRPANIMATIONLAYER_LOOPMODE_REPEAT);
  stack->SetStartTime(0);
  for (int64_t frame : {60, 61, 1000})
  {
    layer->SeekFrame(frame);
    EXPECT_EQ(layer->GetCurrentTime(), 0) << "frame " << frame;
  }
}

TEST(GRPAnimationLayer, WithoutAStackTheWindowIsEmpty)
{
  GRPANIMATIONLAYER layer;
  layer.SetLoopMode(GRPANIMATIONLAYER_LOOPMODE_NONE);
  layer.Update(500);
  EXPECT_EQ(layer.GetCurrentTime(), 0);
  EXPECT_TRUE(layer.IsFinished());
  layer.SetCurrentTime(77);
  layer.SeekFrame(3);
  EXPECT_EQ(layer.GetCurrentTime(), 77);
  EXPECT_EQ(layer.GetCurrentFrame(), 0);

  // A curve is held once; null curves and nodes are ignored.
  GRPANIMATIONCURVE* curve = new GRPANIMATIONCURVE();
  layer.AddCurve(curve);
  layer.AddCurve(curve);
  layer.AddCurve(nullptr);
  layer.AddNode(nullptr);
  EXPECT_EQ(layer.GetCurves()->GetSize(), 1u);
  EXPECT_EQ(layer.GetNodes()->GetSize(), 0u);
}
