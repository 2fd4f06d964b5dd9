// Tick time base, frame rates and tick/frame conversions.

#include <gtest/gtest.h>

#include "GRPAnimation.h"
#include "GRPAnimationControl.h"
#include "GRPAnimationCurve.h"
#include "GRPAnimationLayer.h"
#include "GRPAnimationStack.h"
#include "GRPAnimationTestTools.h"

// Checks the free time functions and the starting state of the control, stack and layer. Ticks are
// the base unit, GRPANIMATION_TICKSPERSECOND per second; a time mode picks a frame rate, and a
// stack converts between ticks and frames over its end time at its control's rate. ScaleTicks,
// AddTicks, SubtractTicks and the truncation helpers keep tick arithmetic within the int64 and int
// limits. A control owns the stacks it accepts and a stack owns its layers, so adding a record
// twice is refused, and the factory sees the timer deleted with the control.
TEST(GRPAnimationTimeBase, FrameRateByTimeMode)
{
  struct
  {
    int mode;
    double rate;
  } table[] = {{1, 120.0}, {2, 100.0}, {3, 60.0}, {4, 50.0}, {5, 48.0}, {10, 25.0}, {11, 24.0}, {13, 23.97599983215332},
               {0, 30.0}, {6, 30.0}, {7, 30.0}, {8, 30.0}, {9, 30.0}, {12, 30.0}, {14, 30.0}, {-1, 30.0}, {99, 30.0}};
  for (auto& row : table)
  {
    // Unlisted modes and out-of-range values such as -1 and 99 fall back to 30 frames per second;
    // rates are compared exactly, so each must equal the returned double.
    EXPECT_EQ(GRPANIMATION_GetFrameRate(row.mode), row.rate) << "mode " << row.mode;
  }

  ANIMATIONTESTFACTORYSCOPE scope;
  GRPANIMATIONCONTROL control;
  // A new control starts in mode 6, one of the 30 fps modes; SetTimeMode changes the rate its
  // stacks convert with.
  EXPECT_EQ(control.GetTimeMode(), 6);
  EXPECT_EQ(control.GetFrameRate(), 30.0);
  control.SetTimeMode(13);
  EXPECT_EQ(control.GetFrameRate(), 23.97599983215332);
}

TEST(GRPAnimationTimeBase, ScaledTicksRoundThroughSinglePrecision)
{
  EXPECT_EQ(GRPANIMATION_TICKSPERSECOND, 46186158000LL);
  struct
  {
    int64_t ticks;
    float speed;
    int64_t expected;
  } table[] = {
      {16 * GRPANIMATION_TICKSPERMILLISECOND, 1.0f, 738978560LL},
      {16 * GRPANIMATION_TICKSPERMILLISECOND, 0.5f, 369489280LL},
      {0, 3.0f, 0},
      {30, 1.0f, 30},
      {-1000, 0.5f, -500},
      {7, -1.0f, -7},
  };
  for (auto& row : table)
  {
    // 16 ms is 738978528 ticks; near 7.4e8 a float holds only multiples of 64, and 738978528 lies
    // halfway between 738978496 and 738978560, so rounding to even gives 738978560. Zero, small
    // and negative ticks and a negative speed scale plainly.
    EXPECT_EQ(GRPANIMATION_ScaleTicks(row.ticks, row.speed), row.expected) << row.ticks << " x " << row.speed;
  }
  // Truncation saturates at the int64 limits and drops the fraction toward zero, so -2.7 becomes
  // -2; the int version saturates at INT32_MAX.
  EXPECT_EQ(GRPANIMATION_TruncateToInt64(1e30), INT64_MAX);
  EXPECT_EQ(GRPANIMATION_TruncateToInt64(-1e30), INT64_MIN);
  EXPECT_EQ(GRPANIMATION_TruncateToInt64(-2.7), -2);
  EXPECT_EQ(GRPANIMATION_TruncateToInt(1e12), INT32_MAX);

  // Tick sums stop at the limits instead of overflowing.
  EXPECT_EQ(GRPANIMATION_AddTicks(INT64_MAX - 5, 10), INT64_MAX);
  EXPECT_EQ(GRPANIMATION_AddTicks(INT64_MIN + 5, -10), INT64_MIN);
  EXPECT_EQ(GRPANIMATION_AddTicks(-3, 10), 7);
  EXPECT_EQ(GRPANIMATION_SubtractTicks(INT64_MIN + 5, 10), INT64_MIN);
  EXPECT_EQ(GRPANIMATION_SubtractTicks(INT64_MAX - 5, -10), INT64_MAX);
  EXPECT_EQ(GRPANIMATION_SubtractTicks(3, 10), -7);
}

TEST(GRPAnimationTimeBase, HugeSpeedsAndExtremeKeysStayDefined)
{
  ANIMATIONTESTFACTORYSCOPE scope;
  GRPANIMATIONCONTROL control;
  GRPANIMATIONSTACK* stack = new GRPANIMATIONSTACK();
  control.AddStack(stack, 0);
  stack->SetEndTime(GRPANIMATION_TICKSPERSECOND);
  GRPANIMATIONLAYER* layer = new GRPANIMATIONLAYER();
  stack->AddLayer(layer);
  layer->SetLoopMode(GRPANIMATIONLAYER_LOOPMODE_NONE);
  // At speed 1e30 each scaled delta exceeds int64, so the stack time saturates at INT64_MAX
  // instead of overflowing, while the non-looping layer stops at its one-second end.
  stack->SetSpeed(1e30f);
  for (int frame = 0; frame < 3; frame++) stack->Update(GRPANIMATION_TICKSPERSECOND);
  EXPECT_EQ(stack->GetTime(), INT64_MAX);
  EXPECT_EQ(layer->GetCurrentTime(), GRPANIMATION_TICKSPERSECOND);

  // Keys at the two int64 extremes span more than int64 can hold; time 0 is near the middle, where
  // the eased curve is about 0.5.
  GRPANIMATIONCURVE* curve = TwoKeyCurve(INT64_MIN, 0.0, INT64_MAX, 1.0, 0x8 | 0x100);
  layer->AddCurve(curve);
  EXPECT_TRUE(curve->Update(0));
  EXPECT_NEAR(curve->GetValue(), 0.5f, 1e-3);
}

TEST(GRPAnimationTimeBase, TicksAndFramesFollowTheEndTime)
{
  ANIMATIONTESTFACTORYSCOPE scope;
  GRPANIMATIONCONTROL control;
  GRPANIMATIONSTACK* stack = new GRPANIMATIONSTACK();
  ASSERT_TRUE(control.AddStack(stack, 0));

  // No end time: every conversion is 0.
  EXPECT_EQ(stack->TicksToFrame(123456789), 0);
  EXPECT_EQ(stack->FrameToTicks(15), 0);

  // 30.5 frames at 30 frames per second: the window maps to 30 whole frames.
  stack->SetEndTime(46955927300LL);
  struct
  {
    int frame;
    int64_t ticks;
  } table[] = {{0, 0}, {15, 23477963650LL}, {30, 46955927300LL}};
  for (auto& row : table)
  {
    EXPECT_EQ(stack->FrameToTicks(row.frame), row.ticks) << "frame " << row.frame;
    EXPECT_EQ(stack->TicksToFrame(row.ticks), row.frame) << "ticks " << row.ticks;
  }

  // Other time modes scale the same window.
  control.SetTimeMode(10);
  stack->SetEndTime(GRPANIMATION_TICKSPERSECOND * 2);
  EXPECT_EQ(stack->TicksToFrame(GRPANIMATION_TICKSPERSECOND), 25);
  EXPECT_EQ(stack->FrameToTicks(50), GRPANIMATION_TICKSPERSECOND * 2);
  control.SetTimeMode(1);
  EXPECT_EQ(stack->TicksToFrame(GRPANIMATION_TICKSPERSECOND / 2), 60);

  // Under a frame in the whole window: no frames to scale to.
  control.SetTimeMode(6);
  // A 60th of a second is under one frame at 30 fps, so frame 1 maps to 0.
  stack->SetEndTime(GRPANIMATION_TICKSPERSECOND / 60);
  EXPECT_EQ(stack->FrameToTicks(1), 0);
}

TEST(GRPAnimationTimeBase, RecordsStartWithTheirInitialValues)
{
  ANIMATIONTESTFACTORYSCOPE scope;
  GRPANIMATIONCONTROL control;
  // A new control reports status 3, is stopped and has already taken one timer from the installed
  // factory.
  EXPECT_EQ(control.GetStatus(), 3);
  EXPECT_EQ(control.GetSpeed(), 1.0f);
  EXPECT_EQ(control.GetTimeProtocol(), 2);
  EXPECT_EQ(control.GetPlayAll(), 0);
  EXPECT_TRUE(control.IsStopped());
  EXPECT_NE(control.GetTimer(), nullptr);
  EXPECT_EQ(scope.factory.created, 1);

  GRPANIMATIONSTACK stack;
  // A lone stack refuses a null control or layer, has no frames without an end time and returns
  // null for any out-of-range layer index, including -1.
  EXPECT_EQ(stack.GetType(), 5);
  EXPECT_EQ(stack.GetStatus(), 2);
  EXPECT_TRUE(stack.IsActive());
  EXPECT_EQ(stack.GetSpeed(), 1.0f);
  EXPECT_EQ(stack.GetLoopMode(), 0);
  EXPECT_FALSE(stack.SetControl(nullptr));
  EXPECT_FALSE(stack.AddLayer(nullptr));
  EXPECT_EQ(stack.GetFrameCount(), 0);
  EXPECT_EQ(stack.GetLayer(0), nullptr);
  EXPECT_EQ(stack.GetLayer(-1), nullptr);

  GRPANIMATIONLAYER layer;
  EXPECT_TRUE(layer.IsActive());
  EXPECT_EQ(layer.GetSpeed(), 1.0f);
  // A new layer's loop mode is 1 while a new stack's is 0; Clean drops the layer to inactive,
  // speed 0, loop mode 0 and status 3.
  EXPECT_EQ(layer.GetLoopMode(), 1);
  EXPECT_EQ(layer.GetStatus(), 2);
  EXPECT_FALSE(layer.SetStack(nullptr));
  layer.Clean();
  EXPECT_FALSE(layer.IsActive());
  EXPECT_EQ(layer.GetSpeed(), 0.0f);
  EXPECT_EQ(layer.GetLoopMode(), 0);
  EXPECT_EQ(layer.GetStatus(), 3);
}

TEST(GRPAnimationTimeBase, StackMapAndLoopModeReachEveryLayer)
{
  ANIMATIONTESTFACTORYSCOPE scope;
  {
    // The control lives in its own block, so it is destroyed and its timer returned before the
    // deleted count is checked.
    GRPANIMATIONCONTROL control;
    EXPECT_FALSE(control.AddStack(nullptr, 0));
    GRPANIMATIONSTACK* a = new GRPANIMATIONSTACK();
    GRPANIMATIONSTACK* b = new GRPANIMATIONSTACK();
    ASSERT_TRUE(control.AddStack(a, 4));
    ASSERT_TRUE(control.AddStack(b, 0));
    EXPECT_EQ(a->GetID(), 4u);
    EXPECT_EQ(a->GetControl(), &control);
    EXPECT_EQ(control.GetStack(4), a);
    EXPECT_EQ(control.GetStack(1), nullptr);
    // The current stack is b, the one under id 0, though a was added first.
    EXPECT_EQ(control.GetCurrentStack(), b);
    EXPECT_FALSE(control.IsStackActive(9));

    GRPANIMATIONSTACK* duplicate = new GRPANIMATIONSTACK();
    // A stack under an id already taken is refused and not owned by the control, so the test
    // deletes it itself.
    EXPECT_FALSE(control.AddStack(duplicate, 4));
    delete duplicate;

    GRPANIMATIONLAYER* l1 = new GRPANIMATIONLAYER();
    GRPANIMATIONLAYER* l2 = new GRPANIMATIONLAYER();
    a->AddLayer(l1);
    a->AddLayer(l2);
    EXPECT_EQ(l1->GetStack(), a);
    // SetLoopMode and SetActive on the stack reach every layer it holds, and IsStackActive follows
    // the stack.
    a->SetLoopMode(2);
    EXPECT_EQ(l1->GetLoopMode(), 2);
    EXPECT_EQ(l2->GetLoopMode(), 2);
    a->SetActive(false);
    EXPECT_FALSE(l1->IsActive());
    EXPECT_FALSE(control.IsStackActive(4));
    a->SetCurrentLayerIndex(1);
    EXPECT_EQ(a->GetCurrentLayer(), l2);
  }
  // The timer went back to the factory that made it.
  EXPECT_EQ(scope.factory.deleted, 1);
}

#include "GRPAnimationNode.h"

// Owners delete what they hold, so adding the same record twice must be
// refused rather than lead to a second delete; a refused stack keeps its id.
TEST(GRPAnimationTimeBase, RecordsAddedTwiceAreHeldOnce)
{
  ANIMATIONTESTFACTORYSCOPE scope;
  GRPANIMATIONCONTROL control;
  GRPANIMATIONSTACK* stack = new GRPANIMATIONSTACK();
  ASSERT_TRUE(control.AddStack(stack, 4));
  EXPECT_FALSE(control.AddStack(stack, 7));
  EXPECT_EQ(stack->GetID(), 4u);
  EXPECT_EQ(control.GetStacks()->GetSize(), 1u);

  GRPANIMATIONLAYER* layer = new GRPANIMATIONLAYER();
  ASSERT_TRUE(stack->AddLayer(layer));
  EXPECT_FALSE(stack->AddLayer(layer));
  EXPECT_EQ(stack->GetLayers()->GetSize(), 1u);

  GRPANIMATIONNODE* node = new GRPANIMATIONNODE();
  layer->AddNode(node);
  // The second add leaves one entry; AddNode's result is not checked here.
  layer->AddNode(node);
  EXPECT_EQ(layer->GetNodes()->GetSize(), 1u);
}
