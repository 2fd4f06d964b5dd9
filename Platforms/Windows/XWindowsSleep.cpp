#include "XWindowsSleep.h"

#include "host/HostTime.h"

void XWINDOWSSLEEP::Seconds(int n)
{
  if (n > 0)
    host::SleepMilliSeconds((uint32_t)n * 1000u);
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
