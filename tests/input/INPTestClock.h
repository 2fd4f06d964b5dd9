// A platform factory whose timers read a clock the test moves by hand, so
// press times and motion durations are exact.
#pragma once

#include <cstdint>

#include "base/XFactory.h"
#include "base/XTimer.h"

class INPTESTTIMER : public XTIMER
{
 public:
  explicit INPTESTTIMER(const uint64_t* clock) : clock(clock) { Reset(); }
  uint64_t GetMicroSecondsTickCounter() override { return *clock; }

 private:
  const uint64_t* clock;
};

class INPTESTFACTORY : public XFACTORY
{
 public:
  XTIMER* CreateTimer() override
  {
    created++;
    return new INPTESTTIMER(&microseconds);
  }
  bool DeleteTimer(XTIMER* timer) override
  {
    if (!timer) return false;
    deleted++;
    delete timer;
    return true;
  }

  uint64_t microseconds = 5000000;
  int created = 0;
  int deleted = 0;
};

// Installs the factory as the process factory while it lives.
class INPTESTCLOCK
{
 public:
  INPTESTCLOCK() : previous(xfactory) { xfactory = &factory; }
  ~INPTESTCLOCK() { xfactory = previous; }
  INPTESTCLOCK(const INPTESTCLOCK&) = delete;
  INPTESTCLOCK& operator=(const INPTESTCLOCK&) = delete;

  void Advance(uint64_t ms) { factory.microseconds += ms * 1000; }

  INPTESTFACTORY factory;

 private:
  XFACTORY* previous;
};
