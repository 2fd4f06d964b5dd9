// The whole animation tree driving scene nodes over a simulated second of
// 16 ms frames: control, stacks, layers, curves and nodes together.

#include <gtest/gtest.h>

#include "GRPAnimation.h"
#include "GRPAnimationControl.h"
#include "GRPAnimationCurve.h"
#include "GRPAnimationLayer.h"
#include "GRPAnimationNode.h"
#include "GRPAnimationStack.h"
#include "GRPAnimationTestTools.h"
#include "GRPNode.h"

namespace
{
// Plays a one-second take through the control by moving the simulated clock 16 ms and calling
// Update once per frame, then reads what the animation nodes wrote into a GRPNODE's position,
// rotation and scale. AddTake builds stack, layer and three animation nodes, each with one two-key
// curve on one axis and the same target. Expected values come from the tick count: u = ticks / T
// is the fraction of the second, and a linear curve gives v0 + (v1 - v0) * u.
const int64_t T = GRPANIMATION_TICKSPERSECOND;
// One 16 ms frame at speed 1, after the single-precision rounding.
const int64_t FRAME = 738978560LL;
}  // namespace

// One stack of one second: the node moves x from 0 to 10 (linear), turns
// z from 0 to 90 (auto-tangent ease) and scales y from 1 to 3 (linear) with
// scale defaults 1, 1, 1.
class GRPAnimationPlaybackTest : public ::testing::Test
{
 protected:
  // The loop mode is set last, after AddLayer, because the stack passes its loop mode on to its
  // layers.
  GRPANIMATIONSTACK* AddTake(unsigned int id, GRPNODE* target, int loopmode)
  {
    GRPANIMATIONSTACK* stack = new GRPANIMATIONSTACK();
    stack->SetEndTime(T);
    control.AddStack(stack, id);
    GRPANIMATIONLAYER* layer = new GRPANIMATIONLAYER();
    stack->AddLayer(layer);

    GRPANIMATIONNODE* translation = new GRPANIMATIONNODE();
    layer->AddNode(translation);
    translation->SetCurveType(GRPANIMATIONCURVETYPE_TRANSLATION);
    translation->AddCurve(GRPANIMATIONCURVEAXIS_X, TwoKeyCurve(0, 0.0, T, 10.0, 0x4));
    translation->SetTarget(target);

    GRPANIMATIONNODE* rotation = new GRPANIMATIONNODE();
    layer->AddNode(rotation);
    rotation->SetCurveType(GRPANIMATIONCURVETYPE_ROTATION);
    rotation->AddCurve(GRPANIMATIONCURVEAXIS_Z, TwoKeyCurve(0, 0.0, T, 90.0, 0x8 | 0x100));
    rotation->SetTarget(target);

    GRPANIMATIONNODE* scale = new GRPANIMATIONNODE();
    layer->AddNode(scale);
    scale->SetCurveType(GRPANIMATIONCURVETYPE_SCALE);
    scale->AddCurve(GRPANIMATIONCURVEAXIS_Y, TwoKeyCurve(0, 1.0, T, 3.0, 0x4));
    // Axes 1 to 3 default to 1, so the scale axes without a curve read 1 (x is checked below) and
    // y returns to 1 when a repeat wraps.
    for (unsigned int axis = 1; axis <= 3; axis++) scale->GetDefaultValues()->Add(axis, 1.0f);
    scale->SetTarget(target);

    stack->SetLoopMode(loopmode);
    return stack;
  }

  void Frames(int count)
  {
    for (int c = 0; c < count; c++)
    {
      // The clock moves before Update, so each Update sees exactly 16 ms, which at speed 1 the
      // control turns into FRAME ticks.
      scope.AdvanceMilliSeconds(16);
      control.Update();
    }
  }

  // 90 * (3u² - 2u³) is the cubic with zero slope at u = 0 and u = 1, the shape expected from the
  // auto-tangent rotation curve.
  static float Ease(double u) { return static_cast<float>(90.0 * (3 * u * u - 2 * u * u * u)); }

  // Declared before the control, so the test factory is installed when the control creates its
  // timer and is still installed when the control is destroyed.
  ANIMATIONTESTFACTORYSCOPE scope;
  GRPNODE node;
  GRPANIMATIONCONTROL control;
};

TEST_F(GRPAnimationPlaybackTest, ClampLandsOnTheLastKeys)
{
  GRPANIMATIONSTACK* stack = AddTake(0, &node, GRPANIMATIONLAYER_LOOPMODE_NONE);
  control.Play();

  Frames(31);
  // 31 frames are 31 * 738978560 = 22908335360 ticks, so u is about 0.496 and x about 4.96.
  double u = static_cast<double>(31 * FRAME) / static_cast<double>(T);
  EXPECT_EQ(stack->GetLayer(0)->GetCurrentTime(), 31 * FRAME);
  EXPECT_FLOAT_EQ(node.GetPosition()->x, static_cast<float>(10.0 * u));
  EXPECT_NEAR(node.GetRotation()->z, Ease(u), 1e-3);
  EXPECT_FLOAT_EQ(node.GetScale()->y, static_cast<float>(1.0 + 2.0 * u));
  EXPECT_EQ(node.GetScale()->x, 1.0f);
  EXPECT_FALSE(stack->IsFinished());

  // 62 frames are 45816670720 ticks, still below T = 46186158000, so the stack is not finished.
  Frames(31);
  u = static_cast<double>(62 * FRAME) / static_cast<double>(T);
  EXPECT_FLOAT_EQ(node.GetPosition()->x, static_cast<float>(10.0 * u));
  EXPECT_FALSE(stack->IsFinished());

  // Frame 63 passes the end of the second.
  Frames(1);
  // 63 frames would be 46555649280 ticks; without a loop the clock stops at T and every curve
  // gives its last key exactly, so EXPECT_EQ is used.
  EXPECT_EQ(stack->GetLayer(0)->GetCurrentTime(), T);
  EXPECT_EQ(node.GetPosition()->x, 10.0f);
  EXPECT_EQ(node.GetRotation()->z, 90.0f);
  EXPECT_EQ(node.GetScale()->y, 3.0f);
  EXPECT_TRUE(stack->IsFinished());

  Frames(10);
  EXPECT_EQ(stack->GetLayer(0)->GetCurrentTime(), T);
  EXPECT_EQ(node.GetPosition()->x, 10.0f);
}

TEST_F(GRPAnimationPlaybackTest, RepeatStartsTheNextSecondWithTheOvershoot)
{
  GRPANIMATIONSTACK* stack = AddTake(0, &node, GRPANIMATIONLAYER_LOOPMODE_REPEAT);
  control.Play();
  Frames(63);
  // The overshoot carries into the next second: 46555649280 - 46186158000 = 369491280 ticks.
  int64_t wrapped = 63 * FRAME - T;
  EXPECT_EQ(stack->GetLayer(0)->GetCurrentTime(), wrapped);
  EXPECT_TRUE(stack->IsFinished());
  // The wrap's rewind wrote the scale defaults last.
  EXPECT_EQ(node.GetScale()->y, 1.0f);
  // The translation node has no default values, so its end value 10 stays until the next frame
  // writes a new one.
  EXPECT_EQ(node.GetPosition()->x, 10.0f);

  Frames(1);
  // One more frame gives 369491280 + 738978560 = 1108469840 ticks, u about 0.024.
  double u = static_cast<double>(wrapped + FRAME) / static_cast<double>(T);
  EXPECT_FLOAT_EQ(node.GetPosition()->x, static_cast<float>(10.0 * u));
  EXPECT_FLOAT_EQ(node.GetScale()->y, static_cast<float>(1.0 + 2.0 * u));
}

TEST_F(GRPAnimationPlaybackTest, PingPongComesBack)
{
  GRPANIMATIONSTACK* stack = AddTake(0, &node, GRPANIMATIONLAYER_LOOPMODE_PINGPONG);
  control.Play();
  Frames(63);
  EXPECT_EQ(stack->GetLayer(0)->GetDirection(), GRPANIMATIONLAYER_DIRECTION_BACKWARD);
  EXPECT_EQ(node.GetPosition()->x, 10.0f);

  Frames(62);
  // 63 frames of ticks minus 62 frames leaves one FRAME, 738978560 ticks, so x is about 0.16.
  int64_t back = 63 * FRAME - 62 * FRAME;
  EXPECT_EQ(stack->GetLayer(0)->GetCurrentTime(), back);
  EXPECT_FLOAT_EQ(node.GetPosition()->x, static_cast<float>(10.0 * static_cast<double>(back) / static_cast<double>(T)));

  // The next backward step reaches the start and turns forwards.
  Frames(1);
  EXPECT_EQ(stack->GetLayer(0)->GetCurrentTime(), 0);
  EXPECT_EQ(stack->GetLayer(0)->GetDirection(), GRPANIMATIONLAYER_DIRECTION_FORWARD);
  EXPECT_EQ(node.GetPosition()->x, 0.0f);
}

TEST_F(GRPAnimationPlaybackTest, SpeedsMultiplyAndInactiveStacksStandStill)
{
  GRPNODE other;
  GRPANIMATIONSTACK* first = AddTake(0, &node, GRPANIMATIONLAYER_LOOPMODE_NONE);
  GRPANIMATIONSTACK* second = AddTake(1, &other, GRPANIMATIONLAYER_LOOPMODE_NONE);
  // Stack 1 is inactive before Play starts, so its layer never gets time and its target keeps x at
  // 0.
  control.ActivateStack(1, false);
  control.SetSpeed(0.5f);
  first->SetSpeed(0.5f);
  control.Play();
  Frames(63);

  // 16 ms at 0.5 and then 0.5 again: a quarter of a frame's ticks.
  int64_t step = GRPANIMATION_ScaleTicks(GRPANIMATION_ScaleTicks(16 * GRPANIMATION_TICKSPERMILLISECOND, 0.5f), 0.5f);
  EXPECT_EQ(first->GetLayer(0)->GetCurrentTime(), 63 * step);
  EXPECT_FLOAT_EQ(node.GetPosition()->x, static_cast<float>(10.0 * static_cast<double>(63 * step) / static_cast<double>(T)));
  EXPECT_EQ(second->GetStatus(), 5);
  EXPECT_EQ(second->GetLayer(0)->GetCurrentTime(), 0);
  EXPECT_EQ(other.GetPosition()->x, 0.0f);

  // Rewind puts the defaults back and holds the clock.
  control.Rewind();
  Frames(5);
  EXPECT_EQ(first->GetLayer(0)->GetCurrentTime(), 0);
  EXPECT_EQ(node.GetPosition()->x, 0.0f);
}

TEST_F(GRPAnimationPlaybackTest, RemoveTargetOfASceneNodeKeepsTheEntry)
{
  GRPANIMATIONSTACK* stack = AddTake(0, &node, GRPANIMATIONLAYER_LOOPMODE_NONE);
  GRPANIMATIONNODE* translation = stack->GetLayer(0)->GetNodes()->Get(0);
  ASSERT_TRUE(control.AddTarget(&node, translation));
  EXPECT_EQ(node.GetType(), 18);
  // RemoveTarget clears the translation node's target but leaves the control's target list at one
  // entry.
  EXPECT_TRUE(control.RemoveTarget(&node));
  EXPECT_EQ(control.GetTargets()->GetSize(), 1u);
  EXPECT_EQ(translation->GetTarget(), nullptr);

  // The node no longer moves with that animation node.
  control.Play();
  // Only the translation lost its target; the rotation node still drives the node, so z grows
  // while x stays 0.
  Frames(10);
  EXPECT_EQ(node.GetPosition()->x, 0.0f);
  EXPECT_GT(node.GetRotation()->z, 0.0f);
}
