// Animation clock of one scene object.

#include "GRPAnimationControl.h"

#include "base/XFactory.h"
#include "base/XTimer.h"
#include "base/XString.h"
#include "GRPAnimationCurve.h"
#include "GRPAnimationLayer.h"
#include "GRPAnimationNode.h"
#include "GRPAnimationStack.h"
#include "GRPInterfaceAnimable.h"

GRPANIMATIONCONTROL::GRPANIMATIONCONTROL()
{
  // Null before anything else, so the pointer is defined when no factory or timer is available.
  timer = nullptr;
  Clean();
  XFACTORY* factory = xfactory;
  // Without a factory there is no timer, and Update then returns at once.
  if (factory) timer = factory->CreateTimer();
  if (timer) timer->Reset();
}

GRPANIMATIONCONTROL::~GRPANIMATIONCONTROL()
{
  if (timer)
  {
    XFACTORY* factory = xfactory;
    if (factory) factory->DeleteTimer(timer);
    timer = nullptr;
  }
  // Each stack object is deleted first; then the map entries themselves are removed.
  for (uint32_t c = 0; c < stacks.GetSize(); c++)
  {
    GRPANIMATIONSTACK* stack = stacks.GetElement(c);
    delete stack;
  }
  stacks.DeleteAll();
  targets.DeleteAll();
}

void GRPANIMATIONCONTROL::Clean()
{
  // Starting rewound means the first Update zeroes the time and gives the stacks a zero delta.
  status = GRPANIMATIONCONTROL_STATUS_REWOUND;
  speed = 1.0f;
  time = 0;
  starttime = 0;
  playall = 0;
  timemode = 6;
  timeprotocol = 2;
  // One node may drive several objects and one object may be driven by
  // several nodes.
  targets.SetAllowDuplicates(true);
  lastelapsed = 0;
  currentstackid = 0;
}

bool GRPANIMATIONCONTROL::AddStack(GRPANIMATIONSTACK* stack, unsigned int id)
{
  if (!stack) return false;
  // The map holds each id and each stack once; a refused stack keeps the id
  // and control it had.
  if (stacks.Find(id) >= 0 || stacks.values.Find(stack) >= 0) return false;
  // The control and id are set before insertion, so if Add fails the stack still carries them.
  stack->SetControl(this);
  stack->SetID(id);
  return stacks.Add(id, stack);
}

GRPANIMATIONSTACK* GRPANIMATIONCONTROL::GetStack(unsigned int id)
{
  int index = stacks.Find(id);
  if (index < 0) return nullptr;
  // Find gives the entry's position in the map, which GetElement takes; the id itself is not an
  // index.
  return stacks.GetElement(static_cast<uint32_t>(index));
}

GRPANIMATIONSTACK* GRPANIMATIONCONTROL::GetCurrentStack()
{
  // Only Clean sets the current id, to 0, so this is the stack with id 0.
  return GetStack(currentstackid);
}

bool GRPANIMATIONCONTROL::IsStackActive(unsigned int id)
{
  GRPANIMATIONSTACK* stack = GetStack(id);
  if (!stack) return false;
  return stack->IsActive();
}

bool GRPANIMATIONCONTROL::AddTarget(GRPINTERFACEANIMABLE* target, GRPANIMATIONNODE* node)
{
  return targets.Add(target, node);
}

bool GRPANIMATIONCONTROL::RemoveTarget(GRPINTERFACEANIMABLE* target)
{
  int index = targets.Find(target);
  // A target that was never registered counts as removed.
  if (index < 0) return true;

  int type = target->GetType();
  if (type == 8 || type == 18)
  {
    // Elements and scene nodes keep their entry; only the node lets go.
    GRPANIMATIONNODE* node = targets.GetElement(static_cast<uint32_t>(index));
    if (node) node->SetTarget(nullptr);
    return true;
  }

  // For any other type the entry is removed and the node is not told.
  targets.Delete(target);
  return true;
}

void GRPANIMATIONCONTROL::RestartTimer()
{
  if (timer) timer->Reset();
}

GRPANIMATIONSTACK* GRPANIMATIONCONTROL::ActivateStack(unsigned int id, bool on)
{
  GRPANIMATIONSTACK* stack = GetStack(id);
  // An unknown id gives null and changes nothing.
  if (!stack) return nullptr;
  stack->SetActive(on);
  XVECTOR<GRPANIMATIONLAYER*>* layers = stack->GetLayers();
  // Layers go from last to first, each taking the same flag as its stack.
  for (uint32_t c = layers->GetSize(); c > 0; c--)
  {
    GRPANIMATIONLAYER* layer = layers->Get(c - 1);
    if (layer) layer->SetActive(on);
  }
  return stack;
}

GRPANIMATIONSTACK* GRPANIMATIONCONTROL::ActivateStackByName(const XCHAR* name, bool on)
{
  if (!name) return nullptr;
  // Tries ids 0 up to one below the stack count and activates the first stack whose name matches.
  for (uint32_t id = 0; id < stacks.GetSize(); id++)
  {
    GRPANIMATIONSTACK* stack = GetStack(id);
    if (!stack) continue;
    if (stack->GetName()->Compare(name, false) == 0) return ActivateStack(id, on);
  }
  return nullptr;
}

void GRPANIMATIONCONTROL::DeactivateAll()
{
  // Same id range, from the highest down; unlike ActivateStack, the layers keep their own active
  // flags.
  for (uint32_t id = stacks.GetSize(); id > 0; id--)
  {
    GRPANIMATIONSTACK* stack = GetStack(id - 1);
    if (stack) stack->SetActive(false);
  }
}

void GRPANIMATIONCONTROL::Play()
{
  // Resetting the timer first makes the first playing Update measure only the time since Play.
  if (timer) timer->Reset();
  status = GRPANIMATIONCONTROL_STATUS_PLAYING;
  for (uint32_t c = 0; c < stacks.GetSize(); c++)
  {
    GRPANIMATIONSTACK* stack = stacks.GetElement(c);
    // Inactive stacks are left as they are.
    if (stack && stack->IsActive()) stack->Play();
  }
}

void GRPANIMATIONCONTROL::Rewind()
{
  // Rewind goes to starttime, while Reset and a rewound Update go to 0.
  time = starttime;
  status = GRPANIMATIONCONTROL_STATUS_REWOUND;
  if (timer) timer->Reset();
  for (uint32_t c = 0; c < stacks.GetSize(); c++)
  {
    GRPANIMATIONSTACK* stack = stacks.GetElement(c);
    // Every stack is rewound, active or not.
    if (stack) stack->Rewind();
  }
}

// Calls visit(stack, layer) for every layer of every stack, in order.
template <class VISIT>
static void ForEachLayer(XMAP<unsigned int, GRPANIMATIONSTACK*>& stacks, VISIT visit)
{
  for (uint32_t s = 0; s < stacks.GetSize(); s++)
  {
    GRPANIMATIONSTACK* stack = stacks.GetElement(s);
    if (!stack) continue;
    XVECTOR<GRPANIMATIONLAYER*>* layers = stack->GetLayers();
    for (uint32_t l = 0; l < layers->GetSize(); l++)
    {
      GRPANIMATIONLAYER* layer = layers->Get(l);
      if (layer) visit(stack, layer);
    }
  }
}

// Sets the status of every layer of every stack.
static void SetAllLayerStatus(XMAP<unsigned int, GRPANIMATIONSTACK*>& stacks, int status)
{
  ForEachLayer(stacks, [status](GRPANIMATIONSTACK*, GRPANIMATIONLAYER* layer) { layer->SetStatus(status); });
}

void GRPANIMATIONCONTROL::Reset()
{
  if (timer) timer->Reset();
  time = 0;
  status = GRPANIMATIONCONTROL_STATUS_REWOUND;
  // Unlike Rewind, the stacks themselves are not called; only their layers' statuses change.
  SetAllLayerStatus(stacks, GRPANIMATIONCONTROL_STATUS_REWOUND);
}

void GRPANIMATIONCONTROL::StopAll()
{
  status = GRPANIMATIONCONTROL_STATUS_STOPPED;
  SetAllLayerStatus(stacks, GRPANIMATIONCONTROL_STATUS_STOPPED);
  // The status is no longer playing, so this Update passes a zero delta to every stack and resets
  // the timer.
  Update();
}

void GRPANIMATIONCONTROL::GoToFrame(int64_t frame)
{
  // Every layer seeks the same frame; the control's own time and status stay as they are.
  ForEachLayer(stacks, [frame](GRPANIMATIONSTACK*, GRPANIMATIONLAYER* layer) { layer->SeekFrame(frame); });
}

void GRPANIMATIONCONTROL::StopAtFrame(int64_t frame)
{
  // Seeking first means the closing Update in StopAll runs with the layers already at the frame.
  GoToFrame(frame);
  StopAll();
}

void GRPANIMATIONCONTROL::SetTimeFraction(float fraction)
{
  GRPANIMATIONSTACK* stack = GetStack(0);
  // The fraction always refers to stack 0; without it the time is unchanged.
  if (!stack) return;
  // The product is taken in single precision; e.g. an end time of 92,372,316,000 ticks (2 s) and
  // 0.5 give about one second of ticks.
  float value = static_cast<float>(stack->GetEndTime()) * fraction;
  // Kept to the low 32 bits, as an unsigned value.
  time = static_cast<int64_t>(static_cast<uint32_t>(static_cast<uint64_t>(GRPANIMATION_TruncateToInt64(value))));
}

uint64_t GRPANIMATIONCONTROL::GetFrameCount()
{
  GRPANIMATIONSTACK* stack = GetStack(0);
  if (!stack) return 0;
  // Only time mode 10 counts 25 frames a second here; all other modes count 30.
  double rate = (timemode == 10) ? 25.0 : 30.0;
  // e.g. an end time of 92,372,316,000 ticks is 2 s, which gives 60 frames at 30 a second.
  double frames = static_cast<double>(stack->GetEndTime()) / static_cast<double>(GRPANIMATION_TICKSPERSECOND) * rate;
  // A zero or negative end time gives 0 frames, as does a missing stack.
  if (frames <= 0.0) return 0;
  return static_cast<uint64_t>(GRPANIMATION_TruncateToInt64(frames));
}

void GRPANIMATIONCONTROL::Update()
{
  // Without stacks or a timer nothing advances, and the timer is not reset either.
  if (stacks.IsEmpty() || !timer) return;

  int64_t delta = 0;
  // The part of a millisecond not counted this update is counted by the
  // next one: dropped every frame, it would slow the animation down by up
  // to a millisecond a frame, a large share at high frame rates.
  uint64_t carried = 0;
  if (status == GRPANIMATIONCONTROL_STATUS_PLAYING)
  {
    const uint64_t us = timer->GetMeasureMicroSeconds();
    uint64_t ms = timer->GetMeasureMilliSeconds();
    // The remainder is kept only when both readings agree on whole milliseconds; e.g. 16,734 µs
    // read as 16 ms carries 734 µs.
    if (ms == us / 1000) carried = us % 1000;
    lastelapsed = static_cast<int64_t>(ms);
    // e.g. 16 ms give 738,978,528 ticks before the speed is applied.
    int64_t ticks = static_cast<int64_t>(ms) * GRPANIMATION_TICKSPERMILLISECOND;
    delta = GRPANIMATION_ScaleTicks(ticks, speed);
  }
  else if (status == GRPANIMATIONCONTROL_STATUS_REWOUND)
  {
    // Rewound stacks are still updated below, with a zero delta; stopped and other statuses keep
    // the time and pass 0 as well.
    time = 0;
  }

  // The timer restarts on every call in every status, so time spent while not playing is never
  // counted later.
  timer->Reset();
  // The carried microseconds go back on the fresh timer, so the next reading includes them.
  timer->AddMicroSeconds(carried);

  for (uint32_t c = stacks.GetSize(); c > 0; c--)
  {
    GRPANIMATIONSTACK* stack = stacks.GetElement(c - 1);
    if (stack) stack->Update(delta);
  }
}

void GRPANIMATIONCONTROL::DumpStructure()
{
  XSTRING text;
  text.Set(u"\n\nShowing Animation Output:");
  for (uint32_t s = 0; s < stacks.GetSize(); s++)
  {
    GRPANIMATIONSTACK* stack = stacks.GetElement(s);
    if (!stack) continue;
    XSTRING line;
    line.Format(u"\n\tStack[%d]:%s", static_cast<int>(s), stack->GetName()->Get());
    text.Add(line);
    XVECTOR<GRPANIMATIONLAYER*>* layers = stack->GetLayers();
    for (uint32_t l = 0; l < layers->GetSize(); l++)
    {
      GRPANIMATIONLAYER* layer = layers->Get(l);
      if (!layer) continue;
      line.Format(u"\n\t\tLayer[%d]", static_cast<int>(l));
      text.Add(line);
      XVECTOR<GRPANIMATIONNODE*>* nodes = layer->GetNodes();
      for (uint32_t n = 0; n < nodes->GetSize(); n++)
      {
        GRPANIMATIONNODE* node = nodes->Get(n);
        if (!node) continue;
        line.Format(u"\n\t\t\tNode[%d] %s", static_cast<int>(n), node->GetTargetName()->Get());
        text.Add(line);
        // Traced and emptied at each node, so each trace carries the stack and layer headers
        // gathered since the previous node.
        GRPANIMATION_TRACE(0x80, u"%s", text.Get());
        text.Empty();
      }
    }
  }
}

void GRPANIMATIONCONTROL::DumpCurves(const XCHAR* targetname)
{
  // A null name dumps nothing.
  if (!targetname) return;
  for (uint32_t s = 0; s < stacks.GetSize(); s++)
  {
    GRPANIMATIONSTACK* stack = stacks.GetElement(s);
    if (!stack) continue;
    XVECTOR<GRPANIMATIONLAYER*>* layers = stack->GetLayers();
    for (uint32_t l = 0; l < layers->GetSize(); l++)
    {
      GRPANIMATIONLAYER* layer = layers->Get(l);
      if (!layer) continue;
      XVECTOR<GRPANIMATIONNODE*>* nodes = layer->GetNodes();
      for (uint32_t n = 0; n < nodes->GetSize(); n++)
      {
        GRPANIMATIONNODE* node = nodes->Get(n);
        // Only nodes whose target name matches are dumped.
        if (!node || node->GetTargetName()->Compare(targetname, false) != 0) continue;
        // The last field is the stack's play position in seconds.
        float seconds = static_cast<float>(static_cast<double>(stack->GetTime()) / static_cast<double>(GRPANIMATION_TICKSPERSECOND));
        GRPANIMATION_TRACE(0x80, u"Stack[%03d]:%020s Node[%03d] %020s %020s %f", static_cast<int>(s), stack->GetName()->Get(), static_cast<int>(n),
                           node->GetTargetName()->Get(), node->GetName()->Get(), seconds);
        XMAP<unsigned int, GRPANIMATIONCURVE*>* curves = node->GetCurves();
        for (uint32_t c = 0; c < curves->GetSize(); c++)
        {
          GRPANIMATIONCURVE* curve = curves->GetElement(c);
          if (!curve) continue;
          GRPANIMATION_TRACE(0x80, u"\t %s %d", curve->GetName()->Get(), curve->GetSegmentCount());
          XVECTOR<int64_t>* times = curve->GetKeyTimes();
          XVECTOR<double>* values = curve->GetKeyValues();
          for (uint32_t k = 0; k < times->GetSize(); k++)
          {
            GRPANIMATION_TRACE(0x80, u"\t\t\t [%llu,%f]", static_cast<unsigned long long>(times->Get(k)), values->Get(k));
          }
        }
      }
    }
  }
}

void GRPANIMATIONCONTROL::RecomputeEndTimes()
{
  ForEachLayer(stacks, [](GRPANIMATIONSTACK* stack, GRPANIMATIONLAYER* layer) {
    // The largest restarts at 0 for each layer, so the stack ends with the largest last key time
    // of its last layer that has a positive one; curves ending at or before 0 never set it.
    int64_t largest = 0;
    XVECTOR<GRPANIMATIONCURVE*>* curves = layer->GetCurves();
    for (uint32_t c = 0; c < curves->GetSize(); c++)
    {
      GRPANIMATIONCURVE* curve = curves->Get(c);
      if (!curve) continue;
      int64_t last = curve->GetLastKeyTime();
      if (last > largest)
      {
        largest = last;
        stack->SetEndTime(last);
        // The local stop is the same end time in frames, through the stack's own conversion.
        stack->SetLocalStop(stack->TicksToFrame(last));
      }
    }
  });
}
