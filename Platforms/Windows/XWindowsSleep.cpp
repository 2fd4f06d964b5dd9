#include "XWindowsSleep.h"

#include "host/HostTime.h"

void XWINDOWSSLEEP::Seconds(int n)
{
  // A day at a time: the milliseconds of a sleep beyond 49 days would not
  // fit the host's count.
  const int DAY = 86400;
  for (int left = n; left > 0; left -= DAY)
    host::SleepMilliSeconds((uint32_t)(left < DAY ? left : DAY) * 1000u);
}

void XWINDOWSSLEEP::MilliSeconds(int n)
{
  if (n > 0)
    host::SleepMilliSeconds((uint32_t)n);
}

void XWINDOWSSLEEP::MicroSeconds(int n)
{
  if (n > 0)
    host::WaitMicroSeconds((uint64_t)n);
}
