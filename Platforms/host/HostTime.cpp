/*
 * Wraps the POSIX clocks and the C time library. A monotonic microsecond clock supplies the
 * deadlines that the sleep and busy-wait calls measure against. Other calls give wall-clock time
 * as local fields, file modification times, the packed DOS date-time word, and a time zone summary
 * found by sampling the zone. The rand wrappers share the C library's single global generator
 * state.
 */
#include "host/HostTime.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace host
{

uint64_t MonotonicMicroSeconds()
{
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Nanoseconds are truncated to whole microseconds.
  return (uint64_t)ts.tv_sec * 1000000ull + (uint64_t)ts.tv_nsec / 1000ull;
}

static void SleepUntil(uint64_t deadlineUs)
{
  timespec ts;
  ts.tv_sec = (time_t)(deadlineUs / 1000000ull);
  ts.tv_nsec = (long)((deadlineUs % 1000000ull) * 1000ull);
  // An absolute deadline lets an interrupted sleep resume toward the same target, so a signal
  // neither stretches nor shortens the wait.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR)
  {
  }
}

void SleepMilliSeconds(uint32_t ms)
{
  SleepUntil(MonotonicMicroSeconds() + (uint64_t)ms * 1000ull);
}

void WaitMicroSeconds(uint64_t us)
{
  const uint64_t deadline = MonotonicMicroSeconds() + us;
  // The kernel wakes a sleeper within tens of microseconds; spin only for the
  // last stretch so a long wait does not burn a core.
  const uint64_t spin = 200;
  // Example: a 1000 us wait sleeps until 200 us before the deadline and spins for the rest, while
  // a wait of 200 us or less spins throughout.
  if (us > spin)
    SleepUntil(deadline - spin);
  while (MonotonicMicroSeconds() < deadline)
  {
  }
}

void RandSeed(unsigned int seed)
{
  srand(seed);
}

int RandDraw()
{
  return rand();
}

int64_t UnixTime()
{
  return (int64_t)time(nullptr);
}

static void FromTm(const tm& t, LocalTime& out)
{
  out.year = t.tm_year + 1900;
  out.month = t.tm_mon + 1;
  out.day = t.tm_mday;
  out.hours = t.tm_hour;
  out.minutes = t.tm_min;
  out.seconds = t.tm_sec;
  out.weekday = t.tm_wday;
  out.milliseconds = 0;
}

bool LocalTimeNow(LocalTime& out)
{
  timespec ts;
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0)
    return false;
  if (!LocalTimeFrom((int64_t)ts.tv_sec, out))
    return false;
  // The milliseconds come from the same clock reading as the seconds, so the two fields agree.
  out.milliseconds = (int)(ts.tv_nsec / 1000000);
  return true;
}

bool LocalTimeFrom(int64_t unixSeconds, LocalTime& out)
{
  time_t t = (time_t)unixSeconds;
  tm parts;
  if (!localtime_r(&t, &parts))
    return false;
  FromTm(parts, out);
  return true;
}

bool FileModificationTime(const char* path, int64_t& unixSeconds)
{
  if (!path)
    return false;
  struct stat st;
  if (stat(path, &st) != 0)
    return false;
  unixSeconds = (int64_t)st.st_mtim.tv_sec;
  return true;
}

uint32_t PackDosDateTime(const LocalTime& t)
{
  // Years before 1980 become 0, and the 7-bit field covers 1980 to 2107; seconds go in two-second
  // steps. Example: 2024-03-15 10:30:45 gives date (44<<9)|(3<<5)|15 = 0x586F and time
  // (10<<11)|(30<<5)|22 = 0x53D6.
  int year = t.year < 1980 ? 0 : t.year - 1980;
  uint32_t date = ((uint32_t)(year & 0x7F) << 9) | ((uint32_t)(t.month & 0x0F) << 5) | (uint32_t)(t.day & 0x1F);
  uint32_t time = ((uint32_t)(t.hours & 0x1F) << 11) | ((uint32_t)(t.minutes & 0x3F) << 5) | (uint32_t)((t.seconds / 2) & 0x1F);
  return (date << 16) | time;
}

bool TimeZoneAt(int64_t unixSeconds, TimeZoneInfo& out)
{
  // tzset picks up a changed TZ, because localtime_r is not required to read it itself.
  tzset();
  time_t now = (time_t)unixSeconds;
  tm parts;
  if (!localtime_r(&now, &parts))
    return false;

  // Sample the zone in mid-January and mid-July of this year: a zone with
  // daylight saving time is in it in one of them, whichever hemisphere.
  long offsets[2];
  int dst[2];
  for (int i = 0; i < 2; i++)
  {
    tm probe = {};
    probe.tm_year = parts.tm_year;
    probe.tm_mon = i == 0 ? 0 : 6;
    probe.tm_mday = 15;
    probe.tm_hour = 12;
    probe.tm_isdst = -1;
    time_t pt = mktime(&probe);
    tm back;
    if (pt == (time_t)-1 || !localtime_r(&pt, &back))
    {
      // A probe that mktime or localtime_r cannot place falls back to the current offset and
      // counts as standard time.
      offsets[i] = parts.tm_gmtoff;
      dst[i] = 0;
    }
    else
    {
      offsets[i] = back.tm_gmtoff;
      dst[i] = back.tm_isdst > 0;
    }
  }

  out.hasDaylight = dst[0] || dst[1];
  if (out.hasDaylight)
  {
    // Example: in a southern zone January falls in daylight time, so July's offset is taken as the
    // standard one.
    out.standardOffset = (int)(dst[0] ? offsets[1] : offsets[0]);
    out.daylightOffset = (int)(dst[0] ? offsets[0] : offsets[1]);
  }
  else
  {
    out.standardOffset = (int)parts.tm_gmtoff;
    out.daylightOffset = (int)parts.tm_gmtoff;
  }
  out.inDaylight = parts.tm_isdst > 0;
  return true;
}

}  // namespace host
