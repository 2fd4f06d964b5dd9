// Milestones: enter, inside and leave notices while a stack plays, repeats,
// ping-pongs, clamps or pauses, and the actions of each milestone type.

#include <gtest/gtest.h>

#include <vector>

#include "GRPAnimation.h"
#include "GRPAnimationControl.h"
#include "GRPAnimationLayer.h"
#include "GRPAnimationStack.h"
#include "GRPAnimationStackMilestone.h"
#include "GRPAnimationTestTools.h"

namespace
{
// One step of play: 2^32 ticks go through single precision unchanged.
const int64_t S = 4294967296LL;

std::vector<int> Times(int count, std::vector<int> items)
{
  std::vector<int> result;
  for (int c = 0; c < count; c++) result.insert(result.end(), items.begin(), items.end());
  return result;
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
  std::vector<int> result;
  for (auto& p : parts) result.insert(result.end(), p.begin(), p.end());
  return result;
}
}  // namespace

// A stack whose window is 16 steps long (44 frames at 30 frames per second)
// with one layer, and a milestone over frames 12..22: from about 4.36 steps
// to exactly 8 steps.
class GRPAnimationMilestoneTest : public ::testing::Test
{
 protected:
  void SetUp() override
  {
    observer.notices.clear();
    control = new GRPANIMATIONCONTROL();
    stack = new GRPANIMATIONSTACK();
    control->AddStack(stack, 0);
    stack->SetEndTime(16 * S);
    layer = new GRPANIMATIONLAYER();
    layer->SetMaxTime(16 * S);
    stack->AddLayer(layer);

    milestone = new GRPANIMATIONSTACKMILESTONE();
    milestone->SetStartFrame(12.0f);
    milestone->SetEndFrame(22.0f);
    stack->AddMilestone(milestone);
    milestone->AddObserver(&observer);
  }

  void TearDown() override
  {
    delete control;
    control = nullptr;
  }

  // Starts again with a new control.
  void Rebuild()
  {
    TearDown();
    SetUp();
  }

  // Runs updates of one step each; the notices they caused.
  std::vector<int> Run(int updates)
  {
    observer.notices.clear();
    for (int c = 0; c < updates; c++) stack->Update(S);
    return observer.notices;
  }

  ANIMATIONTESTFACTORYSCOPE scope;
  ANIMATIONTESTOBSERVER observer;
  GRPANIMATIONCONTROL* control = nullptr;
  GRPANIMATIONSTACK* stack = nullptr;
  GRPANIMATIONLAYER* layer = nullptr;
  GRPANIMATIONSTACKMILESTONE* milestone = nullptr;
};

TEST_F(GRPAnimationMilestoneTest, FramesBecomeTimesWhenAttached)
{
  EXPECT_EQ(milestone->GetSubjectType(), 27);
  EXPECT_EQ(milestone->GetStartTime(), 18741675473LL);
  EXPECT_EQ(milestone->GetEndTime(), 8 * S);
  EXPECT_EQ(milestone->GetTimeLength(), 8 * S - 18741675473LL);
  EXPECT_EQ(milestone->GetFrameLength(), 10.0f);

  // Attached: setting a frame converts it at once.
  milestone->SetEndFrame(33.0f);
  EXPECT_EQ(milestone->GetEndTime(), 12 * S);
  stack->SetLocalStart(4 * S);
  milestone->SetStartFrameFromLocalStart(0.0f);
  EXPECT_EQ(milestone->GetStartFrame(), 11.0f);
  EXPECT_EQ(milestone->GetStartTime(), 4 * S);

  // Unattached: the frame is stored unchanged.
  GRPANIMATIONSTACKMILESTONE loose;
  loose.SetStartFrameFromLocalStart(5.0f);
  EXPECT_EQ(loose.GetStartFrame(), 5.0f);
  EXPECT_EQ(loose.GetStartTime(), 0);
}

TEST_F(GRPAnimationMilestoneTest, NewMilestoneIsDisabledAndSilent)
{
  EXPECT_TRUE(milestone->IsDisabled());
  EXPECT_TRUE(Run(20).empty());
}

TEST_F(GRPAnimationMilestoneTest, EnableAndDisable)
{
  milestone->SetPassCount(2);
  milestone->SetActive(true);
  EXPECT_FALSE(milestone->IsDisabled());
  EXPECT_EQ(milestone->GetPassCount(), 0);
  milestone->SetPassCount(2);
  milestone->SetActive(false);
  EXPECT_TRUE(milestone->IsDisabled());
  EXPECT_EQ(milestone->GetPassCount(), 0);
  EXPECT_EQ(observer.notices, (std::vector<int>{15, 16}));
}

TEST_F(GRPAnimationMilestoneTest, PlayEntersStaysAndLeaves)
{
  milestone->SetActive(true);
  // The pass sees the layer one update late: the position 5 steps (the
  // first inside the window) is seen in update 6, 8 steps in update 9.
  EXPECT_TRUE(Run(5).empty());
  EXPECT_EQ(Run(1), (std::vector<int>{10, 11}));
  EXPECT_TRUE(milestone->IsInside());
  EXPECT_EQ(Run(2), (std::vector<int>{11, 11}));
  EXPECT_EQ(Run(1), (std::vector<int>{12}));
  EXPECT_FALSE(milestone->IsInside());
  EXPECT_TRUE(Run(5).empty());
  EXPECT_EQ(milestone->GetCurrentTime(), 13 * S);
  EXPECT_EQ(milestone->GetPreviousTime(), 12 * S);
}

TEST_F(GRPAnimationMilestoneTest, RepeatEntersOncePerLoop)
{
  milestone->SetActive(true);
  std::vector<int> loop = {10, 11, 11, 11, 12};
  // The layer wraps in update 16; the next loop's entry comes 16 updates
  // after the first.
  EXPECT_EQ(Run(16), loop);
  EXPECT_EQ(Run(16), loop);
  EXPECT_TRUE(stack->IsFinished());
}

TEST_F(GRPAnimationMilestoneTest, PingPongCrossesTheWindowBothWays)
{
  milestone->SetActive(true);
  stack->SetLoopMode(GRPANIMATIONLAYER_LOOPMODE_PINGPONG);
  EXPECT_EQ(Run(16), (std::vector<int>{10, 11, 11, 11, 12}));
  // Update 17 sees the turn (no movement yet). Moving backwards the previous
  // position is later than the current one, so every pass at or after the
  // end enters and leaves at once; below the end it enters and stays inside
  // until the position reaches the end again going forwards.
  std::vector<int> expected = Join({
      Times(8, {10, 12}),  // positions 15 .. 8 steps
      {10, 11},            // 7 steps
      Times(6, {11}),      // 6 .. 1 steps
      Times(1, {11}),      // 0: turns forwards
      Times(7, {11}),      // 1 .. 7 steps
      {12},                // 8 steps
  });
  EXPECT_EQ(Run(25), expected);
  EXPECT_EQ(layer->GetDirection(), GRPANIMATIONLAYER_DIRECTION_FORWARD);
}

TEST_F(GRPAnimationMilestoneTest, ClampReentersWhileStandingStill)
{
  milestone->SetActive(true);
  stack->SetLoopMode(GRPANIMATIONLAYER_LOOPMODE_NONE);
  EXPECT_EQ(Run(17), (std::vector<int>{10, 11, 11, 11, 12}));
  EXPECT_EQ(layer->GetCurrentTime(), 16 * S);
  // A position that stands still counts as a new entry in every pass.
  EXPECT_EQ(Run(3), Times(3, {10, 12}));
}

TEST_F(GRPAnimationMilestoneTest, PausedLayersAreNotChecked)
{
  milestone->SetActive(true);
  EXPECT_TRUE(Run(5).empty());
  stack->Pause();
  EXPECT_TRUE(Run(10).empty());
  EXPECT_EQ(layer->GetCurrentTime(), 5 * S);
  stack->SetActive(true);
  stack->Play();
  EXPECT_EQ(Run(5), (std::vector<int>{10, 11, 11, 11, 12}));
}

TEST_F(GRPAnimationMilestoneTest, PassesCountEntries)
{
  struct
  {
    int passes;
    int firstloop;
  } table[] = {{0, 0}, {1, 0}, {3, 2}};
  for (auto& row : table)
  {
    Rebuild();
    milestone->SetPasses(row.passes);
    milestone->SetActive(true);
    observer.notices.clear();
    for (int loop = 0; loop < 3; loop++)
    {
      std::vector<int> notices = Run(16);
      bool acts = (row.passes <= 1) || loop == row.firstloop;
      EXPECT_EQ(notices, acts ? (std::vector<int>{10, 11, 11, 11, 12}) : std::vector<int>{10})
          << "passes " << row.passes << " loop " << loop;
      if (row.passes <= 1)
      {
        EXPECT_EQ(milestone->GetPassCount(), 0);
      }
    }
    // The count restarted after the action.
    if (row.passes == 3)
    {
      EXPECT_EQ(milestone->GetPassCount(), 0);
    }
  }
}

TEST_F(GRPAnimationMilestoneTest, NotifyTypeIsEnabledByAnySetActive)
{
  milestone->SetType(GRPANIMATIONSTACKMILESTONE_TYPE_NOTIFY);
  EXPECT_EQ(milestone->GetType(), 7);
  EXPECT_TRUE(milestone->IsDisabled());
  milestone->SetPassCount(1);
  milestone->SetActive(false);
  EXPECT_FALSE(milestone->IsDisabled());
  EXPECT_EQ(milestone->GetPassCount(), 1);
  EXPECT_TRUE(observer.notices.empty());
  EXPECT_EQ(Run(16), (std::vector<int>{10, 18, 11, 11, 11, 12}));
}

TEST_F(GRPAnimationMilestoneTest, HardStopSeeksTheStartAndStops)
{
  milestone->SetType(GRPANIMATIONSTACKMILESTONE_TYPE_HARDSTOP);
  milestone->SetActive(true);
  EXPECT_EQ(Run(8), (std::vector<int>{10, 11}));
  EXPECT_EQ(stack->GetStatus(), 5);
  EXPECT_EQ(layer->GetCurrentTime(), milestone->GetStartTime());
}

TEST_F(GRPAnimationMilestoneTest, FinishJumpsToTheEnd)
{
  milestone->SetType(GRPANIMATIONSTACKMILESTONE_TYPE_FINISH);
  milestone->SetActive(true);
  stack->SetLoopMode(GRPANIMATIONLAYER_LOOPMODE_NONE);
  Run(6);
  EXPECT_TRUE(stack->IsFinished());
  EXPECT_EQ(layer->GetCurrentTime(), 16 * S);

  Rebuild();
  milestone->SetType(GRPANIMATIONSTACKMILESTONE_TYPE_HARDFINISH);
  milestone->SetActive(true);
  EXPECT_EQ(Run(6), (std::vector<int>{10, 11}));
  EXPECT_TRUE(stack->IsFinished());
  EXPECT_EQ(stack->GetStatus(), 5);
}

TEST_F(GRPAnimationMilestoneTest, BounceReversesOnEnterAndLeave)
{
  milestone->SetType(GRPANIMATIONSTACKMILESTONE_TYPE_BOUNCE);
  milestone->SetActive(true);
  stack->SetLoopMode(GRPANIMATIONLAYER_LOOPMODE_NONE);
  Run(6);
  EXPECT_EQ(layer->GetDirection(), GRPANIMATIONLAYER_DIRECTION_BACKWARD);
  milestone->Leave(8 * S);
  EXPECT_EQ(layer->GetDirection(), GRPANIMATIONLAYER_DIRECTION_FORWARD);
}

TEST_F(GRPAnimationMilestoneTest, SpringRestoresTheSpeedAndStopsAtTheEnd)
{
  milestone->SetType(GRPANIMATIONSTACKMILESTONE_TYPE_SPRING);
  milestone->SetActive(true);
  stack->SetSpeed(1.0f);
  Run(6);
  EXPECT_EQ(milestone->GetSavedSpeed(), 1.0f);
  stack->SetSpeed(0.25f);
  Run(10);
  EXPECT_EQ(stack->GetSpeed(), 1.0f);
  EXPECT_TRUE(stack->IsFinished());
  EXPECT_EQ(stack->GetStatus(), 5);
  EXPECT_EQ(layer->GetCurrentTime(), milestone->GetEndTime());
}

TEST_F(GRPAnimationMilestoneTest, DecelerateSlowsWithProgressThenSnapsToTheEnd)
{
  milestone->SetType(GRPANIMATIONSTACKMILESTONE_TYPE_DECCELERATE);
  milestone->SetActive(true);
  milestone->Enter(milestone->GetStartTime());
  EXPECT_TRUE(milestone->IsInside());
  EXPECT_EQ(milestone->GetSavedSpeed(), 1.0f);

  milestone->Inside(milestone->GetStartTime() + milestone->GetTimeLength() / 4);
  EXPECT_FLOAT_EQ(stack->GetSpeed(), 0.75f);

  stack->SetSpeed(0.003f);
  milestone->Inside(milestone->GetStartTime() + milestone->GetTimeLength() / 2);
  EXPECT_EQ(stack->GetSpeed(), 0.003f);
  EXPECT_EQ(layer->GetCurrentTime(), milestone->GetEndTime());
  EXPECT_EQ(stack->GetStatus(), 2);

  // Other types and zero-length windows do not decelerate.
  GRPANIMATIONSTACKMILESTONE* flat = new GRPANIMATIONSTACKMILESTONE();
  flat->SetType(GRPANIMATIONSTACKMILESTONE_TYPE_DECCELERATE);
  flat->SetStartFrame(5.0f);
  flat->SetEndFrame(5.0f);
  stack->AddMilestone(flat);
  flat->SetActive(true);
  flat->Enter(flat->GetStartTime());
  stack->SetSpeed(0.9f);
  flat->Inside(flat->GetStartTime() + 100);
  EXPECT_EQ(stack->GetSpeed(), 0.9f);
}

TEST(GRPAnimationMilestone, DisabledHooksDoNothing)
{
  GRPANIMATIONSTACKMILESTONE milestone;
  ANIMATIONTESTOBSERVER observer;
  milestone.AddObserver(&observer);
  milestone.SetType(GRPANIMATIONSTACKMILESTONE_TYPE_HARDSTOP);
  milestone.Enter(5);
  milestone.Inside(6);
  milestone.Leave(7);
  // The notices go out; the hooks act on nothing.
  EXPECT_EQ(observer.notices, (std::vector<int>{10, 11, 12}));
  EXPECT_FALSE(milestone.IsInside());
  EXPECT_EQ(milestone.GetPassCount(), 0);
  milestone.SetTag(99);
  milestone.Clean();
  EXPECT_EQ(milestone.GetTag(), 0);
}
