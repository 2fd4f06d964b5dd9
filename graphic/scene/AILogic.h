// Behaviour logic of a scene object: state machines that drive the object's
// animation stacks. A LOGIC belongs to the object and holds controllers; a
// controller owns states, overlays, commands and variables, and acts only
// through the owner object's animation control. Commands change the state,
// overlay statuses or variables; observers of a controller see the notices
// of its states and overlays (with them as subject) and notice 30 when a
// variable changes.
#pragma once

#include "AIState.h"
#include "GRPNamed.h"
#include "GRPObserver.h"
#include "GRPSubject.h"
#include "base/XMap.h"
#include "base/XString.h"
#include "base/XVector.h"

class GRPOBJECT;
class XMUTEX;
class XVARIANT;

namespace AI
{
inline constexpr int LOGIC_SUBJECTTYPE = 38;
inline constexpr int CONTROLLER_SUBJECTTYPE = 39;

// Scene-description words: "changestate", "changeoverlay", "alterproperty".
enum COMMAND_TYPE
{
  COMMAND_TYPE_CHANGESTATE = 1,
  COMMAND_TYPE_CHANGEOVERLAY = 2,
  COMMAND_TYPE_ALTERPROPERTY = 3
};

// A named action of a controller. The variable values are owned.
class COMMAND
{
 public:
  COMMAND(int kind, unsigned int id, unsigned int targetstate, const XCHAR* name);
  ~COMMAND();
  COMMAND(const COMMAND&) = delete;
  COMMAND& operator=(const COMMAND&) = delete;

  int GetKind() const { return kind; }
  unsigned int GetID() const { return id; }
  unsigned int GetTargetState() const { return targetstate; }
  XSTRING* GetName() { return &name; }
  // Overlay id -> OVERLAY_STATUS. Several overlays may take the same status.
  XMAP<unsigned int, unsigned int>* GetOverlayStatuses() { return &overlaystatuses; }
  // Variable id -> new value (owned).
  XMAP<unsigned int, XVARIANT*>* GetValues() { return &values; }

 private:
  int kind;
  unsigned int id;
  unsigned int targetstate;
  XSTRING name;
  XMAP<unsigned int, unsigned int> overlaystatuses;
  XMAP<unsigned int, XVARIANT*> values;
};

class CONTROLLER : public GRPSUBJECT, public GRPOBSERVER, public virtual GRPNAMED
{
 public:
  CONTROLLER();
  ~CONTROLLER() override;

  int GetSubjectType() override { return CONTROLLER_SUBJECTTYPE; }
  // Ids to 0, owner and mutex pointer to null.
  void Clean() override;
  // Passes every notice of a state or overlay on to the controller's own
  // observers, with the sender as subject.
  bool Notify(int type, GRPSUBJECT* subject) override;

  // The controller becomes the owner and an observer; false (and nothing
  // else) when the id or the object is already held, or for null.
  bool AddState(unsigned int id, STATE* state);
  bool AddOverlay(unsigned int id, OVERLAY* overlay);

  XMAP<unsigned int, STATE*>* GetStates() { return &states; }
  XMAP<unsigned int, OVERLAY*>* GetOverlays() { return &overlays; }
  XMAP<unsigned int, COMMAND*>* GetCommands() { return &commands; }
  XMAP<unsigned int, XVARIANT*>* GetVariables() { return &variables; }
  XVECTOR<unsigned int>* GetRequests() { return &requests; }

  GRPOBJECT* GetOwner() { return owner; }
  void SetOwner(GRPOBJECT* object) { owner = object; }
  void SetDefaultState(unsigned int id) { defaultstateid = id; }
  unsigned int GetDefaultState() const { return defaultstateid; }
  unsigned int GetCurrentState() const { return currentstateid; }

  bool SendCommand(unsigned int id);
  bool ExecuteCommand(COMMAND* command);
  // True when the state is (or already was) current; false for an unknown
  // id, a refused change, or when there was no current state to leave (the
  // requested state is then started anyway).
  bool SetState(unsigned int id);
  bool StartState(unsigned int id);
  bool GoToDefaultState();
  void RequestState(unsigned int id);
  void InterruptWithState(unsigned int id);

  // One frame: the state step, then the overlays. False without an owner.
  bool Process();
  bool Update();
  bool UpdateOverlays();

  bool StartOverlay(STATE* current, OVERLAY* overlay);
  bool PauseOverlay(STATE* current, OVERLAY* overlay);
  bool HaltOverlay(STATE* current, OVERLAY* overlay);
  bool StopOverlay(STATE* current, OVERLAY* overlay);
  // Publishes 12 from the overlay; when its requirements hold, the stack is
  // rewound, deactivated and moved to frame 0 (its play status is kept).
  // Without a current state true and nothing else; without the stack false.
  bool ResetOverlay(STATE* current, OVERLAY* overlay);
  void ApplyOverlayAttachments(STATE* current, OVERLAY* overlay);

 private:
  GRPANIMATIONSTACK* FindStack(unsigned int id);
  bool RequirementsHold(STATE* current, OVERLAY* overlay);
  void Lock();
  void UnLock();

  XMAP<unsigned int, COMMAND*> commands;
  XMAP<unsigned int, STATE*> states;
  XMAP<unsigned int, OVERLAY*> overlays;
  XMAP<unsigned int, XVARIANT*> variables;
  GRPOBJECT* owner;
  unsigned int currentstateid;
  unsigned int defaultstateid;
  XMUTEX* mutex;
  XVECTOR<unsigned int> requests;
  // Overlays whose attachments are being applied: attachments that pause
  // one another in a cycle stop at the first repeat.
  XVECTOR<OVERLAY*> applying;
};

class LOGIC : public GRPOBSERVER, public GRPSUBJECT, public virtual GRPNAMED
{
 public:
  LOGIC() = default;
  // Deletes every controller.
  ~LOGIC() override;

  bool Notify(int, GRPSUBJECT*) override { return true; }
  // Processes every controller in list order. True.
  virtual bool Update();

  int GetSubjectType() override { return LOGIC_SUBJECTTYPE; }
  void Clean() override {}

  // Appends; the logic owns the controller. Null is refused.
  bool AddController(CONTROLLER* controller);
  XVECTOR<CONTROLLER*>* GetControllers() { return &controllers; }

 private:
  XVECTOR<CONTROLLER*> controllers;
};
}  // namespace AI
