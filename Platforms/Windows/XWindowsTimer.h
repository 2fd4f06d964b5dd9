// Stopwatch over the host's monotonic microsecond clock.
#pragma once

#include "base/XTimer.h"
#include "host/HostTime.h"

class XWINDOWSTIMER : public XTIMER
{
 public:
  XWINDOWSTIMER() { Reset(); }
  ~XWINDOWSTIMER() override {}

  uint64_t GetMicroSecondsTickCounter() override { return host::MonotonicMicroSeconds(); }
};
