// Stack play state: speed with acceleration and deceleration, stop, pause,
// rewind, seek and node search.

#include <gtest/gtest.h>

#include "GRPAnimation.h"
#include "GRPAnimationControl.h"
#include "GRPAnimationCurve.h"
#include "GRPAnimationLayer.h"
#include "GRPAnimationNode.h"
#include "GRPAnimationStack.h"
#include "GRPAnimationStackMilestone.h"
#include "GRPAnimationTestTools.h"

namespace
{
// Drives one stack directly with Update(delta) in raw ticks, without the control's timer, and
// checks how stack speed, acceleration and play state reach its two layers. SetUp registers the
// stack under id 0, gives it a ten-second end and two layers capped at ten seconds, and puts one
// animation node with a target and a single default value on the second layer. target.calls then
// counts every value the stack writes. Status 2 is what a playing stack reports here, and 5 what
// Stop or an inactive stack leaves.
const int64_t T = GRPANIMATION_TICKSPERSECOND;
}

class GRPAnimationStackTest : public ::testing::Test
{
 protected:
  void SetUp() override
  {
    stack = new GRPANIMATIONSTACK();
    control.AddStack(stack, 0);
    stack->SetEndTime(10 * T);
    for (int c = 0; c < 2; c++)
    {
      layers[c] = new GRPANIMATIONLAYER();
      layers[c]->SetMaxTime(10 * T);
      stack->AddLayer(layers[c]);
    }
    node = new GRPANIMATIONNODE();
    layers[1]->AddNode(node);
    node->SetTarget(&target);
    // With no curve, this default on channel 1 is the one value the node writes, the single call
    // counted after Stop and Rewind.
    node->GetDefaultValues()->Add(1, 3.0f);
  }

  ANIMATIONTESTFACTORYSCOPE scope;
  ANIMATIONTESTTARGET target;
  GRPANIMATIONCONTROL control;
  GRPANIMATIONSTACK* stack = nullptr;
  GRPANIMATIONLAYER* layers[2] = {};
  GRPANIMATIONNODE* node = nullptr;
};

TEST_F(GRPAnimationStackTest, SpeedScalesEveryLayer)
{
  stack->SetSpeed(0.5f);
  // Delta 1000 at speed 0.5 gives 500 ticks, applied to the stack's own time and to each layer.
  stack->Update(1000);
  EXPECT_EQ(stack->GetTime(), 500);
  EXPECT_EQ(stack->GetLastTime(), 500);
  EXPECT_EQ(layers[0]->GetCurrentTime(), 500);
  EXPECT_EQ(layers[1]->GetCurrentTime(), 500);
  EXPECT_EQ(stack->GetStatus(), 2);
}

TEST_F(GRPAnimationStackTest, AccelerationGrowsWithoutLimit)
{
  stack->SetAcceleration(0.01f);
  float expected = 1.0f;
  // The expected speed repeats the stack's float steps in the same order, adding the acceleration
  // and subtracting a zero deceleration, so the exact comparison holds; after 200 updates it is
  // about 3, with no cap.
  for (int frame = 0; frame < 200; frame++)
  {
    stack->Update(1000);
    expected = expected + 0.01f;
    expected = expected - 0.0f;
  }
  EXPECT_EQ(stack->GetSpeed(), expected);
  EXPECT_GT(stack->GetSpeed(), 2.9f);
}

TEST_F(GRPAnimationStackTest, DecelerationBeyondZeroRunsBackwards)
{
  layers[0]->SetCurrentTime(5000);
  stack->SetSpeed(0.0f);
  stack->SetAcceleration(0.25f);
  stack->SetDeceleration(0.75f);
  // Speed changes before the delta is scaled: 0 + 0.25 - 0.75 = -0.5, so 1000 ticks become -500
  // and layer 0 moves from 5000 to 4500.
  stack->Update(1000);
  EXPECT_EQ(stack->GetSpeed(), -0.5f);
  EXPECT_EQ(stack->GetTime(), -500);
  EXPECT_EQ(layers[0]->GetCurrentTime(), 4500);
}

TEST_F(GRPAnimationStackTest, StopRunsOneUpdateOnlyTheFirstTime)
{
  stack->Update(1000);
  target.calls.clear();
  // The first Stop marks the stack and its layers 5 and runs one update with delta 0, which writes
  // the node's default once.
  EXPECT_TRUE(stack->Stop());
  EXPECT_EQ(stack->GetStatus(), 5);
  EXPECT_EQ(layers[0]->GetStatus(), 5);
  // The update with delta 0 showed the stopped position.
  EXPECT_EQ(target.calls.size(), 1u);

  target.calls.clear();
  // A second Stop still returns true but runs no update.
  EXPECT_TRUE(stack->Stop());
  EXPECT_TRUE(target.calls.empty());

  // Stopped: time stands still.
  stack->Update(1000);
  EXPECT_EQ(layers[0]->GetCurrentTime(), 1000);
  EXPECT_EQ(stack->GetStatus(), 5);

  // A layer set playing brings the stack back at its next update; layers
  // handled later in that pass still get no time.
  layers[1]->Play();
  stack->Update(1000);
  EXPECT_EQ(stack->GetStatus(), 2);
  EXPECT_EQ(layers[0]->GetCurrentTime(), 1000);
  EXPECT_EQ(layers[1]->GetCurrentTime(), 1000);
  // Play on the stack lets both layers run, so the next 1000 moves each to 2000.
  stack->Play();
  stack->Update(1000);
  EXPECT_EQ(layers[0]->GetCurrentTime(), 2000);
  EXPECT_EQ(layers[1]->GetCurrentTime(), 2000);
}

TEST_F(GRPAnimationStackTest, PauseIsNotUndoneByPlay)
{
  stack->Update(1000);
  // Pause makes the layers inactive; Play alone does not reactivate them, so layer 0 stays at
  // 1000.
  stack->Pause();
  EXPECT_FALSE(layers[0]->IsActive());
  stack->Play();
  stack->Update(1000);
  EXPECT_EQ(layers[0]->GetCurrentTime(), 1000);

  // Only after SetActive(true) does Play let the layers advance again.
  stack->SetActive(true);
  stack->Play();
  stack->Update(1000);
  EXPECT_EQ(layers[0]->GetCurrentTime(), 2000);
}

TEST_F(GRPAnimationStackTest, ActiveFlagAloneLeavesTheLayers)
{
  // SetActiveFlag changes only the stack's own flag, while SetActive passes the state to every
  // layer; setting the flag afterwards leaves layer 1 inactive.
  stack->SetActiveFlag(0);
  EXPECT_FALSE(stack->IsActive());
  EXPECT_TRUE(layers[0]->IsActive());
  stack->SetActive(false);
  stack->SetActiveFlag(1);
  EXPECT_TRUE(stack->IsActive());
  EXPECT_FALSE(layers[1]->IsActive());
}

TEST_F(GRPAnimationStackTest, InactiveStackMarksItselfStopped)
{
  stack->SetActive(false);
  layers[0]->SetActive(true);
  layers[0]->Play();
  // An inactive stack stops itself on Update even with an active, playing layer, and that layer
  // gets no time.
  stack->Update(1000);
  EXPECT_EQ(stack->GetStatus(), 5);
  EXPECT_EQ(layers[0]->GetCurrentTime(), 0);
}

TEST_F(GRPAnimationStackTest, FinishedLatchAndRewind)
{
  stack->SetLoopMode(GRPANIMATIONLAYER_LOOPMODE_REPEAT);
  // 11 s passes the 10 s end and sets the finished flag even in repeat mode; a later small update
  // does not clear it.
  stack->Update(11 * T);
  EXPECT_TRUE(stack->IsFinished());
  stack->Update(5);
  EXPECT_TRUE(stack->IsFinished());

  stack->SetLocalStart(2000);
  target.calls.clear();
  // Rewind clears the flag, moves the layers to the local start 2000 and writes the node's default
  // once.
  EXPECT_TRUE(stack->Rewind());
  EXPECT_FALSE(stack->IsFinished());
  EXPECT_EQ(layers[0]->GetCurrentTime(), 2000);
  EXPECT_EQ(target.calls.size(), 1u);

  stack->SetFinished(1);
  // GoToEnd also clears the flag and puts the layers at the 10 s end.
  EXPECT_TRUE(stack->GoToEnd());
  EXPECT_FALSE(stack->IsFinished());
  EXPECT_EQ(layers[1]->GetCurrentTime(), 10 * T);

  // Each layer's direction flips and both then report 1.
  stack->ToggleDirection();
  EXPECT_EQ(layers[0]->GetDirection(), 1);
  EXPECT_EQ(layers[1]->GetDirection(), 1);
}

TEST_F(GRPAnimationStackTest, SeekFrameAndStop)
{
  // Ten seconds at 30 frames per second.
  EXPECT_EQ(stack->GetFrameCount(), 301);
  // Frame 150 of frames 0 to 300 is the middle, 5 s on both layers, and the stack is left stopped
  // there.
  stack->SeekFrameAndStop(150);
  EXPECT_EQ(layers[0]->GetCurrentTime(), 5 * T);
  EXPECT_EQ(layers[1]->GetCurrentTime(), 5 * T);
  EXPECT_EQ(stack->GetCurrentFrame(), 150);
  EXPECT_EQ(stack->GetStatus(), 5);
}

TEST_F(GRPAnimationStackTest, StartDisablesMilestonesAndPlays)
{
  GRPANIMATIONSTACKMILESTONE* milestone = new GRPANIMATIONSTACKMILESTONE();
  // AddMilestone sets the milestone's stack and refuses null and a milestone it already holds.
  ASSERT_TRUE(stack->AddMilestone(milestone));
  EXPECT_FALSE(stack->AddMilestone(nullptr));
  EXPECT_FALSE(stack->AddMilestone(milestone));
  EXPECT_EQ(stack->GetMilestones()->GetSize(), 1u);
  EXPECT_EQ(stack->GetMilestone(0), milestone);
  EXPECT_EQ(milestone->GetStack(), stack);
  milestone->SetActive(true);
  ANIMATIONTESTOBSERVER observer;
  milestone->AddObserver(&observer);

  layers[0]->Stop();
  stack->SetFinished(1);
  // With layer 0 stopped and the stack marked finished, Start disables the active milestone, which
  // sends notice 16 to its observer, then plays the layer again and clears the flag.
  stack->Start();
  EXPECT_TRUE(milestone->IsDisabled());
  EXPECT_EQ(observer.notices, std::vector<int>{16});
  EXPECT_EQ(layers[0]->GetStatus(), 2);
  EXPECT_FALSE(stack->IsFinished());
}

TEST_F(GRPAnimationStackTest, FindNode)
{
  GRPANIMATIONCURVE* curve = new GRPANIMATIONCURVE();
  node->AddCurve(2, curve);
  node->SetCurveType(GRPANIMATIONCURVETYPE_ROTATION);
  node->SetTargetName(u"Arm");

  GRPANIMATIONNODE* other = new GRPANIMATIONNODE();
  layers[0]->AddNode(other);
  other->SetTargetName(u"Arm");
  other->SetCurveType(GRPANIMATIONCURVETYPE_TRANSLATION);
  other->AddCurve(2, new GRPANIMATIONCURVE());

  // A match needs the exact target name, with case and trailing space, plus the curve type and an
  // axis that holds a curve; axis 1 has none on either node.
  EXPECT_EQ(stack->FindNode(u"Arm", GRPANIMATIONCURVETYPE_ROTATION, 2), node);
  EXPECT_EQ(stack->FindNode(u"Arm", GRPANIMATIONCURVETYPE_TRANSLATION, 2), other);
  EXPECT_EQ(stack->FindNode(u"Arm", GRPANIMATIONCURVETYPE_ROTATION, 1), nullptr);
  EXPECT_EQ(stack->FindNode(u"arm", GRPANIMATIONCURVETYPE_ROTATION, 2), nullptr);
  EXPECT_EQ(stack->FindNode(u"Arm ", GRPANIMATIONCURVETYPE_ROTATION, 2), nullptr);
}
