// A marked frame window on an animation stack. The stack's milestone pass
// calls Enter, Inside and Leave as the play position crosses the window;
// each step notifies the observers and then runs a hook that may act on the
// stack (stop, finish, decelerate, bounce or only notify).
#pragma once

#include <cstdint>

#include "base/XBase.h"
#include "GRPAnimation.h"
#include "GRPNamed.h"
#include "GRPSubject.h"

// Kept as a pointer only; the stack's members are never used in this header, so its full
// declaration is not needed here.
class GRPANIMATIONSTACK;

// SetType and GetType store and return a plain int, so nothing limits the type to these eight
// values.
enum GRPANIMATIONSTACKMILESTONE_TYPE
{
  GRPANIMATIONSTACKMILESTONE_TYPE_NONE = 0,
  GRPANIMATIONSTACKMILESTONE_TYPE_HARDSTOP = 1,
  GRPANIMATIONSTACKMILESTONE_TYPE_FINISH = 2,
  GRPANIMATIONSTACKMILESTONE_TYPE_HARDFINISH = 3,
  GRPANIMATIONSTACKMILESTONE_TYPE_SPRING = 4,
  GRPANIMATIONSTACKMILESTONE_TYPE_DECCELERATE = 5,
  GRPANIMATIONSTACKMILESTONE_TYPE_BOUNCE = 6,
  GRPANIMATIONSTACKMILESTONE_TYPE_NOTIFY = 7
};

// Notices published to the milestone's observers.
#define GRPANIMATIONSTACKMILESTONE_NOTICE_ENTER GRPSUBJECT_EVENT_ENTER
#define GRPANIMATIONSTACKMILESTONE_NOTICE_INSIDE GRPSUBJECT_EVENT_INSIDE
#define GRPANIMATIONSTACKMILESTONE_NOTICE_LEAVE GRPSUBJECT_EVENT_LEAVE
#define GRPANIMATIONSTACKMILESTONE_NOTICE_ENABLED GRPSUBJECT_EVENT_ENABLED
#define GRPANIMATIONSTACKMILESTONE_NOTICE_DISABLED GRPSUBJECT_EVENT_DISABLED
// Each notice is one of the generic subject events, so an observer that already handles those
// events also receives milestone notices; NOTIFY reuses the milestone event.
#define GRPANIMATIONSTACKMILESTONE_NOTICE_NOTIFY GRPSUBJECT_EVENT_MILESTONE

// Returned by GetSubjectType, so an observer can tell a milestone from other subjects by this
// number.
#define GRPANIMATIONSTACKMILESTONE_SUBJECTTYPE 27

// GRPNAMED is a virtual base, so a class that combines this with other GRPNAMED descendants holds
// a single name part.
class GRPANIMATIONSTACKMILESTONE : public GRPSUBJECT, public virtual GRPNAMED
{
 public:
  GRPANIMATIONSTACKMILESTONE();
  ~GRPANIMATIONSTACKMILESTONE() override;

  int GetSubjectType() override { return GRPANIMATIONSTACKMILESTONE_SUBJECTTYPE; }
  void Clean() override;
  virtual void SetType(int value) { type = value; }
  virtual int GetType() { return type; }
  virtual void OnEnter(int64_t time);
  virtual void OnInside(int64_t time);
  virtual void OnLeave(int64_t time);
  // The base version ignores the flag; only an override reacts when the milestone is enabled or
  // disabled.
  virtual void OnEnable(bool isdisabled) {}

  void SetPasses(int value) { passes = value; }
  int GetPasses() const { return passes; }
  void SetPassCount(int value) { passcount = value; }
  int GetPassCount() const { return passcount; }
  // Frame positions are floats, while the matching times further down are int64_t values.
  float GetStartFrame() const { return startframe; }
  float GetEndFrame() const { return endframe; }
  void SetStartFrame(float frame);
  void SetEndFrame(float frame);
  void SetStartFrameFromLocalStart(float frame);
  void SetEndFrameFromLocalStart(float frame);
  void SetValue(float v) { value = v; }
  float GetValue() const { return value; }
  int64_t GetStartTime() const { return starttime; }
  int64_t GetEndTime() const { return endtime; }
  float GetFrameLength() const { return framelength; }
  int64_t GetTimeLength() const { return timelength; }
  float GetSavedSpeed() const { return savedspeed; }
  GRPANIMATIONSTACK* GetStack() { return stack; }
  // inside and disabled are stored as bytes, and any nonzero value counts as set.
  bool IsInside() const { return inside != 0; }
  bool IsDisabled() const { return disabled != 0; }
  int64_t GetCurrentTime() const { return currenttime; }
  void SetCurrentTime(int64_t value) { currenttime = value; }
  int64_t GetPreviousTime() const { return previoustime; }
  void SetPreviousTime(int64_t value) { previoustime = value; }

  void AttachToStack(GRPANIMATIONSTACK* value);
  void SetActive(bool on);

  void Enter(int64_t time);
  void Inside(int64_t time);
  void Leave(int64_t time);

 protected:
  uint8_t disabled;
  int passes;
  int passcount;
  float startframe;
  float endframe;
  float framelength;
  int64_t starttime;
  int64_t endtime;
  int64_t timelength;
  float savedspeed;
  float value;
  uint8_t inside;
  int64_t currenttime;
  int64_t previoustime;
  int type;
  // Set by AttachToStack and returned by GetStack; the hooks act on this stack.
  GRPANIMATIONSTACK* stack;
};
