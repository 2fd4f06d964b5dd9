#include "XWindowsDateTime.h"

#include "XWindowsPath.h"
#include "base/XDebugCtrl.h"
#include "host/HostTime.h"

XWINDOWSDATETIME::XWINDOWSDATETIME()
{
  Read();
}

bool XWINDOWSDATETIME::Read()
{
  host::LocalTime now;
  if (!host::LocalTimeNow(now))
    return false;
  year = now.year;
  month = now.month;
  day = now.day;
  hours = now.hours;
  minutes = now.minutes;
  seconds = now.seconds;
  milliseconds = now.milliseconds;
  return true;
}

bool XWINDOWSDATETIME::Write()
{
  XTRACE_PRINTCOLOR(0x84, u"XWINDOWSDATETIME::Write: setting the system clock is refused");
  return false;
}

bool XWINDOWSDATETIME::GetFileDateTime(const XCHAR* path)
{
  if (!path)
    return false;
  int64_t when;
  host::LocalTime t;
  if (!host::FileModificationTime(XWINDOWSHOSTPATH(path).c_str(), when) || !host::LocalTimeFrom(when, t))
    return false;
  year = t.year;
  month = t.month;
  day = t.day;
  hours = t.hours;
  minutes = t.minutes;
  seconds = t.seconds;
  milliseconds = 0;
  return true;
}

bool XWINDOWSDATETIME::GetFileDateTime(const XCHAR* path, void* reserved, unsigned int* dosdatetime)
{
  if (!path || !dosdatetime)
    return false;
  int64_t when;
  host::LocalTime t;
  if (!host::FileModificationTime(XWINDOWSHOSTPATH(path).c_str(), when) || !host::LocalTimeFrom(when, t))
    return false;
  *dosdatetime = host::PackDosDateTime(t);
  return true;
}

float XWINDOWSDATETIME::GetDifferenceGMT()
{
  host::TimeZoneInfo zone;
  if (!host::TimeZoneAt(host::UnixTime(), zone))
    return 0.0f;
  return (float)zone.standardOffset / 3600.0f;
}

bool XWINDOWSDATETIME::IsDayLigthSavingTime(int* bias)
{
  host::TimeZoneInfo zone;
  if (!host::TimeZoneAt(host::UnixTime(), zone) || !zone.hasDaylight)
    return false;
  if (zone.inDaylight)
  {
    // The daylight bias in seconds: what local time needs added to reach UTC
    // on top of the standard bias (negative when clocks go forward).
    if (bias)
      *bias = -(zone.daylightOffset - zone.standardOffset);
    return true;
  }
  if (bias)
    *bias = 0;  // the standard bias adds nothing
  return false;
}
