// Host clock, sleep, random draws, local time and time-zone services over POSIX.
// Plain C++: no framework types, so every platform class can sit on top.
#pragma once

#include <cstdint>
#include <ctime>

namespace host
{

// Monotonic clock in microseconds (never goes back, unaffected by clock changes).
uint64_t MonotonicMicroSeconds();

// Sleeps the calling thread.
void SleepMilliSeconds(uint32_t ms);

// Waits n microseconds precisely: sleeps for the bulk of the wait and spins on
// the monotonic clock only for the last stretch.
void WaitMicroSeconds(uint64_t us);

// The process-wide runtime random generator.
void RandSeed(unsigned int seed);
int RandDraw();  // 0 .. RAND_MAX

// Wall-clock seconds since 1970 (UTC).
int64_t UnixTime();

struct LocalTime
{
  int year = 0;   // e.g. 2024
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int milliseconds = 0;
  int weekday = 0;  // 0 Sunday
};

// The local time now.
bool LocalTimeNow(LocalTime& out);

// Converts a UTC second count to local time (milliseconds 0).
bool LocalTimeFrom(int64_t unixSeconds, LocalTime& out);

// Last-write time of a file, in seconds since 1970; false when the file
// cannot be found.
bool FileModificationTime(const char* path, int64_t& unixSeconds);

// Packs a local time in the DOS form zip entries use: the date in the high
// 16 bits, the time (two-second steps) in the low 16 bits.
uint32_t PackDosDateTime(const LocalTime& t);

struct TimeZoneInfo
{
  int standardOffset = 0;  // seconds east of UTC in standard time
  int daylightOffset = 0;  // seconds east of UTC in daylight saving time
  bool hasDaylight = false;  // the zone knows daylight saving time
  bool inDaylight = false;   // daylight saving time is in force at the moment asked
};

// Time-zone facts for the local zone (TZ honoured) at the given UTC instant.
bool TimeZoneAt(int64_t unixSeconds, TimeZoneInfo& out);

}  // namespace host
