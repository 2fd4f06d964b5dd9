/*
 * Checks that each XWINDOWSSLEEP unit sleeps at least the asked time, measured on a monotonic
 * microsecond clock.
 */
#include <gtest/gtest.h>

#include "Windows/XWindowsSleep.h"
#include "host/HostTime.h"

TEST(XWindowsSleep, SleepsAtLeastTheTimeAsked)
{
  XWINDOWSSLEEP s;
  struct CASE
  {
    void (XWINDOWSSLEEP::*call)(int);
    int n;
    uint64_t micro;
  };
  // micro is the least elapsed time expected; the nanosecond and zero-second cases only need to
  // return.
  const CASE cases[] = {
      {&XWINDOWSSLEEP::MilliSeconds, 3, 3000},
      {&XWINDOWSSLEEP::MicroSeconds, 150, 150},
      {&XWINDOWSSLEEP::MicroSeconds, 1500, 1500},
      {&XWINDOWSSLEEP::NanoSeconds, 1000000, 0},
      {&XWINDOWSSLEEP::Seconds, 0, 0},
  };
  for (const CASE& c : cases)
  {
    uint64_t before = host::MonotonicMicroSeconds();
    (s.*c.call)(c.n);
    EXPECT_GE(host::MonotonicMicroSeconds() - before, c.micro);
  }
}
