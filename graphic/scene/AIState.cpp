// Behaviour states, overlays and their animation entries.

#include "AIState.h"

#include "AILogic.h"
#include "GRPAnimationControl.h"
#include "GRPAnimationStack.h"
#include "GRPAnimationStackMilestone.h"
#include "GRPObject.h"
#include "base/XDebugCtrl.h"

namespace AI
{
// Defaults are on-start REWIND, no end flags and accept NEVER, so a state whose last entry keeps
// the default refuses every change in AcceptsChange.
ANIMATION::ANIMATION(unsigned int stackid, int loops, int milestone)
    : stackid(stackid),
      loops(loops),
      finished(0),
      milestone(milestone),
      spare(0),
      onstart(ANIMATION_ACTION_REWIND),
      onend(0),
      accept(ANIMATION_ACCEPT_NEVER)
{
  (void)spare;
}

ANIMATION::~ANIMATION()
{
  attached.DeleteContents();
  attached.DeleteAll();
}

bool ANIMATION::AddAttached(ANIMATION* entry)
{
  if (!entry) return false;
  return attached.Add(entry);
}

STATE::STATE(unsigned int id, const XCHAR* name)
{
  STATE::Clean();
  this->id = id;
  if (name) SetName(name);
}

STATE::~STATE()
{
  animations.DeleteContents();
  animations.DeleteAll();
}

void STATE::Clean()
{
  GRPSUBJECT::Clean();
  id = 0;
  currentindex = 0;
  passcount = 0;
  controller = nullptr;
}

bool STATE::AddAnimation(ANIMATION* entry)
{
  if (!entry) return false;
  return animations.Add(entry);
}

ANIMATION* STATE::GetCurrentAnimation()
{
  // A negative or past-the-end index yields null, which callers treat as nothing to play.
  if (currentindex < 0 || static_cast<uint32_t>(currentindex) >= animations.GetSize()) return nullptr;
  return animations.Get(static_cast<uint32_t>(currentindex));
}

GRPANIMATIONSTACK* STATE::FindStack(unsigned int stackid)
{
  // Null until the state belongs to a controller whose owner has an animation control.
  if (!controller || !controller->GetOwner()) return nullptr;
  GRPANIMATIONCONTROL* control = controller->GetOwner()->GetAnimationControl();
  if (!control) return nullptr;
  return control->GetStack(stackid);
}

GRPANIMATIONSTACK* STATE::GetCurrentStack()
{
  ANIMATION* entry = GetCurrentAnimation();
  return entry ? FindStack(entry->GetStackID()) : nullptr;
}

namespace
{
// Calls act(stack) for the stack of every attached entry that has one.
template <class FIND, class ACT>
void ForEachAttachedStack(ANIMATION* entry, FIND find, ACT act)
{
  XVECTOR<ANIMATION*>* attached = entry->GetAttached();
  for (uint32_t c = 0; c < attached->GetSize(); c++)
  {
    ANIMATION* other = attached->Get(c);
    if (!other) continue;
    GRPANIMATIONSTACK* stack = find(other->GetStackID());
    if (stack) act(stack);
  }
}

void ActivateRewindPlay(GRPANIMATIONSTACK* stack)
{
  stack->SetActive(true);
  stack->Rewind();
  stack->Play();
}

void StartPauseDeactivate(GRPANIMATIONSTACK* stack)
{
  stack->Start();
  stack->Pause();
  stack->SetActive(false);
}
}  // namespace

void STATE::Start()
{
  // Clearing the finished flags makes an accept rule of FINISHED wait again for the last entry.
  for (uint32_t c = 0; c < animations.GetSize(); c++)
  {
    ANIMATION* entry = animations.Get(c);
    if (entry) entry->SetFinished(false);
  }
  currentindex = 0;
  // A state started again plays every pass of its first entry.
  passcount = 0;

  GRPANIMATIONSTACK* stack = GetCurrentStack();
  // Without a stack for the first entry, nothing plays and ENTER is not published; the state's
  // Update then returns false, so the controller falls back to its default state.
  if (!stack)
  {
    XTRACE_PRINTCOLOR(0x83, u"AI::STATE::Start() <%s> has no playable first entry", GetName()->Get());
    return;
  }
  stack->SetActive(true);
  stack->Start();
  // Every entry is rewound after the first stack is started and before anything plays, so the
  // first entry plays from its start.
  RewindAll();
  PlayCurrent();
  ActivateMilestones(0);
  Publish(GRPSUBJECT_EVENT_ENTER);
}

void STATE::RewindAll()
{
  auto find = [this](unsigned int stackid) { return FindStack(stackid); };
  for (uint32_t c = 0; c < animations.GetSize(); c++)
  {
    ANIMATION* entry = animations.Get(c);
    if (!entry) continue;
    GRPANIMATIONSTACK* stack = find(entry->GetStackID());
    if (stack) stack->Rewind();
    // Attached stacks are activated only for the rewind and left inactive until their entry plays.
    ForEachAttachedStack(entry, find, [](GRPANIMATIONSTACK* other) {
      other->SetActive(true);
      other->Rewind();
      other->SetActive(false);
    });
  }
}

void STATE::PlayCurrent()
{
  ANIMATION* entry = GetCurrentAnimation();
  if (!entry) return;
  auto play = [](GRPANIMATIONSTACK* stack) {
    stack->SetActive(true);
    stack->Play();
  };
  GRPANIMATIONSTACK* stack = FindStack(entry->GetStackID());
  if (stack) play(stack);
  ForEachAttachedStack(entry, [this](unsigned int stackid) { return FindStack(stackid); }, play);
}

void STATE::StopCurrent()
{
  ANIMATION* entry = GetCurrentAnimation();
  if (!entry) return;
  GRPANIMATIONSTACK* stack = FindStack(entry->GetStackID());
  if (stack)
  {
    stack->Rewind();
    stack->Pause();
  }
  // The main stack stays active, paused at its start; attached stacks are started, rewound and
  // paused.
  ForEachAttachedStack(entry, [this](unsigned int stackid) { return FindStack(stackid); }, [](GRPANIMATIONSTACK* other) {
    other->Start();
    other->Rewind();
    other->Pause();
  });
}

void STATE::ActivateMilestones(int index)
{
  if (index < 0 || static_cast<uint32_t>(index) >= animations.GetSize()) return;
  ANIMATION* entry = animations.Get(static_cast<uint32_t>(index));
  if (!entry) return;

  auto arm = [this](ANIMATION* which) {
    if (which->GetMilestone() == -1) return;
    GRPANIMATIONSTACK* stack = FindStack(which->GetStackID());
    if (!stack) return;
    GRPANIMATIONSTACKMILESTONE* milestone = stack->GetMilestone(which->GetMilestone());
    if (milestone) milestone->SetActive(true);
  };
  arm(entry);
  XVECTOR<ANIMATION*>* attached = entry->GetAttached();
  for (uint32_t c = 0; c < attached->GetSize(); c++)
    if (attached->Get(c)) arm(attached->Get(c));
}

void STATE::Finish()
{
  // LEAVE goes out before the stacks are touched, so observers see them where they stopped.
  Publish(GRPSUBJECT_EVENT_LEAVE);
  StopCurrent();
  ANIMATION* entry = GetCurrentAnimation();
  // Any non-zero on-start flag (REWIND by default) also rewinds and deactivates the current stack;
  // passcount is left for Start to reset.
  if (entry && entry->GetOnStart() != 0)
  {
    GRPANIMATIONSTACK* stack = FindStack(entry->GetStackID());
    if (stack)
    {
      stack->Rewind();
      stack->SetActive(false);
    }
  }
  currentindex = 0;
}

bool STATE::Update()
{
  ANIMATION* entry = GetCurrentAnimation();
  GRPANIMATIONSTACK* stack = GetCurrentStack();
  if (!entry || !stack) return false;

  unsigned int stateid = controller ? controller->GetCurrentState() : 0;
  Publish(GRPSUBJECT_EVENT_STEP);
  // An observer of the step notice changed the state.
  if (controller && controller->GetCurrentState() != stateid) return true;
  ANIMATION* now = GetCurrentAnimation();
  // If an observer moved the state to an entry on another stack, false is returned, and the
  // controller treats the state as done.
  if (!now || now->GetStackID() != entry->GetStackID()) return false;

  // An entry held at its end by the PAUSE end flag stays held until the
  // controller changes the state; its stopped stack reads as finished again.
  if ((now->GetOnEnd() & ANIMATION_ACTION_PAUSE) && now->IsFinished()) return true;

  if (stack->IsFinished()) return Step(stack);
  return true;
}

bool STATE::Step(GRPANIMATIONSTACK* stack)
{
  ANIMATION* entry = GetCurrentAnimation();
  if (!entry || !stack) return false;
  auto find = [this](unsigned int stackid) { return FindStack(stackid); };

  // passcount counts finished passes. Example: loops 3 rewinds after passes 1 and 2 and completes
  // the entry on pass 3; loops 0 never completes; loops 1 completes after the first pass.
  passcount++;
  if (entry->GetLoops() == 0 || passcount < entry->GetLoops())
  {
    stack->Rewind();
    ForEachAttachedStack(entry, find, ActivateRewindPlay);
    Publish(GRPSUBJECT_EVENT_13);
    return true;
  }

  // The entry completes.
  StartPauseDeactivate(stack);
  ForEachAttachedStack(entry, find, StartPauseDeactivate);

  int onend = entry->GetOnEnd();
  if (onend & ANIMATION_ACTION_FORWARD) stack->GoToEnd();

  if (onend & ANIMATION_ACTION_PAUSE)
  {
    // A PAUSE entry is marked finished and held. The index does not advance, passcount is not
    // reset, and the REWIND, DEACTIVATE and NOTIFY bits are ignored.
    entry->SetFinished(true);
    stack->SetActive(true);
    stack->GoToEnd();
    if (stack->GetStatus() != GRPANIMATIONCONTROL_STATUS_STOPPED) Publish(GRPSUBJECT_EVENT_LEAVE);
    Publish(GRPSUBJECT_EVENT_14);
    stack->Stop();
    return true;
  }

  // The flags are applied in this order, so an entry with both REWIND and FORWARD ends at its end.
  if (onend & ANIMATION_ACTION_REWIND) stack->Rewind();
  if (onend & ANIMATION_ACTION_DEACTIVATE) stack->SetActive(false);
  if (onend & ANIMATION_ACTION_FORWARD) stack->GoToEnd();
  if (onend & ANIMATION_ACTION_NOTIFY) Publish(GRPSUBJECT_EVENT_38);

  passcount = 0;

  // Example: with 3 entries, completing entry 2 ends the state. Its last entry is marked finished,
  // so an accept rule of FINISHED now lets changes through, and false makes the controller fall
  // back.
  if (static_cast<uint32_t>(currentindex) + 1 >= animations.GetSize())
  {
    entry->SetFinished(true);
    Publish(GRPSUBJECT_EVENT_LEAVE);
    currentindex = 0;
    return false;
  }

  currentindex++;
  // The next entry's milestones are armed before its stack plays; ENTER goes out after the main
  // stack starts and before the attached stacks start.
  ActivateMilestones(currentindex);
  ANIMATION* next = GetCurrentAnimation();
  GRPANIMATIONSTACK* nextstack = next ? FindStack(next->GetStackID()) : nullptr;
  // With no stack for the next entry, true is returned now; the next Update finds no current stack
  // and returns false.
  if (!nextstack) return true;
  ActivateRewindPlay(nextstack);
  Publish(GRPSUBJECT_EVENT_ENTER);
  ForEachAttachedStack(next, find, ActivateRewindPlay);
  return true;
}

bool STATE::AcceptsChange(STATE* requested)
{
  // Only the last entry's rule counts, whichever entry is playing. Example: with the last entry
  // FINISHED and transitions holding 2, a request for 2 gets through only after the last entry has
  // finished, and a request for 5 never does.
  if (!requested || animations.IsEmpty()) return false;
  ANIMATION* last = animations.GetLast();
  if (!last) return false;
  switch (last->GetAccept())
  {
    case ANIMATION_ACCEPT_ALWAYS:
      return IsTransition(requested->GetID());
    case ANIMATION_ACCEPT_FINISHED:
      return last->IsFinished() && IsTransition(requested->GetID());
    default:
      return false;
  }
}

bool STATE::Rejects(STATE* requested)
{
  // This is independent of the accept rule, so the controller drops a rejected request even when
  // the current state would never accept it.
  return requested && IsRejection(requested->GetID());
}

OVERLAY::OVERLAY(unsigned int id, const XCHAR* name)
{
  OVERLAY::Clean();
  this->id = id;
  if (name) SetName(name);
  // Several attached overlays may share one status.
  attachments.values.SetAllowDuplicates(true);
}

OVERLAY::~OVERLAY()
{
  requirements.DeleteAll();
  attachments.DeleteAll();
}

void OVERLAY::Clean()
{
  GRPSUBJECT::Clean();
  id = 0;
  // Status 0 matches no OVERLAY_STATUS, so UpdateOverlays leaves the stack alone until a status is
  // set.
  status = 0;
  initialstatus = 0;
  controller = nullptr;
}
}  // namespace AI
