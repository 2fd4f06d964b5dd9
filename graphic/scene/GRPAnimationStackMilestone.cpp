// Marked frame window on an animation stack.

#include "GRPAnimationStackMilestone.h"

#include "GRPAnimationStack.h"

// Clean leaves a new milestone disabled, untyped and without a stack.
GRPANIMATIONSTACKMILESTONE::GRPANIMATIONSTACKMILESTONE()
{
  currenttime = 0;
  previoustime = 0;
  Clean();
}

GRPANIMATIONSTACKMILESTONE::~GRPANIMATIONSTACKMILESTONE()
{
}

void GRPANIMATIONSTACKMILESTONE::Clean()
{
  disabled = 1;
  passes = 0;
  passcount = 0;
  startframe = 0.0f;
  endframe = 0.0f;
  framelength = 0.0f;
  starttime = 0;
  endtime = 0;
  timelength = 0;
  savedspeed = 0.0f;
  value = 0.0f;
  inside = 0;
  type = GRPANIMATIONSTACKMILESTONE_TYPE_NONE;
  stack = nullptr;
  SetTag(0);
}

// The frame is truncated before conversion, and ticks are only recomputed when a stack is set.
// Time and frame lengths keep their values; AttachToStack recomputes them.
void GRPANIMATIONSTACKMILESTONE::SetStartFrame(float frame)
{
  startframe = frame;
  if (stack) starttime = stack->FrameToTicks(GRPANIMATION_TruncateToInt(frame));
}

void GRPANIMATIONSTACKMILESTONE::SetEndFrame(float frame)
{
  endframe = frame;
  if (stack) endtime = stack->FrameToTicks(GRPANIMATION_TruncateToInt(frame));
}

// Offsets by the local start's frame. For example, a local start at frame 10 turns 5 into 15.
void GRPANIMATIONSTACKMILESTONE::SetStartFrameFromLocalStart(float frame)
{
  if (stack) frame += static_cast<float>(stack->TicksToFrame(stack->GetLocalStart()));
  SetStartFrame(frame);
}

void GRPANIMATIONSTACKMILESTONE::SetEndFrameFromLocalStart(float frame)
{
  if (stack) frame += static_cast<float>(stack->TicksToFrame(stack->GetLocalStart()));
  SetEndFrame(frame);
}

void GRPANIMATIONSTACKMILESTONE::AttachToStack(GRPANIMATIONSTACK* value)
{
  stack = value;
  if (!stack) return;
  starttime = stack->FrameToTicks(GRPANIMATION_TruncateToInt(startframe));
  endtime = stack->FrameToTicks(GRPANIMATION_TruncateToInt(endframe));
  timelength = GRPANIMATION_SubtractTicks(endtime, starttime);
  framelength = endframe - startframe;
}

// A notify milestone is always enabled, with no notice and no pass reset. Other types publish
// their new state and restart the pass count.
void GRPANIMATIONSTACKMILESTONE::SetActive(bool on)
{
  if (type == GRPANIMATIONSTACKMILESTONE_TYPE_NOTIFY)
  {
    disabled = 0;
    return;
  }
  disabled = on ? 0 : 1;
  Publish(disabled ? GRPANIMATIONSTACKMILESTONE_NOTICE_DISABLED : GRPANIMATIONSTACKMILESTONE_NOTICE_ENABLED);
  OnEnable(disabled != 0);
  passcount = 0;
}

void GRPANIMATIONSTACKMILESTONE::Enter(int64_t time)
{
  Publish(GRPANIMATIONSTACKMILESTONE_NOTICE_ENTER);
  OnEnter(time);
}

void GRPANIMATIONSTACKMILESTONE::Inside(int64_t time)
{
  Publish(GRPANIMATIONSTACKMILESTONE_NOTICE_INSIDE);
  OnInside(time);
}

void GRPANIMATIONSTACKMILESTONE::Leave(int64_t time)
{
  Publish(GRPANIMATIONSTACKMILESTONE_NOTICE_LEAVE);
  OnLeave(time);
}

// passes is the number of crossings needed. For example, passes 3 ignores two entries and fires on
// the third, then restarts the count. A value of 0 or 1 fires every time.
void GRPANIMATIONSTACKMILESTONE::OnEnter(int64_t time)
{
  if (disabled) return;

  passcount++;
  if (passcount < passes)
  {
    inside = 0;
    return;
  }

  inside = 1;
  passcount = 0;

  switch (type)
  {
    case GRPANIMATIONSTACKMILESTONE_TYPE_HARDSTOP:
      if (stack) stack->SeekFrameAndStop(GRPANIMATION_TruncateToInt(startframe));
      break;
    case GRPANIMATIONSTACKMILESTONE_TYPE_FINISH:
      if (stack)
      {
        stack->GoToEnd();
        stack->SetFinished(1);
      }
      break;
    case GRPANIMATIONSTACKMILESTONE_TYPE_HARDFINISH:
      if (stack)
      {
        stack->SeekFrameAndStop(GRPANIMATION_TruncateToInt(startframe));
        stack->SetFinished(1);
      }
      break;
    case GRPANIMATIONSTACKMILESTONE_TYPE_SPRING:
    case GRPANIMATIONSTACKMILESTONE_TYPE_DECCELERATE:
      if (stack) savedspeed = stack->GetSpeed();
      break;
    case GRPANIMATIONSTACKMILESTONE_TYPE_BOUNCE:
      if (stack) stack->ToggleDirection();
      break;
    case GRPANIMATIONSTACKMILESTONE_TYPE_NOTIFY:
      Publish(GRPANIMATIONSTACKMILESTONE_NOTICE_NOTIFY);
      break;
    default:
      break;
  }
}

// For example, with a saved speed of 1, length 1000 and 250 ticks elapsed, the speed becomes 0.75.
// Once the speed is at or below 0.003 of the saved speed, it seeks to the end frame.
void GRPANIMATIONSTACKMILESTONE::OnInside(int64_t time)
{
  if (disabled || !inside || type != GRPANIMATIONSTACKMILESTONE_TYPE_DECCELERATE || timelength == 0 || !stack) return;

  float elapsed = static_cast<float>(static_cast<double>(static_cast<uint64_t>(time) - static_cast<uint64_t>(starttime)));
  float length = static_cast<float>(static_cast<double>(static_cast<uint64_t>(timelength)));
  float progress = elapsed / length;

  if (stack->GetSpeed() > 0.003f * savedspeed)
    stack->SetSpeed((1.0f - progress) * savedspeed);
  else
    stack->SeekFrame(GRPANIMATION_TruncateToInt(endframe));
}

// Acts only when a full entry set inside. Decelerate and spring stop at the end frame, then
// restore the saved speed.
void GRPANIMATIONSTACKMILESTONE::OnLeave(int64_t time)
{
  if (disabled || !inside) return;

  passcount = 0;
  inside = 0;

  switch (type)
  {
    case GRPANIMATIONSTACKMILESTONE_TYPE_HARDSTOP:
      if (stack) stack->Stop();
      break;
    case GRPANIMATIONSTACKMILESTONE_TYPE_HARDFINISH:
      if (stack) stack->SetFinished(1);
      break;
    case GRPANIMATIONSTACKMILESTONE_TYPE_SPRING:
    case GRPANIMATIONSTACKMILESTONE_TYPE_DECCELERATE:
      if (stack)
      {
        stack->SeekFrameAndStop(GRPANIMATION_TruncateToInt(endframe));
        stack->SetSpeed(savedspeed);
        stack->SetFinished(1);
      }
      break;
    case GRPANIMATIONSTACKMILESTONE_TYPE_BOUNCE:
      if (stack) stack->ToggleDirection();
      break;
    default:
      break;
  }
}
