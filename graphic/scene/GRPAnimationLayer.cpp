// Play head of one layer of an animation stack.

#include "GRPAnimationLayer.h"

#include "GRPAnimationControl.h"
#include "GRPAnimationCurve.h"
#include "GRPAnimationNode.h"
#include "GRPAnimationStack.h"
#include "GRPInterfaceAnimable.h"

// Clean() first resets every member, then the constructor overrides part of it, so a new layer
// starts active, playing and repeating at speed 1, while Clean alone leaves it inactive and
// rewound.
GRPANIMATIONLAYER::GRPANIMATIONLAYER()
{
  Clean();
  active = 1;
  speed = 1.0f;
  loopmode = GRPANIMATIONLAYER_LOOPMODE_REPEAT;
  status = GRPANIMATIONCONTROL_STATUS_PLAYING;
  // A node and a curve are each held once (the layer deletes them).
  nodes.SetAllowDuplicates(false);
  curves.SetAllowDuplicates(false);
}

GRPANIMATIONLAYER::~GRPANIMATIONLAYER()
{
  nodes.DeleteContents();
  nodes.DeleteAll();
  curves.DeleteContents();
  curves.DeleteAll();
}

void GRPANIMATIONLAYER::Clean()
{
  loopmode = GRPANIMATIONLAYER_LOOPMODE_NONE;
  speed = 0.0f;
  mintime = 0;
  maxtime = 0;
  time = 0;
  previoustime = 0;
  active = 0;
  finished = 0;
  status = GRPANIMATIONCONTROL_STATUS_REWOUND;
  stack = nullptr;
  direction = GRPANIMATIONLAYER_DIRECTION_FORWARD;
}

void GRPANIMATIONLAYER::AddNode(GRPANIMATIONNODE* node)
{
  if (!node) return;
  if (!nodes.Add(node)) return;
  node->SetLayer(this);
}

// A null curve, or one the list refuses, leaves the window unchanged. Otherwise the [mintime,
// maxtime] window widens from Clean's 0..0 to cover the curve's keys. For example, curves keyed
// 100..500 and -50..300 give -50..500.
void GRPANIMATIONLAYER::AddCurve(GRPANIMATIONCURVE* curve)
{
  if (!curve) return;
  if (!curves.Add(curve)) return;
  if (curve->GetFirstKeyTime() < mintime) mintime = curve->GetFirstKeyTime();
  if (curve->GetLastKeyTime() > maxtime) maxtime = curve->GetLastKeyTime();
}

void GRPANIMATIONLAYER::Play()
{
  finished = 0;
  status = GRPANIMATIONCONTROL_STATUS_PLAYING;
}

// Only the active byte is cleared and the status stays as it was. Update then returns at once.
// Play does not set active back; SetActive does.
void GRPANIMATIONLAYER::Pause()
{
  active = 0;
}

void GRPANIMATIONLAYER::Stop()
{
  status = GRPANIMATIONCONTROL_STATUS_STOPPED;
  finished = 0;
}

// Moves time to mintime and writes every node's default values into its target, with 0.0 as the
// last argument. It then raises time to the stack's local start when that lies later. A rewinding
// status becomes playing.
void GRPANIMATIONLAYER::Rewind()
{
  finished = 0;
  time = mintime;

  for (uint32_t n = 0; n < nodes.GetSize(); n++)
  {
    GRPANIMATIONNODE* node = nodes.Get(n);
    if (!node) continue;
    GRPINTERFACEANIMABLE* target = node->GetTarget();
    if (!target) continue;
    XMAP<unsigned int, float>* defaults = node->GetDefaultValues();
    for (uint32_t d = 0; d < defaults->GetSize(); d++)
    {
      target->SetAnimatedValue(node->GetCurveType(), static_cast<int>(defaults->GetKey(d)), defaults->GetElement(d), 0.0);
    }
  }

  if (stack && time < stack->GetLocalStart()) time = stack->GetLocalStart();
  if (status == GRPANIMATIONCONTROL_STATUS_REWINDING) status = GRPANIMATIONCONTROL_STATUS_PLAYING;
}

void GRPANIMATIONLAYER::GoToEnd()
{
  finished = 0;
  time = maxtime;
  if (status == GRPANIMATIONCONTROL_STATUS_REWINDING) status = GRPANIMATIONCONTROL_STATUS_PLAYING;
}

void GRPANIMATIONLAYER::ToggleDirection()
{
  direction = (direction == GRPANIMATIONLAYER_DIRECTION_FORWARD) ? GRPANIMATIONLAYER_DIRECTION_BACKWARD : GRPANIMATIONLAYER_DIRECTION_FORWARD;
}

// Maps a frame onto the stack's end time in proportion. For example, with end 1000 ticks and 10
// frames in all, frame 4 gives 400 ticks. A frame past the last frame clamps to end. A zero frame
// count is raised to 1 so the division stays defined.
void GRPANIMATIONLAYER::SeekFrame(int64_t frame)
{
  if (!stack) return;

  int64_t end = stack->GetEndTime();
  double rate = stack->GetControl() ? stack->GetControl()->GetFrameRate() : GRPANIMATION_GetFrameRate(6);
  int64_t endframes = GRPANIMATION_TruncateToInt64(static_cast<double>(end) * rate / static_cast<double>(GRPANIMATION_TICKSPERSECOND));
  if (endframes == 0) endframes = 1;
  if (frame > endframes) frame = endframes;

  int64_t t = GRPANIMATION_TruncateToInt64(static_cast<double>(frame) / static_cast<double>(endframes) * static_cast<double>(end));
  if (t > end) t = end;
  if (t < mintime) t = mintime;

  time = t;
  // Previous time equals the new time, so the next playing step starts from the seek point.
  previoustime = t;

  // Forces one evaluation at the new time, even on a paused layer, then restores the active byte.
  uint8_t wasactive = active;
  active = 1;
  Update(0);
  active = wasactive;
}

// In playing status, time moves by delta scaled by speed in the current direction. In any other
// status the time stays, but curves and nodes are still evaluated.
void GRPANIMATIONLAYER::Update(int64_t delta)
{
  if (!active) return;

  // Where a backward step would have landed before it was clamped at 0; the
  // backward repeat wrap carries the part beyond the start over to the end.
  int64_t intended = time;

  if (status == GRPANIMATIONCONTROL_STATUS_PLAYING)
  {
    previoustime = time;
    int64_t step = GRPANIMATION_ScaleTicks(delta, speed);
    if (direction == GRPANIMATIONLAYER_DIRECTION_FORWARD)
    {
      time = GRPANIMATION_AddTicks(time, step);
      intended = time;
    }
    else
    {
      intended = GRPANIMATION_SubtractTicks(time, step);
      // The test uses the unscaled delta. For example, time 30 and delta 50 clamp time to 0, while
      // intended keeps the scaled result below 0 for the repeat wrap.
      if (time <= delta)
        time = 0;
      else
        time = intended;
    }
    finished = 0;
  }

  // Curves are evaluated before nodes because each node reads the values its curves just computed.
  for (uint32_t c = curves.GetSize(); c > 0; c--)
  {
    GRPANIMATIONCURVE* curve = curves.Get(c - 1);
    if (curve) curve->Update(time);
  }

  for (uint32_t n = nodes.GetSize(); n > 0; n--)
  {
    GRPANIMATIONNODE* node = nodes.Get(n - 1);
    if (node) node->Update(time);
  }

  // Without a stack, both bounds are 0.
  int64_t start = stack ? stack->GetStartTime() : 0;
  int64_t end = stack ? stack->GetEndTime() : 0;

  // Forward repeat carries the overshoot past the end. For example, time 1050 with start 0 and end
  // 1000 rewinds and lands on 50. Ping-pong turns back, and any other mode clamps at end. Finished
  // is set in every case.
  if (time >= end)
  {
    if (direction == GRPANIMATIONLAYER_DIRECTION_FORWARD)
    {
      if (loopmode == GRPANIMATIONLAYER_LOOPMODE_REPEAT)
      {
        int64_t t = time;
        Rewind();
        time = GRPANIMATION_AddTicks(GRPANIMATION_SubtractTicks(t, end), start);
      }
      else if (loopmode == GRPANIMATIONLAYER_LOOPMODE_PINGPONG)
      {
        direction = GRPANIMATIONLAYER_DIRECTION_BACKWARD;
      }
      else
      {
        time = end;
      }
    }
    finished = 1;
  }

  if (time <= start)
  {
    if (direction == GRPANIMATIONLAYER_DIRECTION_BACKWARD)
    {
      if (loopmode == GRPANIMATIONLAYER_LOOPMODE_REPEAT)
      {
        // For example, with start 0, maxtime 1000 and intended -30, the overshoot is 30 and time
        // becomes 970. An overshoot of 2030 also wraps to 970.
        GoToEnd();
        // Carry the amount by which the step passed the start over to the
        // end, kept inside the window.
        int64_t overshoot = (intended < start) ? GRPANIMATION_SubtractTicks(start, intended) : 0;
        int64_t length = GRPANIMATION_SubtractTicks(maxtime, start);
        if (length > 0)
        {
          overshoot %= length;
          time = maxtime - overshoot;
        }
      }
      else if (loopmode == GRPANIMATIONLAYER_LOOPMODE_PINGPONG)
      {
        direction = GRPANIMATIONLAYER_DIRECTION_FORWARD;
      }
    }
    else
    {
      // A forward-moving layer at or before the start is held at the start.
      time = start;
    }
  }
}

int64_t GRPANIMATIONLAYER::GetCurrentFrame()
{
  if (!stack) return 0;
  return stack->TicksToFrame(time);
}

bool GRPANIMATIONLAYER::SetStack(GRPANIMATIONSTACK* value)
{
  if (!value) return false;
  stack = value;
  return true;
}
