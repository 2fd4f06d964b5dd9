// One playable animation of a control.

#include "GRPAnimationStack.h"

#include "base/XString.h"
#include "GRPAnimationControl.h"
#include "GRPAnimationLayer.h"
#include "GRPAnimationNode.h"
#include "GRPAnimationStackMilestone.h"

// Calls act(layer) for every layer, in order.
template <class ACT>
static void ForEachLayer(XVECTOR<GRPANIMATIONLAYER*>& layers, ACT act)
{
  // Null entries are skipped.
  for (uint32_t c = 0; c < layers.GetSize(); c++)
  {
    GRPANIMATIONLAYER* layer = layers.Get(c);
    if (layer) act(layer);
  }
}

// Calls act(layer) for every active layer, in order.
template <class ACT>
static void ForEachActiveLayer(XVECTOR<GRPANIMATIONLAYER*>& layers, ACT act)
{
  // Play, Pause, Rewind and GoToEnd use this filter. Stop, ToggleDirection, SeekFrame and
  // SetLoopMode reach every layer.
  ForEachLayer(layers, [&act](GRPANIMATIONLAYER* layer) {
    if (layer->IsActive()) act(layer);
  });
}

GRPANIMATIONSTACK::GRPANIMATIONSTACK()
{
  Clean();
  type = 5;
  // The stack owns its layers and milestones: each is held once.
  layers.SetAllowDuplicates(false);
  milestones.SetAllowDuplicates(false);
}

GRPANIMATIONSTACK::~GRPANIMATIONSTACK()
{
  layers.DeleteContents();
  layers.DeleteAll();
  milestones.DeleteContents();
  milestones.DeleteAll();
}

// A cleaned stack is active and playing at speed 1 with no acceleration.
void GRPANIMATIONSTACK::Clean()
{
  id = 0;
  localstop = 0;
  localstart = 0;
  endtime = 0;
  starttime = 0;
  currentlayerindex = 0;
  status = GRPANIMATIONCONTROL_STATUS_PLAYING;
  active = 1;
  time = 0;
  lasttime = 0;
  speed = 1.0f;
  acceleration = 0.0f;
  deceleration = 0.0f;
  finished = 0;
  loopmode = 0;
  control = nullptr;
}

// The layer points at this stack even when the list refuses it as a duplicate.
bool GRPANIMATIONSTACK::AddLayer(GRPANIMATIONLAYER* layer)
{
  if (!layer) return false;
  layer->SetStack(this);
  return layers.Add(layer);
}

GRPANIMATIONLAYER* GRPANIMATIONSTACK::GetLayer(int index)
{
  if (index < 0) return nullptr;
  return layers.Get(static_cast<uint32_t>(index));
}

GRPANIMATIONLAYER* GRPANIMATIONSTACK::GetCurrentLayer()
{
  return GetLayer(currentlayerindex);
}

// AttachToStack converts frames to ticks from the current end time. A milestone added while the
// end time is 0 gets 0 ticks for both ends.
bool GRPANIMATIONSTACK::AddMilestone(GRPANIMATIONSTACKMILESTONE* milestone)
{
  if (!milestone) return false;
  if (!milestones.Add(milestone)) return false;
  milestone->AttachToStack(this);
  return true;
}

GRPANIMATIONSTACKMILESTONE* GRPANIMATIONSTACK::GetMilestone(int index)
{
  if (index < 0) return nullptr;
  return milestones.Get(static_cast<uint32_t>(index));
}

bool GRPANIMATIONSTACK::Play()
{
  ForEachActiveLayer(layers, [](GRPANIMATIONLAYER* layer) { layer->Play(); });
  return true;
}

// Returns early when already stopped. Otherwise all layers stop first, so the Update(0) that
// follows only re-evaluates them at their current time and leaves the status stopped.
bool GRPANIMATIONSTACK::Stop()
{
  if (status == GRPANIMATIONCONTROL_STATUS_STOPPED) return true;
  ForEachLayer(layers, [](GRPANIMATIONLAYER* layer) { layer->Stop(); });
  status = GRPANIMATIONCONTROL_STATUS_STOPPED;
  Update(0);
  return true;
}

// Only the layers go inactive. The stack's own time keeps advancing, and Play later skips these
// layers until SetActive(true).
bool GRPANIMATIONSTACK::Pause()
{
  ForEachActiveLayer(layers, [](GRPANIMATIONLAYER* layer) { layer->Pause(); });
  return true;
}

bool GRPANIMATIONSTACK::Rewind()
{
  finished = 0;
  ForEachActiveLayer(layers, [](GRPANIMATIONLAYER* layer) { layer->Rewind(); });
  return true;
}

bool GRPANIMATIONSTACK::GoToEnd()
{
  finished = 0;
  ForEachActiveLayer(layers, [](GRPANIMATIONLAYER* layer) { layer->GoToEnd(); });
  return true;
}

void GRPANIMATIONSTACK::ToggleDirection()
{
  ForEachLayer(layers, [](GRPANIMATIONLAYER* layer) { layer->ToggleDirection(); });
}

// SetActive(false) disables every milestone except notify milestones, which it enables.
void GRPANIMATIONSTACK::Start()
{
  for (uint32_t c = 0; c < milestones.GetSize(); c++)
  {
    GRPANIMATIONSTACKMILESTONE* milestone = milestones.Get(c);
    if (milestone) milestone->SetActive(false);
  }
  Play();
  finished = 0;
}

void GRPANIMATIONSTACK::SeekFrame(int64_t frame)
{
  ForEachLayer(layers, [frame](GRPANIMATIONLAYER* layer) { layer->SeekFrame(frame); });
}

// Seeking first lets Stop's Update(0) evaluate at the new position.
void GRPANIMATIONSTACK::SeekFrameAndStop(int64_t frame)
{
  SeekFrame(frame);
  Stop();
}

// Returns the first node, over layers and nodes in order, that matches the target name, curve type
// and an axis that has a curve.
GRPANIMATIONNODE* GRPANIMATIONSTACK::FindNode(const XCHAR* targetname, int curvetype, unsigned int axis)
{
  if (!targetname) return nullptr;
  for (uint32_t l = 0; l < layers.GetSize(); l++)
  {
    GRPANIMATIONLAYER* layer = layers.Get(l);
    if (!layer) continue;
    XVECTOR<GRPANIMATIONNODE*>* nodes = layer->GetNodes();
    for (uint32_t n = 0; n < nodes->GetSize(); n++)
    {
      GRPANIMATIONNODE* node = nodes->Get(n);
      if (!node) continue;
      if (node->GetTargetName()->Compare(targetname, false) != 0) continue;
      if (node->GetCurveType() != curvetype) continue;
      if (node->GetCurves()->Find(axis) < 0) continue;
      return node;
    }
  }
  return nullptr;
}

void GRPANIMATIONSTACK::Update(int64_t delta)
{
  if (!active)
  {
    status = GRPANIMATIONCONTROL_STATUS_STOPPED;
    return;
  }

  // Speed changes once per call, not per tick. For example, speed 1 with acceleration 0.1 gives
  // 1.1, then 1.2.
  int64_t d = 0;
  if (status == GRPANIMATIONCONTROL_STATUS_PLAYING)
  {
    speed = speed + acceleration;
    speed = speed - deceleration;
    d = GRPANIMATION_ScaleTicks(delta, speed);
    time = GRPANIMATION_AddTicks(time, d);
    // The pass sees the positions the layers reached in the previous update.
    CheckMilestones();
    lasttime = time;
  }

  // Layers run last to first, and a non-playing stack passes 0. Finished is only ever set here. A
  // layer that is neither finished nor stopped puts the stack back to playing.
  for (uint32_t c = layers.GetSize(); c > 0; c--)
  {
    GRPANIMATIONLAYER* layer = layers.Get(c - 1);
    if (!layer) continue;
    layer->Update(status == GRPANIMATIONCONTROL_STATUS_PLAYING ? d : 0);
    if (layer->IsFinished())
    {
      finished = 1;
    }
    else if (layer->GetStatus() != GRPANIMATIONCONTROL_STATUS_STOPPED)
    {
      status = GRPANIMATIONCONTROL_STATUS_PLAYING;
    }
  }
}

// Each milestone is checked against each active layer's own times, last to first. A disabled
// milestone is skipped for all layers.
void GRPANIMATIONSTACK::CheckMilestones()
{
  for (uint32_t m = milestones.GetSize(); m > 0; m--)
  {
    GRPANIMATIONSTACKMILESTONE* milestone = milestones.Get(m - 1);
    if (!milestone) continue;
    for (uint32_t l = layers.GetSize(); l > 0; l--)
    {
      GRPANIMATIONLAYER* layer = layers.Get(l - 1);
      if (!layer) continue;
      if (milestone->IsDisabled() || !layer->IsActive()) continue;

      int64_t current = layer->GetCurrentTime();
      int64_t previous = layer->GetPreviousTime();
      milestone->SetCurrentTime(current);
      milestone->SetPreviousTime(previous);

      // Times compare as unsigned values.
      uint64_t cur = static_cast<uint64_t>(current);
      uint64_t prev = static_cast<uint64_t>(previous);
      uint64_t start = static_cast<uint64_t>(milestone->GetStartTime());
      uint64_t end = static_cast<uint64_t>(milestone->GetEndTime());

      if (!milestone->IsInside())
      {
        // Entry needs cur at or past start and either a crossing or a jump back. For example,
        // start 500 with prev 480 and cur 520 enters. A wrap from prev 900 to cur 600 also enters.
        // Enter and Leave can fire in the same pass.
        if (cur >= start && (prev <= start || prev >= cur)) milestone->Enter(current);
      }
      if (milestone->IsInside())
      {
        if (cur >= end)
          milestone->Leave(current);
        else
          milestone->Inside(current);
      }
    }
  }
}

int64_t GRPANIMATIONSTACK::GetEndFrames()
{
  double rate = control ? control->GetFrameRate() : GRPANIMATION_GetFrameRate(6);
  return GRPANIMATION_TruncateToInt64(static_cast<double>(endtime) * rate / static_cast<double>(GRPANIMATION_TICKSPERSECOND));
}

// Scales ticks by the share of the end time. For example, end 2000 ticks with 50 frames maps 500
// ticks to 12.5, truncated to 12.
int GRPANIMATIONSTACK::TicksToFrame(int64_t ticks)
{
  if (endtime == 0) return 0;
  int64_t endframes = GetEndFrames();
  return GRPANIMATION_TruncateToInt(static_cast<double>(endframes) * (static_cast<double>(ticks) / static_cast<double>(endtime)));
}

// The inverse mapping: frame 12 gives 12/50*2000 = 480. A round trip from 500 ticks therefore
// lands on 480.
int64_t GRPANIMATIONSTACK::FrameToTicks(int frame)
{
  int64_t endframes = GetEndFrames();
  if (endframes == 0) return 0;
  return GRPANIMATION_TruncateToInt64(static_cast<double>(frame) / static_cast<double>(endframes) * static_cast<double>(endtime));
}

int64_t GRPANIMATIONSTACK::GetFrameCount()
{
  GRPANIMATIONLAYER* layer = layers.Get(0);
  if (layers.IsEmpty() || !layer) return 0;
  // The plus one counts frame 0, using only the first layer's max time.
  return static_cast<int64_t>(TicksToFrame(layer->GetMaxTime())) + 1;
}

int64_t GRPANIMATIONSTACK::GetCurrentFrame()
{
  GRPANIMATIONLAYER* layer = layers.Get(0);
  if (!layer) return 0;
  return TicksToFrame(layer->GetCurrentTime());
}

// Propagates to every layer; SetActiveFlag changes only the stack's byte.
void GRPANIMATIONSTACK::SetActive(bool on)
{
  active = on ? 1 : 0;
  ForEachLayer(layers, [on](GRPANIMATIONLAYER* layer) { layer->SetActive(on); });
}

bool GRPANIMATIONSTACK::SetControl(GRPANIMATIONCONTROL* value)
{
  if (!value) return false;
  control = value;
  return true;
}

// Overrides every layer's own loop mode.
void GRPANIMATIONSTACK::SetLoopMode(int mode)
{
  loopmode = mode;
  ForEachLayer(layers, [mode](GRPANIMATIONLAYER* layer) { layer->SetLoopMode(mode); });
}
