// Behaviour states and overlays of a controller. A state plays an ordered
// list of animation entries, each naming an animation stack of the owner
// object, and decides through its transition and rejection lists which state
// changes it lets through. An overlay is a stack that plays on top of the
// states, steered by a status word that commands change.
#pragma once

#include <cstdint>

#include "GRPNamed.h"
#include "GRPSubject.h"
#include "base/XMap.h"
#include "base/XString.h"
#include "base/XVector.h"

class GRPANIMATIONSTACK;

namespace AI
{
class CONTROLLER;

inline constexpr int STATE_SUBJECTTYPE = 41;
inline constexpr int OVERLAY_SUBJECTTYPE = 42;

// Scene-description words: "started", "playing", "stopped", "finished",
// "paused", "inactive".
enum OVERLAY_STATUS
{
  OVERLAY_STATUS_STARTED = 1,
  OVERLAY_STATUS_PLAYING = 2,
  OVERLAY_STATUS_STOPPED = 3,
  OVERLAY_STATUS_FINISHED = 4,
  OVERLAY_STATUS_PAUSED = 5,
  OVERLAY_STATUS_INACTIVE = 6
};

// Bits of the on-start and on-end flags of an entry ("pause", "rewind",
// "forward", "notify"); DEACTIVATE has no word.
enum ANIMATION_ACTION
{
  ANIMATION_ACTION_PAUSE = 0x02,
  ANIMATION_ACTION_REWIND = 0x04,
  ANIMATION_ACTION_FORWARD = 0x08,
  ANIMATION_ACTION_DEACTIVATE = 0x10,
  ANIMATION_ACTION_NOTIFY = 0x40
};

// When a state lets a change through, decided by its last entry ("never",
// "always", "finished").
enum ANIMATION_ACCEPT
{
  ANIMATION_ACCEPT_NEVER = 0,
  ANIMATION_ACCEPT_ALWAYS = 1,
  ANIMATION_ACCEPT_FINISHED = 2
};

// One entry of a state: a stack, how many passes it plays (0 repeats without
// end), the milestone it arms (-1 none), what happens when it ends, and the
// attached entries whose stacks play along with it (owned).
class ANIMATION
{
 public:
  ANIMATION(unsigned int stackid, int loops, int milestone);
  ~ANIMATION();
  ANIMATION(const ANIMATION&) = delete;
  ANIMATION& operator=(const ANIMATION&) = delete;

  unsigned int GetStackID() const { return stackid; }
  int GetLoops() const { return loops; }
  void SetLoops(int value) { loops = value; }
  bool IsFinished() const { return finished != 0; }
  void SetFinished(bool value) { finished = value ? 1 : 0; }
  int GetMilestone() const { return milestone; }
  void SetMilestone(int value) { milestone = value; }
  // A word every entry carries unchanged (scene files store it).
  int GetSpare() const { return spare; }
  void SetSpare(int value) { spare = value; }
  int GetOnStart() const { return onstart; }
  void SetOnStart(int flags) { onstart = flags; }
  int GetOnEnd() const { return onend; }
  void SetOnEnd(int flags) { onend = flags; }
  int GetAccept() const { return accept; }
  void SetAccept(int value) { accept = value; }
  XSTRING* GetName() { return &name; }

  // Null is refused.
  bool AddAttached(ANIMATION* entry);
  XVECTOR<ANIMATION*>* GetAttached() { return &attached; }

 private:
  unsigned int stackid;
  int loops;
  uint8_t finished;
  int milestone;
  int spare;
  int onstart;
  int onend;
  XVECTOR<ANIMATION*> attached;
  int accept;
  XSTRING name;
};

// The transition ("transition") and rejection ("reject") lists shared by
// states and overlays.
class TRANSITION : public GRPSUBJECT
{
 public:
  XVECTOR<unsigned int>* GetTransitions() { return &transitions; }
  XVECTOR<unsigned int>* GetRejections() { return &rejections; }
  bool IsTransition(unsigned int id) const { return transitions.Find(id) >= 0; }
  bool IsRejection(unsigned int id) const { return rejections.Find(id) >= 0; }

 protected:
  XVECTOR<unsigned int> transitions;
  XVECTOR<unsigned int> rejections;
};

// A sequence of animation entries that the controller starts, steps once per
// frame and finishes. Publishes from itself: 10 on start and on moving to the
// next entry, 12 on finishing or when its last entry completes, 13 when an
// entry begins another pass, 14 when an entry is held at its end, 17 on
// every update, 38 when an entry with the NOTIFY end flag completes.
class STATE : public TRANSITION
{
 public:
  STATE(unsigned int id, const XCHAR* name);
  ~STATE() override;

  int GetSubjectType() override { return STATE_SUBJECTTYPE; }
  void Clean() override;

  unsigned int GetID() const { return id; }
  // Appends; the state owns the entry. Null is refused.
  bool AddAnimation(ANIMATION* entry);
  XVECTOR<ANIMATION*>* GetAnimations() { return &animations; }
  ANIMATION* GetCurrentAnimation();
  // The current entry's stack in the owner object's control, or null.
  GRPANIMATIONSTACK* GetCurrentStack();
  int GetCurrentIndex() const { return currentindex; }
  int GetPassCount() const { return passcount; }
  CONTROLLER* GetController() { return controller; }
  void SetController(CONTROLLER* value) { controller = value; }

  void Start();
  void Finish();
  // Whether the state goes on; false once its last entry has completed or
  // when it has nothing to play.
  bool Update();
  bool Step(GRPANIMATIONSTACK* stack);

  // Decided by the last entry's accept rule and the transition list.
  bool AcceptsChange(STATE* requested);
  bool Rejects(STATE* requested);

  void RewindAll();
  void PlayCurrent();
  void StopCurrent();
  void ActivateMilestones(int index);

 private:
  GRPANIMATIONSTACK* FindStack(unsigned int stackid);

  unsigned int id;
  int currentindex;
  int passcount;
  XVECTOR<ANIMATION*> animations;
  CONTROLLER* controller;
};

// A stack (by its id) that plays on top of the states, with requirements
// (stack ids of which one must be playing in the current state's current
// entry, "requires") and attachments (overlay id -> status, "attach").
class OVERLAY : public TRANSITION
{
 public:
  OVERLAY(unsigned int id, const XCHAR* name);
  ~OVERLAY() override;

  int GetSubjectType() override { return OVERLAY_SUBJECTTYPE; }
  void Clean() override;

  unsigned int GetID() const { return id; }
  void SetID(unsigned int value) { id = value; }
  int GetStatus() const { return status; }
  void SetStatus(int value) { status = value; }
  // The status the scene file gave; commands change only the current one.
  int GetInitialStatus() const { return initialstatus; }
  void SetInitialStatus(int value) { initialstatus = value; }
  XVECTOR<unsigned int>* GetRequirements() { return &requirements; }
  XMAP<unsigned int, unsigned int>* GetAttachments() { return &attachments; }
  CONTROLLER* GetController() { return controller; }
  void SetController(CONTROLLER* value) { controller = value; }

 private:
  XVECTOR<unsigned int> requirements;
  XMAP<unsigned int, unsigned int> attachments;
  unsigned int id;
  int status;
  int initialstatus;
  CONTROLLER* controller;
};
}  // namespace AI
