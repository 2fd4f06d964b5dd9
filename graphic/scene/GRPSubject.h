// Light notices between graphics objects: a subject calls Notify (notice,
// subject) on each of its observers, synchronously and in subscription order.
// No publisher, lock or event record is involved.
#pragma once

#include "GRPNamed.h"
#include "base/XVector.h"

class GRPOBSERVER;

// Notice numbers. Several senders reuse a number; receivers tell them apart
// by the sender's subject type.
enum GRPSUBJECT_EVENT
{
  GRPSUBJECT_EVENT_DELETED = 2,        // the subject is going away
  GRPSUBJECT_EVENT_DETACHED = 4,       // an attachable left its parent
  GRPSUBJECT_EVENT_REMOVED = 6,        // an element leaves its observers
  GRPSUBJECT_EVENT_ADDED = 7,          // an object or pass was added to a scene
  GRPSUBJECT_EVENT_REORDER = 9,        // an element's program or priority changed
  GRPSUBJECT_EVENT_ENTER = 10,         // milestone entered, state started
  GRPSUBJECT_EVENT_INSIDE = 11,        // inside a milestone
  GRPSUBJECT_EVENT_LEAVE = 12,         // milestone left, state finished, load failed
  GRPSUBJECT_EVENT_13 = 13,
  GRPSUBJECT_EVENT_14 = 14,
  GRPSUBJECT_EVENT_ENABLED = 15,       // milestone enabled
  GRPSUBJECT_EVENT_DISABLED = 16,      // milestone disabled
  GRPSUBJECT_EVENT_STEP = 17,          // progress, per-frame check, before drawing
  GRPSUBJECT_EVENT_MILESTONE = 18,     // milestone of kind 7
  GRPSUBJECT_EVENT_NODESCHANGED = 19,  // a scene marked every node changed
  GRPSUBJECT_EVENT_FINISHED = 20,      // a loader task has finished
  GRPSUBJECT_EVENT_PASSAPPLIED = 27,   // a pass has applied its state
  GRPSUBJECT_EVENT_VARIABLE = 30,      // a behaviour variable changed
  GRPSUBJECT_EVENT_SOUNDENTER = 31,
  GRPSUBJECT_EVENT_SOUNDLEAVE = 32,
  GRPSUBJECT_EVENT_CONSOLE1 = 34,
  GRPSUBJECT_EVENT_CONSOLE2 = 35,
  GRPSUBJECT_EVENT_CONSOLE3 = 36,
  GRPSUBJECT_EVENT_CONSOLE4 = 37,
  GRPSUBJECT_EVENT_38 = 38,
};

// Subject type returned by a subject whose own class part is already gone:
// the base answers it while its destructor publishes the last notice 2.
inline constexpr int GRPSUBJECT_TYPE_NONE = -1;

class GRPSUBJECT : public virtual GRPNAMED
{
 public:
  GRPSUBJECT();
  GRPSUBJECT(const GRPSUBJECT&) = delete;
  GRPSUBJECT& operator=(const GRPSUBJECT&) = delete;
  // Publishes notice 2, takes itself out of every observer's subject list
  // and empties its own list.
  ~GRPSUBJECT() override;

  // Calls Notify (type, subject) on every observer; the size is read again
  // before every step. Returns true.
  virtual bool Publish(int type, GRPSUBJECT* subject);
  // Calls Notify (type, this) on every observer; the size is taken once, and
  // entries past a shrunken end are skipped. Returns true.
  virtual bool Publish(int type);
  // Each class answers its fixed subject type. The base answers
  // GRPSUBJECT_TYPE_NONE, which is what observers see from a subject whose
  // derived part has already been destroyed.
  virtual int GetSubjectType() { return GRPSUBJECT_TYPE_NONE; }
  virtual void Clean();

  // False for a null observer; true otherwise, also when it was already
  // subscribed (it is then not added twice).
  bool AddObserver(GRPOBSERVER* observer);
  // Drops the observer from this subject's list and this subject from the
  // observer's list. Always true.
  bool RemoveObserver(GRPOBSERVER* observer);

  XVECTOR<GRPOBSERVER*>* GetObservers() { return &observers; }

 private:
  XVECTOR<GRPOBSERVER*> observers;
};
