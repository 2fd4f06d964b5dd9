// Shared fixtures of the animation tests: a stopwatch driven by hand, a
// factory that hands it out, a target that records every animated value, an
// observer that records every notice and a curve of two keys.
#pragma once

#include <cstdint>
#include <vector>

#include "TraceRecorder.h"
#include "base/XFactory.h"
#include "base/XTimer.h"
#include "GRPAnimationCurve.h"
#include "GRPInterfaceAnimable.h"
#include "GRPSubject.h"
#include "GRPObserver.h"

// Microseconds of the simulated platform clock.
inline uint64_t& AnimationTestClock()
{
  static uint64_t microseconds = 1000000;
  return microseconds;
}

class ANIMATIONTESTTIMER : public XTIMER
{
 public:
  uint64_t GetMicroSecondsTickCounter() override { return AnimationTestClock(); }
};

class ANIMATIONTESTFACTORY : public XFACTORY
{
 public:
  XTIMER* CreateTimer() override
  {
    XTIMER* timer = new ANIMATIONTESTTIMER();
    timer->Reset();
    created++;
    return timer;
  }
  bool DeleteTimer(XTIMER* timer) override
  {
    if (!timer) return false;
    delete timer;
    deleted++;
    return true;
  }
  int created = 0;
  int deleted = 0;
};

// Installs the test factory as the global one for the lifetime of a test.
class ANIMATIONTESTFACTORYSCOPE
{
 public:
  ANIMATIONTESTFACTORYSCOPE() : previous(xfactory) { xfactory = &factory; }
  ~ANIMATIONTESTFACTORYSCOPE() { xfactory = previous; }
  void AdvanceMilliSeconds(uint64_t ms) { AnimationTestClock() += ms * 1000; }
  void AdvanceMicroSeconds(uint64_t us) { AnimationTestClock() += us; }
  ANIMATIONTESTFACTORY factory;

 private:
  XFACTORY* previous;
};

struct ANIMATIONTESTVALUE
{
  int property;
  int channel;
  double value;
  double base;
  bool operator==(const ANIMATIONTESTVALUE& o) const
  {
    return property == o.property && channel == o.channel && value == o.value && base == o.base;
  }
};

// Records every SetAnimatedValue; refuses the channel given in 'refused'.
class ANIMATIONTESTTARGET : public GRPINTERFACEANIMABLE
{
 public:
  bool SetAnimatedValue(int property, int channel, double value, double base) override
  {
    calls.push_back({property, channel, value, base});
    return channel != refused;
  }
  // The last value written on a channel, or the given fallback.
  double Last(int channel, double fallback = -12345.0) const
  {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
      if (it->channel == channel) return it->value;
    return fallback;
  }
  std::vector<ANIMATIONTESTVALUE> calls;
  int refused = -1;
};

// Records the notice numbers it is given.
class ANIMATIONTESTOBSERVER : public GRPOBSERVER
{
 public:
  bool Notify(int type, GRPSUBJECT* subject) override
  {
    notices.push_back(type);
    subjects.push_back(subject);
    return true;
  }
  std::vector<int> notices;
  std::vector<GRPSUBJECT*> subjects;
};

// A curve from value v0 at time t0 to v1 at t1, both keys in one attribute
// group with the given flags, its segments built. The caller owns it.
inline GRPANIMATIONCURVE* TwoKeyCurve(int64_t t0, double v0, int64_t t1, double v1, uint64_t flags)
{
  GRPANIMATIONCURVE* curve = new GRPANIMATIONCURVE();
  curve->GetKeyTimes()->Add(t0);
  curve->GetKeyTimes()->Add(t1);
  curve->GetKeyValues()->Add(v0);
  curve->GetKeyValues()->Add(v1);
  curve->GetAttributeFlags()->Add(flags);
  curve->GetAttributeRefCount()->Add(2);
  curve->CreateSegments();
  return curve;
}
