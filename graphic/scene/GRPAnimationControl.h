// Animation clock of one scene object: owns the object's animation stacks,
// keeps the register of animated targets and turns wall-clock time into
// ticks once per rendered frame.
#pragma once

#include <cstdint>

#include "base/XBase.h"
#include "base/XMap.h"
#include "GRPAnimation.h"

class XTIMER;
class GRPINTERFACEANIMABLE;
class GRPANIMATIONNODE;
class GRPANIMATIONSTACK;

class GRPANIMATIONCONTROL
{
 public:
  GRPANIMATIONCONTROL();
  ~GRPANIMATIONCONTROL();

  // Member reset without the timer.
  void Clean();

  // Stacks by id; the control owns them.
  bool AddStack(GRPANIMATIONSTACK* stack, unsigned int id);
  GRPANIMATIONSTACK* GetStack(unsigned int id);
  GRPANIMATIONSTACK* GetCurrentStack();
  XMAP<unsigned int, GRPANIMATIONSTACK*>* GetStacks() { return &stacks; }
  bool IsStackActive(unsigned int id);

  // Register of which node drives which animated object.
  bool AddTarget(GRPINTERFACEANIMABLE* target, GRPANIMATIONNODE* node);
  bool RemoveTarget(GRPINTERFACEANIMABLE* target);
  XMAP<GRPINTERFACEANIMABLE*, GRPANIMATIONNODE*>* GetTargets() { return &targets; }

  void Prepare() {}
  void RestartTimer();

  GRPANIMATIONSTACK* ActivateStack(unsigned int id, bool on);
  GRPANIMATIONSTACK* ActivateStackByName(const XCHAR* name, bool on);
  void DeactivateAll();

  void Play();
  void Rewind();
  void Reset();
  void StopAll();
  void GoToFrame(int64_t frame);
  void StopAtFrame(int64_t frame);
  void SetTimeFraction(float fraction);
  uint64_t GetFrameCount();

  // Per-frame step: elapsed milliseconds to ticks, then every stack from the
  // last to the first.
  void Update();
  void Refresh() { Update(); }

  void DumpStructure();
  void DumpCurves(const XCHAR* targetname);
  void RecomputeEndTimes();

  float GetSpeed() const { return speed; }
  void SetSpeed(float value) { speed = value; }
  int GetTimeMode() const { return timemode; }
  void SetTimeMode(int mode) { timemode = mode; }
  int GetTimeProtocol() const { return timeprotocol; }
  void SetTimeProtocol(int protocol) { timeprotocol = protocol; }
  uint8_t GetPlayAll() const { return playall; }
  void SetPlayAll(uint8_t value) { playall = value; }
  int GetStatus() const { return status; }
  void SetStatus(int value) { status = value; }
  bool IsStopped() const { return status != GRPANIMATIONCONTROL_STATUS_PLAYING; }
  int64_t GetTime() const { return time; }
  void SetTime(int64_t value) { time = value; }
  int64_t GetStartTime() const { return starttime; }
  int64_t GetLastElapsed() const { return lastelapsed; }
  unsigned int GetCurrentStackID() const { return currentstackid; }
  XTIMER* GetTimer() { return timer; }
  double GetFrameRate() const { return GRPANIMATION_GetFrameRate(timemode); }

 private:
  GRPANIMATIONCONTROL(const GRPANIMATIONCONTROL&) = delete;
  GRPANIMATIONCONTROL& operator=(const GRPANIMATIONCONTROL&) = delete;

  int status;
  float speed;
  int64_t time;
  int64_t starttime;
  uint8_t playall;
  int timemode;
  int timeprotocol;
  XTIMER* timer;
  XMAP<GRPINTERFACEANIMABLE*, GRPANIMATIONNODE*> targets;
  int64_t lastelapsed;
  XMAP<unsigned int, GRPANIMATIONSTACK*> stacks;
  unsigned int currentstackid;
};
