// Animation control: wall-clock milliseconds to ticks, stack activation,
// play, rewind, reset and the target register.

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
// Short name for the tick rate, used to write times in whole seconds.
const int64_t T = GRPANIMATION_TICKSPERSECOND;
}

class GRPAnimationControlTest : public ::testing::Test
{
 protected:
  // Adds a stack of ten seconds with one layer under the id.
  GRPANIMATIONSTACK* AddStack(unsigned int id, const XCHAR* name)
  {
    // The layer's maximum time matches the stack's end time, so times up to ten seconds fall
    // inside both.
    GRPANIMATIONSTACK* stack = new GRPANIMATIONSTACK();
    stack->SetName(name);
    stack->SetEndTime(10 * T);
    GRPANIMATIONLAYER* layer = new GRPANIMATIONLAYER();
    layer->SetMaxTime(10 * T);
    stack->AddLayer(layer);
    // The stack and its layer are handed to the control; the test never frees them.
    EXPECT_TRUE(control.AddStack(stack, id));
    return stack;
  }

  // Declared before control, so it is built first and torn down last. Its clock drives the
  // control's timing.
  ANIMATIONTESTFACTORYSCOPE scope;
  GRPANIMATIONCONTROL control;
};

TEST_F(GRPAnimationControlTest, ElapsedMillisecondsBecomeTicks)
{
  GRPANIMATIONSTACK* stack = AddStack(0, u"Take");
  // The product goes through single precision before the speed applies, and
  // the stack scales it again the same way: one second at speed 2 is not
  // exactly two seconds of ticks.
  struct
  {
    float speed;
    uint64_t ms;
    int64_t ticks;
  } table[] = {{1.0f, 16, 738978560LL}, {0.5f, 16, 369489280LL}, {1.0f, 0, 0}, {2.0f, 1000, 92372312064LL}};
  for (auto& row : table)
  {
    control.SetSpeed(row.speed);
    // Play is called again for each row and restarts the timer, so time from earlier rows is not
    // counted twice.
    control.Play();
    int64_t before = stack->GetTime();
    scope.AdvanceMilliSeconds(row.ms);
    control.Update();
    // The expected counts are not proportional. 125 times the 16 ms count would be 92372320000,
    // but 1000 ms at speed 2 yields 7936 fewer ticks.
    EXPECT_EQ(stack->GetTime() - before, row.ticks) << row.ms << " ms at " << row.speed;
    // The elapsed value is the wall-clock milliseconds before speed applies, so it stays at row.ms
    // at every speed.
    EXPECT_EQ(control.GetLastElapsed(), static_cast<int64_t>(row.ms));
  }
}

TEST_F(GRPAnimationControlTest, EachUpdateMeasuresFromTheLast)
{
  GRPANIMATIONSTACK* stack = AddStack(0, u"Take");
  // Time before Play does not count: Play resets the timer.
  scope.AdvanceMilliSeconds(500);
  control.Play();
  EXPECT_FALSE(control.IsStopped());
  scope.AdvanceMilliSeconds(16);
  control.Update();
  EXPECT_EQ(stack->GetTime(), 738978560LL);
  scope.AdvanceMilliSeconds(16);
  control.Update();
  EXPECT_EQ(stack->GetTime(), 2 * 738978560LL);
  // No time has passed since the last Update, so this one adds nothing.
  control.Update();
  EXPECT_EQ(stack->GetTime(), 2 * 738978560LL);
}

TEST_F(GRPAnimationControlTest, PartsOfAMillisecondAddUpOverUpdates)
{
  GRPANIMATIONSTACK* stack = AddStack(0, u"Take");
  control.Play();
  // Frames of 1.5 ms and of 0.4 ms: whole milliseconds only, but none lost.
  struct
  {
    uint64_t us;
    int frames;
    int64_t ms;
  } table[] = {{1500, 100, 150}, {400, 50, 20}};
  for (auto& row : table)
  {
    int64_t counted = 0;
    for (int frame = 0; frame < row.frames; frame++)
    {
      scope.AdvanceMicroSeconds(row.us);
      control.Update();
      // GetLastElapsed gives whole milliseconds and carries the remainder forward. 100 frames of
      // 1500 us add up to exactly 150, not 100 or 200.
      counted += control.GetLastElapsed();
    }
    EXPECT_EQ(counted, row.ms) << row.frames << " frames of " << row.us << " us";
  }
  EXPECT_GT(stack->GetTime(), 0);
}

TEST_F(GRPAnimationControlTest, RewoundControlHoldsTimeUntilPlay)
{
  GRPANIMATIONSTACK* stack = AddStack(0, u"Take");
  control.Play();
  scope.AdvanceMilliSeconds(100);
  control.Update();
  // The time set here is dropped by the Rewind below.
  control.SetTime(12345);

  control.Rewind();
  EXPECT_EQ(control.GetStatus(), 3);
  // Five seconds of updates while rewound leave both the control and the layer at 0.
  for (int frame = 0; frame < 5; frame++)
  {
    scope.AdvanceMilliSeconds(1000);
    control.Update();
    EXPECT_EQ(control.GetTime(), 0);
    EXPECT_EQ(stack->GetLayer(0)->GetCurrentTime(), 0);
  }
  EXPECT_EQ(control.GetStatus(), 3);

  control.Play();
  scope.AdvanceMilliSeconds(16);
  control.Update();
  // The count is exactly one 16 ms step from zero, so the held seconds were not added once Play
  // ran.
  EXPECT_EQ(stack->GetLayer(0)->GetCurrentTime(), 738978560LL);
}

TEST_F(GRPAnimationControlTest, ResetHoldsLayersAndStopAllStopsThem)
{
  GRPANIMATIONSTACK* stack = AddStack(0, u"Take");
  GRPANIMATIONLAYER* layer = stack->GetLayer(0);
  control.Reset();
  EXPECT_EQ(layer->GetStatus(), 3);
  EXPECT_EQ(control.GetTime(), 0);
  // Setting the control's status alone does not free the layers that Reset holds; only the Play
  // below moves them.
  control.SetStatus(2);
  scope.AdvanceMilliSeconds(100);
  control.Update();
  EXPECT_EQ(layer->GetCurrentTime(), 0);

  control.Play();
  scope.AdvanceMilliSeconds(100);
  control.Update();
  EXPECT_GT(layer->GetCurrentTime(), 0);

  control.StopAll();
  EXPECT_EQ(control.GetStatus(), 5);
  EXPECT_EQ(layer->GetStatus(), 5);
  // The layer's time is frozen after StopAll, so a later Update leaves it unchanged.
  int64_t stopped = layer->GetCurrentTime();
  scope.AdvanceMilliSeconds(100);
  control.Update();
  EXPECT_EQ(layer->GetCurrentTime(), stopped);
}

TEST_F(GRPAnimationControlTest, ActivationByIdAndByName)
{
  GRPANIMATIONSTACK* walk = AddStack(0, u"Walk");
  GRPANIMATIONSTACK* run = AddStack(1, u"Run");
  GRPANIMATIONSTACK* jump = AddStack(7, u"Jump");

  control.DeactivateAll();
  EXPECT_FALSE(walk->IsActive());
  EXPECT_FALSE(run->IsActive());
  // Ids 0 .. count - 1 only: the stack under id 7 is left alone.
  EXPECT_TRUE(jump->IsActive());

  EXPECT_EQ(control.ActivateStack(1, true), run);
  EXPECT_TRUE(run->IsActive());
  EXPECT_TRUE(run->GetLayer(0)->IsActive());
  // No stack was added under id 3, so nothing is activated.
  EXPECT_EQ(control.ActivateStack(3, true), nullptr);

  EXPECT_EQ(control.ActivateStackByName(u"Walk", true), walk);
  EXPECT_TRUE(walk->IsActive());
  // The name match is case-sensitive.
  EXPECT_EQ(control.ActivateStackByName(u"walk", true), nullptr);
  // The stack under id 7 is not found by name either, and it stays active.
  EXPECT_EQ(control.ActivateStackByName(u"Jump", false), nullptr);
  EXPECT_TRUE(jump->IsActive());

  // Play starts the active stacks only.
  control.ActivateStack(1, false);
  run->GetLayer(0)->Stop();
  walk->GetLayer(0)->Stop();
  // Both layers were stopped first. Only walk's stack is still active, so only its layer changes
  // status.
  control.Play();
  EXPECT_EQ(walk->GetLayer(0)->GetStatus(), 2);
  EXPECT_EQ(run->GetLayer(0)->GetStatus(), 5);
}

TEST_F(GRPAnimationControlTest, FrameCountAndTimeFraction)
{
  EXPECT_EQ(control.GetFrameCount(), 0u);
  // With no stacks there is nothing to scale, and the time stays 0.
  control.SetTimeFraction(0.5f);
  EXPECT_EQ(control.GetTime(), 0);

  GRPANIMATIONSTACK* stack = AddStack(0, u"Take");
  stack->SetEndTime(46955927300LL);
  // The frame count depends on the time mode: 30 in the default mode and in mode 3, 25 in mode 10.
  EXPECT_EQ(control.GetFrameCount(), 30u);
  control.SetTimeMode(10);
  EXPECT_EQ(control.GetFrameCount(), 25u);
  control.SetTimeMode(3);
  EXPECT_EQ(control.GetFrameCount(), 30u);

  // Single precision, kept to an unsigned 32-bit value.
  stack->SetEndTime(2 * T);
  control.SetTimeFraction(0.5f);
  // The expected value is the single-precision product cut to an unsigned 32-bit value, which the
  // next line pins at 3236483072.
  EXPECT_EQ(control.GetTime(), static_cast<int64_t>(static_cast<uint32_t>(static_cast<int64_t>(static_cast<float>(2 * T) * 0.5f))));
  EXPECT_EQ(control.GetTime(), 3236483072LL);
  // A small end time fits in 32 bits, so a quarter of 1000 is exactly 250.
  stack->SetEndTime(1000);
  control.SetTimeFraction(0.25f);
  EXPECT_EQ(control.GetTime(), 250);
}

TEST_F(GRPAnimationControlTest, GoToFrameAndStopAtFrame)
{
  GRPANIMATIONSTACK* a = AddStack(0, u"A");
  GRPANIMATIONSTACK* b = AddStack(1, u"B");
  // Frame 150 lands at five seconds in both stacks, which is 30 frames per second in the default
  // mode.
  control.GoToFrame(150);
  EXPECT_EQ(a->GetLayer(0)->GetCurrentTime(), 5 * T);
  EXPECT_EQ(b->GetLayer(0)->GetCurrentTime(), 5 * T);
  // Frame 30 is one second at the same rate, and the layer and control are stopped as well.
  control.StopAtFrame(30);
  EXPECT_EQ(a->GetLayer(0)->GetCurrentTime(), T);
  EXPECT_EQ(a->GetLayer(0)->GetStatus(), 5);
  EXPECT_EQ(control.GetStatus(), 5);
}

TEST_F(GRPAnimationControlTest, RecomputeEndTimesFromTheCurves)
{
  GRPANIMATIONSTACK* stack = AddStack(0, u"Take");
  GRPANIMATIONLAYER* layer = stack->GetLayer(0);
  // Two curves ending at three and two seconds; the stack's end must follow the later one.
  for (int64_t last : {3 * T, 2 * T})
  {
    GRPANIMATIONCURVE* curve = new GRPANIMATIONCURVE();
    curve->GetKeyTimes()->Add(0);
    curve->GetKeyTimes()->Add(last);
    curve->GetKeyValues()->Add(0.0);
    curve->GetKeyValues()->Add(1.0);
    curve->CreateSegments();
    layer->AddCurve(curve);
  }
  control.RecomputeEndTimes();
  EXPECT_EQ(stack->GetEndTime(), 3 * T);
  // Three seconds at 30 frames per second gives 90 as the local stop.
  EXPECT_EQ(stack->GetLocalStop(), 90);
}

TEST_F(GRPAnimationControlTest, NothingToUpdateWithoutStacks)
{
  control.Play();
  scope.AdvanceMilliSeconds(40);
  control.Update();
  // With no stacks, Update records no elapsed time even though 40 ms passed.
  EXPECT_EQ(control.GetLastElapsed(), 0);
}

TEST_F(GRPAnimationControlTest, RemoveTargetDropsEveryEntryOfAPlainTarget)
{
  ANIMATIONTESTTARGET a, b;
  GRPANIMATIONNODE n1, n2;
  n1.SetTarget(&a);
  ASSERT_TRUE(control.AddTarget(&a, &n1));
  ASSERT_TRUE(control.AddTarget(&b, &n1));
  ASSERT_TRUE(control.AddTarget(&a, &n2));
  // a was registered under two nodes, and both of its entries go, leaving only b.
  EXPECT_TRUE(control.RemoveTarget(&a));
  ASSERT_EQ(control.GetTargets()->GetSize(), 1u);
  EXPECT_EQ(control.GetTargets()->GetKey(0), &b);
  // Removing a target that has no entries left still reports true, and b's entry is untouched.
  EXPECT_TRUE(control.RemoveTarget(&a));
  EXPECT_EQ(control.GetTargets()->GetSize(), 1u);
}

TEST_F(GRPAnimationControlTest, DumpsTraceTheTree)
{
  TRACERECORDER trace;
  GRPANIMATIONSTACK* stack = AddStack(0, u"Walk");
  GRPANIMATIONNODE* node = new GRPANIMATIONNODE();
  node->SetTargetName(u"Arm");
  node->SetName(u"T");
  stack->GetLayer(0)->AddNode(node);
  GRPANIMATIONCURVE* curve = new GRPANIMATIONCURVE();
  curve->SetName(u"X");
  curve->GetKeyTimes()->Add(5);
  curve->GetKeyValues()->Add(1.5);
  node->AddCurve(1, curve);

  control.DumpStructure();
  // The whole tree comes out as a single trace line.
  ASSERT_EQ(trace.lines.size(), 1u);
  EXPECT_TRUE(trace.Has(u"\n\nShowing Animation Output:\n\tStack[0]:Walk\n\t\tLayer[0]\n\t\t\tNode[0] Arm"));
  EXPECT_EQ(trace.levels[0], 0x80);

  trace.lines.clear();
  control.DumpCurves(u"Leg");
  // Only nodes whose target name matches are dumped, so Leg yields no lines.
  EXPECT_TRUE(trace.lines.empty());
  control.DumpCurves(u"Arm");
  ASSERT_EQ(trace.lines.size(), 3u);
  // The number after the curve name is its segment count; a curve with one key has none.
  EXPECT_TRUE(trace.Has(u"\t X 0"));
  EXPECT_TRUE(trace.Has(u"\t\t\t [5,1.500000]"));

  // A linear pair builds no segment: a linear and a cubic pair count one.
  GRPANIMATIONCURVE* mixed = new GRPANIMATIONCURVE();
  mixed->SetName(u"Y");
  for (int k = 0; k < 3; k++)
  {
    mixed->GetKeyTimes()->Add(k * T);
    mixed->GetKeyValues()->Add(k);
  }
  mixed->GetAttributeFlags()->Add(GRPANIMATIONCURVE_FLAG_LINEAR);
  mixed->GetAttributeFlags()->Add(GRPANIMATIONCURVE_FLAG_CUBIC | GRPANIMATIONCURVE_FLAG_TANGENT_AUTO);
  mixed->GetAttributeRefCount()->Add(1);
  mixed->GetAttributeRefCount()->Add(2);
  mixed->CreateSegments();
  // The count is checked before attaching, so the number the dump prints below is known.
  ASSERT_EQ(mixed->GetSegmentCount(), 1);
  node->AddCurve(2, mixed);
  trace.lines.clear();
  control.DumpCurves(u"Arm");
  EXPECT_TRUE(trace.Has(u"\t Y 1"));
}
