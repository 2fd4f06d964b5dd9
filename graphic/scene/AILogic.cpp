// Behaviour logic, controllers and commands.

#include "AILogic.h"

#include "GRPAnimationControl.h"
#include "GRPAnimationStack.h"
#include "GRPObject.h"
#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XMutex.h"
#include "base/XVariant.h"

namespace AI
{
// The kind is stored as given; ExecuteCommand treats any kind other than the three COMMAND_TYPE
// values as a no-op that still returns true.
COMMAND::COMMAND(int kind, unsigned int id, unsigned int targetstate, const XCHAR* name)
    : kind(kind), id(id), targetstate(targetstate)
{
  if (name) this->name.Set(name);
  // Several overlays may be given the same status.
  overlaystatuses.values.SetAllowDuplicates(true);
}

COMMAND::~COMMAND()
{
  // The command owns its variant values, so they are deleted before the map is emptied;
  // overlaystatuses holds plain numbers and is only cleared.
  values.DeleteElementContents();
  values.DeleteAll();
  overlaystatuses.DeleteAll();
}

CONTROLLER::CONTROLLER()
{
  // Clean sets mutex to null, so it has to run before the mutex is created; without a factory the
  // mutex stays null and Lock and UnLock do nothing.
  CONTROLLER::Clean();
  if (xfactory) mutex = xfactory->Create_Mutex();
}

CONTROLLER::~CONTROLLER()
{
  // The controller owns its states, commands, overlays and variables. Requests hold ids and
  // applying holds overlays already owned through overlays, so those two are only cleared.
  states.DeleteElementContents();
  commands.DeleteElementContents();
  overlays.DeleteElementContents();
  variables.DeleteElementContents();
  if (mutex)
  {
    if (xfactory)
      xfactory->Delete_Mutex(mutex);
    else
      delete mutex;
    mutex = nullptr;
  }
  requests.DeleteAll();
  applying.DeleteAll();
  states.DeleteAll();
  commands.DeleteAll();
  overlays.DeleteAll();
  variables.DeleteAll();
}

void CONTROLLER::Clean()
{
  GRPSUBJECT::Clean();
  owner = nullptr;
  currentstateid = 0;
  defaultstateid = 0;
  mutex = nullptr;
  // Duplicates let the same state id be queued more than once; Clean leaves the maps as they are.
  requests.SetAllowDuplicates(true);
}

void CONTROLLER::Lock()
{
  if (mutex) mutex->Lock();
}

void CONTROLLER::UnLock()
{
  if (mutex) mutex->UnLock();
}

bool CONTROLLER::Notify(int type, GRPSUBJECT* subject)
{
  return Publish(type, subject);
}

bool CONTROLLER::AddState(unsigned int id, STATE* state)
{
  if (!state) return false;
  if (states.Find(id) >= 0 || states.values.Find(state) >= 0) return false;
  state->SetController(this);
  Observe(state);
  return states.Add(id, state);
}

bool CONTROLLER::AddOverlay(unsigned int id, OVERLAY* overlay)
{
  if (!overlay) return false;
  if (overlays.Find(id) >= 0 || overlays.values.Find(overlay) >= 0) return false;
  overlay->SetController(this);
  Observe(overlay);
  return overlays.Add(id, overlay);
}

bool CONTROLLER::SendCommand(unsigned int id)
{
  COMMAND* command = commands.Get(id);
  if (!command)
  {
    XTRACE_PRINTCOLOR(0x83, u"AI::CONTROLLER::SendCommand() <%s> unknown command %d", GetName()->Get(), id);
    return false;
  }
  return ExecuteCommand(command);
}

bool CONTROLLER::ExecuteCommand(COMMAND* command)
{
  if (!command) return false;

  switch (command->GetKind())
  {
    case COMMAND_TYPE_CHANGESTATE:
      return SetState(command->GetTargetState());

    case COMMAND_TYPE_CHANGEOVERLAY:
    {
      // Only the statuses are set here; the overlays' stacks change on the next UpdateOverlays.
      // Ids with no overlay are skipped, and the result is still true.
      XMAP<unsigned int, unsigned int>* statuses = command->GetOverlayStatuses();
      for (uint32_t c = 0; c < statuses->GetSize(); c++)
      {
        OVERLAY* overlay = overlays.Get(statuses->GetKey(c));
        if (overlay) overlay->SetStatus(static_cast<int>(statuses->GetElement(c)));
      }
      return true;
    }

    case COMMAND_TYPE_ALTERPROPERTY:
    {
      XMAP<unsigned int, XVARIANT*>* values = command->GetValues();
      for (uint32_t c = 0; c < values->GetSize(); c++)
      {
        // Only variables that already exist are written: unknown ids and null values are skipped,
        // and one variable notice is published for each variable assigned.
        XVARIANT* variable = variables.Get(values->GetKey(c));
        XVARIANT* value = values->GetElement(c);
        if (!variable || !value) continue;
        *variable = *value;
        Publish(GRPSUBJECT_EVENT_VARIABLE);
      }
      return true;
    }

    default:
      return true;
  }
}

// The lock is held across Finish and Start. currentstateid is set only after the requested state
// has started, so anything that reads it during Start still gets the old id.
bool CONTROLLER::SetState(unsigned int id)
{
  Lock();
  STATE* requested = states.Get(id);
  if (!requested)
  {
    UnLock();
    XTRACE_PRINTCOLOR(0x83, u"AI::CONTROLLER::SetState() <%s> unknown state %d", GetName()->Get(), id);
    return false;
  }
  if (id == currentstateid)
  {
    UnLock();
    return true;
  }
  STATE* current = states.Get(currentstateid);
  // With no registered current state (currentstateid starts at 0, found only if a state was added
  // under 0), the requested state is started without an accept check. False is returned even
  // though it now runs.
  if (!current)
  {
    StartState(id);
    UnLock();
    return false;
  }
  if (current->AcceptsChange(requested))
  {
    current->Finish();
    requested->Start();
    currentstateid = id;
    UnLock();
    return true;
  }
  UnLock();
  return false;
}

bool CONTROLLER::StartState(unsigned int id)
{
  Lock();
  STATE* state = states.Get(id);
  if (state)
  {
    state->Start();
    currentstateid = id;
  }
  UnLock();
  return state != nullptr;
}

bool CONTROLLER::GoToDefaultState()
{
  return SetState(defaultstateid);
}

void CONTROLLER::RequestState(unsigned int id)
{
  requests.Add(id);
}

void CONTROLLER::InterruptWithState(unsigned int id)
{
  // The current state is finished at once, but currentstateid stays, so on the next Update the
  // finished state's AcceptsChange still decides whether the front request gets through.
  STATE* current = states.Get(currentstateid);
  if (current) current->Finish();
  requests.Insert(0, id);
}

bool CONTROLLER::Process()
{
  if (!owner) return false;
  Update();
  UpdateOverlays();
  return true;
}

bool CONTROLLER::Update()
{
  STATE* current = states.Get(currentstateid);

  // Only the head request is examined. Example: with requests 7 then 3, if the current state
  // accepts 7, it is popped and SetState(7) ends this update while 3 waits. If 7 is neither
  // accepted nor rejected, it stays at the head and blocks 3 while the current state keeps
  // playing.
  if (!requests.IsEmpty() && current)
  {
    unsigned int id = requests.Get(0);
    STATE* requested = states.Get(id);
    if (!requested)
    {
      // Nothing to ask the current state about: the request is dropped.
      requests.DeleteIndex(0);
      XTRACE_PRINTCOLOR(0x83, u"---- POP STATE: %d [UNKNOWN]", id);
    }
    else if (current->AcceptsChange(requested))
    {
      requests.DeleteIndex(0);
      XTRACE_PRINTCOLOR(0x82, u"---- POP STATE: %d %s", id, requested->GetName()->Get());
      return SetState(id);
    }
    else if (current->Rejects(requested))
    {
      requests.DeleteIndex(0);
      XTRACE_PRINTCOLOR(0x83, u"---- POP STATE: %d %s [REJECTED]", id, requested->GetName()->Get());
    }
  }

  if (current && current->Update()) return true;

  GRPANIMATIONCONTROL* control = owner ? owner->GetAnimationControl() : nullptr;
  if (current)
  {
    if (control)
    {
      XMAP<unsigned int, GRPANIMATIONSTACK*>* stacks = control->GetStacks();
      // Every stack of the owner's control is started again, walking from the last index down to
      // the first, before falling back to the default state.
      for (uint32_t c = stacks->GetSize(); c > 0; c--)
      {
        GRPANIMATIONSTACK* stack = stacks->GetElement(c - 1);
        if (stack) stack->Start();
      }
    }
  }
  else
  {
    XTRACE_PRINTCOLOR(0x84, u"AI::CONTROLLER::Update()  <%s> SEQUENCE ERROR : requested[%d] turned out not valid [maximun animation id<%d]",
                      owner ? owner->GetName()->Get() : u"", currentstateid, control ? static_cast<int>(control->GetStacks()->GetSize()) : 0);
  }

  // When the current state already is the default one, SetState returns at once and does not start
  // it again; otherwise the current state's accept rule still decides.
  SetState(defaultstateid);
  return true;
}

GRPANIMATIONSTACK* CONTROLLER::FindStack(unsigned int id)
{
  GRPANIMATIONCONTROL* control = owner ? owner->GetAnimationControl() : nullptr;
  return control ? control->GetStack(id) : nullptr;
}

bool CONTROLLER::RequirementsHold(STATE* current, OVERLAY* overlay)
{
  // An empty list always holds. Example: requirements 4 and 9 hold while the current state's
  // current entry plays stack 9, and fail with no current state or entry.
  XVECTOR<unsigned int>* requirements = overlay->GetRequirements();
  if (requirements->IsEmpty()) return true;
  ANIMATION* entry = current ? current->GetCurrentAnimation() : nullptr;
  return entry && requirements->Find(entry->GetStackID()) >= 0;
}

bool CONTROLLER::UpdateOverlays()
{
  STATE* current = states.Get(currentstateid);
  // Each frame every overlay acts on its status, and overlays whose stack the owner's control
  // lacks are skipped. Only STARTED and PLAYING change the status, so STOPPED, FINISHED, PAUSED
  // and INACTIVE repeat their action every frame until a command sets another status.
  for (uint32_t c = 0; c < overlays.GetSize(); c++)
  {
    OVERLAY* overlay = overlays.GetElement(c);
    if (!overlay) continue;
    GRPANIMATIONSTACK* stack = FindStack(overlay->GetID());
    if (!stack) continue;

    switch (overlay->GetStatus())
    {
      case OVERLAY_STATUS_STARTED:
        // StartOverlay returns true without a current state and even when the requirements fail,
        // so in those cases the status becomes PLAYING although the stack was not started.
        if (StartOverlay(current, overlay))
        {
          ApplyOverlayAttachments(current, overlay);
          overlay->SetStatus(OVERLAY_STATUS_PLAYING);
          overlay->Publish(GRPSUBJECT_EVENT_ENTER);
        }
        break;

      case OVERLAY_STATUS_PLAYING:
        if (!stack->IsFinished()) break;
        // A non-repeating stack that finished ends the overlay; a repeating one is started again,
        // and notice 13 marks the new pass.
        if (stack->GetLoopMode() != GRPANIMATIONLAYER_LOOPMODE_REPEAT)
        {
          overlay->SetStatus(OVERLAY_STATUS_FINISHED);
          overlay->Publish(GRPSUBJECT_EVENT_LEAVE);
        }
        else if (StartOverlay(current, overlay))
        {
          ApplyOverlayAttachments(current, overlay);
          overlay->SetStatus(OVERLAY_STATUS_PLAYING);
          overlay->Publish(GRPSUBJECT_EVENT_13);
        }
        break;

      case OVERLAY_STATUS_STOPPED:
        PauseOverlay(current, overlay);
        break;

      case OVERLAY_STATUS_FINISHED:
        if (StopOverlay(current, overlay)) ApplyOverlayAttachments(current, overlay);
        break;

      case OVERLAY_STATUS_PAUSED:
        HaltOverlay(current, overlay);
        break;

      case OVERLAY_STATUS_INACTIVE:
        StopOverlay(current, overlay);
        break;

      default:
        break;
    }
  }
  return true;
}

bool CONTROLLER::StartOverlay(STATE* current, OVERLAY* overlay)
{
  // Without a current state the stack is left alone and true is returned. Notice ENTER is
  // published whenever the stack exists, whether or not the requirements hold.
  if (!current) return true;
  GRPANIMATIONSTACK* stack = overlay ? FindStack(overlay->GetID()) : nullptr;
  if (!stack) return false;
  overlay->Publish(GRPSUBJECT_EVENT_ENTER);
  if (RequirementsHold(current, overlay))
  {
    stack->SetActive(true);
    stack->Rewind();
    stack->Play();
  }
  return true;
}

bool CONTROLLER::PauseOverlay(STATE* current, OVERLAY* overlay)
{
  if (!current) return true;
  GRPANIMATIONSTACK* stack = overlay ? FindStack(overlay->GetID()) : nullptr;
  if (!stack) return false;
  if (RequirementsHold(current, overlay))
  {
    stack->SetActive(true);
    stack->Pause();
  }
  ApplyOverlayAttachments(current, overlay);
  return true;
}

bool CONTROLLER::HaltOverlay(STATE* current, OVERLAY* overlay)
{
  if (!current) return true;
  GRPANIMATIONSTACK* stack = overlay ? FindStack(overlay->GetID()) : nullptr;
  if (!stack) return false;
  if (RequirementsHold(current, overlay))
  {
    stack->SetActive(false);
    stack->Stop();
  }
  return true;
}

bool CONTROLLER::StopOverlay(STATE* current, OVERLAY* overlay)
{
  if (!current) return true;
  GRPANIMATIONSTACK* stack = overlay ? FindStack(overlay->GetID()) : nullptr;
  if (!stack) return false;
  stack->SetActive(false);
  stack->Stop();
  return true;
}

bool CONTROLLER::ResetOverlay(STATE* current, OVERLAY* overlay)
{
  if (!current) return true;
  GRPANIMATIONSTACK* stack = overlay ? FindStack(overlay->GetID()) : nullptr;
  if (!stack) return false;
  overlay->Publish(GRPSUBJECT_EVENT_LEAVE);
  if (RequirementsHold(current, overlay))
  {
    stack->Rewind();
    stack->SetActive(false);
    stack->SeekFrame(0);
  }
  return true;
}

void CONTROLLER::ApplyOverlayAttachments(STATE* current, OVERLAY* overlay)
{
  // The applying list stops cycles. Example: A attaches B as STOPPED and B attaches A as STOPPED.
  // Applying A pauses B, which applies B's attachments and pauses A, and applying A's attachments
  // then returns here at once because A is still listed.
  if (!overlay || applying.Find(overlay) >= 0) return;
  applying.Add(overlay);

  XMAP<unsigned int, unsigned int>* attachments = overlay->GetAttachments();
  for (uint32_t c = 0; c < attachments->GetSize(); c++)
  {
    unsigned int id = attachments->GetKey(c);
    OVERLAY* attached = overlays.Get(id);
    if (!attached || !FindStack(id)) continue;
    // Only STARTED, STOPPED and INACTIVE are acted on; the attached overlay's own status field is
    // not changed.
    switch (attachments->GetElement(c))
    {
      case OVERLAY_STATUS_STARTED:
        StartOverlay(current, attached);
        break;
      case OVERLAY_STATUS_STOPPED:
        PauseOverlay(current, attached);
        break;
      case OVERLAY_STATUS_INACTIVE:
        StopOverlay(current, attached);
        break;
      default:
        break;
    }
  }

  applying.Delete(overlay);
}

LOGIC::~LOGIC()
{
  controllers.DeleteContents();
  controllers.DeleteAll();
}

bool LOGIC::AddController(CONTROLLER* controller)
{
  if (!controller) return false;
  return controllers.Add(controller);
}

bool LOGIC::Update()
{
  for (uint32_t c = 0; c < controllers.GetSize(); c++)
  {
    CONTROLLER* controller = controllers.Get(c);
    if (controller) controller->Process();
  }
  return true;
}
}  // namespace AI
