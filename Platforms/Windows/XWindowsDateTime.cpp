#include "XWindowsDateTime.h"

#include "XWindowsPath.h"
#include "base/XDebugCtrl.h"
#include "host/HostTime.h"

namespace
{

// Sets the seven fields from a host local time, milliseconds as given.
void SetFields(XDATETIME& datetime, const host::LocalTime& t, int milliseconds)
{
  datetime.SetYear(t.year)
      .SetMonth(t.month)
      .SetDay(t.day)
      .SetHours(t.hours)
      .SetMinutes(t.minutes)
      .SetSeconds(t.seconds)
      .SetMilliSeconds(milliseconds);
}

// The last-write time of the file at path, as local time.
bool FileLocalTime(const XCHAR* path, host::LocalTime& t)
{
  int64_t when;
  return host::FileModificationTime(XWINDOWSHOSTPATH(path).c_str(), when) && host::LocalTimeFrom(when, t);
}

}  // namespace

XWINDOWSDATETIME::XWINDOWSDATETIME()
{
  Read();
}

bool XWINDOWSDATETIME::Read()
{
  host::LocalTime now;
  if (!host::LocalTimeNow(now))
    return false;
  SetFields(*this, now, now.milliseconds);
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
  host::LocalTime t;
  if (!FileLocalTime(path, t))
    return false;
  SetFields(*this, t, 0);
  return true;
}

bool XWINDOWSDATETIME::GetFileDateTime(const XCHAR* path, void* reserved, unsigned int* dosdatetime)
{
  if (!path || !dosdatetime)
    return false;
  host::LocalTime t;
  if (!FileLocalTime(path, t))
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
