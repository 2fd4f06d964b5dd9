// A calendar date and time of day as seven plain fields. Nothing keeps the
// fields consistent; IsValidDate is the only check. The platform class reads
// and sets the clock and file times.
#pragma once

#include <cstdint>

#include "XBase.h"

class XSTRING;

// Flag bits of the text forms.
enum XDATETIME_FORMAT
{
  XDATETIME_FORMAT_ADDTIME = 0x0001,
  XDATETIME_FORMAT_ADDDATE = 0x0002,
  XDATETIME_FORMAT_ADDDAYOFWEEK = 0x0004,
  XDATETIME_FORMAT_DAYFIRST = 0x0010,    // also the choice when no order bit is set
  XDATETIME_FORMAT_MONTHFIRST = 0x0020,
  XDATETIME_FORMAT_YEARFIRST = 0x0040,
  XDATETIME_FORMAT_FIRSTTIME = 0x0080,   // time before date
  XDATETIME_FORMAT_FIRSTDAYOFWEEK = 0x0100,
  XDATETIME_FORMAT_TIMEWITHSECONDS = 0x0200,
  XDATETIME_FORMAT_TIMEWITHMILLISECONDS = 0x0400,
  XDATETIME_FORMAT_DATEWITHDASH = 0x0800,  // '-' between date numbers, else '/'
  XDATETIME_FORMAT_TEXTMONTH = 0x1000,     // long date with the month's name

  // Forms in use.
  XDATETIME_FORMAT_STANDARD = 0x0213,  // 15/03/2024 14:05:09
  XDATETIME_FORMAT_YMD = 0x0042,       // 2024/03/15
  XDATETIME_FORMAT_HMS = 0x0201        // 14:05:09
};

class XDATETIME
{
 public:
  XDATETIME();
  XDATETIME(const XDATETIME& other);
  virtual ~XDATETIME();
  XDATETIME& operator=(const XDATETIME& other);

  // Platform side; the base answers false (or 0).
  // Fills the fields from the local clock.
  virtual bool Read() { return false; }
  // Sets the system clock from the fields.
  virtual bool Write() { return false; }
  // Fills the fields from a file's last-write time (local time).
  virtual bool GetFileDateTime(const XCHAR* path) { return false; }
  // A file's last-write time as a DOS date (high 16 bits) and time (low 16
  // bits), as zip entries keep it. The fields are left untouched.
  virtual bool GetFileDateTime(const XCHAR* path, void* reserved, unsigned int* dosdatetime) { return false; }
  // Hours from GMT.
  virtual float GetDifferenceGMT() { return 0.0f; }
  // Whether daylight saving time is in force; bias (when given) receives
  // the bias in seconds.
  virtual bool IsDayLigthSavingTime(int* bias = nullptr) { return false; }

  int GetYear() const { return year; }
  int GetMonth() const { return month; }
  int GetDay() const { return day; }
  int GetHours() const { return hours; }
  int GetMinutes() const { return minutes; }
  int GetSeconds() const { return seconds; }
  int GetMilliSeconds() const { return milliseconds; }

  XDATETIME& SetYear(int value) { year = value; return *this; }
  XDATETIME& SetMonth(int value) { month = value; return *this; }
  XDATETIME& SetDay(int value) { day = value; return *this; }
  XDATETIME& SetHours(int value) { hours = value; return *this; }
  XDATETIME& SetMinutes(int value) { minutes = value; return *this; }
  XDATETIME& SetSeconds(int value) { seconds = value; return *this; }
  XDATETIME& SetMilliSeconds(int value) { milliseconds = value; return *this; }

  bool CopyFrom(XDATETIME* other);
  bool CopyTo(XDATETIME* other);
  bool SetToZero();
  bool ClearDate();
  bool ClearTime();

  bool IsSameDay(XDATETIME* other);
  bool IsLeapYear();
  bool IsValidDate();
  // 0 Sunday .. 6 Saturday.
  int GetDayOfWeek();

  int64_t GetDayNumberJulian();
  int64_t GetDayNumberGregorian();
  // False, with nothing changed, for a number whose year does not fit the
  // field (as a second count gone back past the origin gives).
  bool SetDateFromDayNumber(int64_t number, bool julian);
  uint64_t GetSecondsFromDate(bool julian);
  // Sets date, hours, minutes and seconds; milliseconds stay. False, with
  // nothing changed, when the date cannot be held.
  bool SetDateFromSeconds(uint64_t seconds, bool julian);
  int GetSecondsOfDay();

  bool AddYears(int n);
  bool AddMonths(int n);
  bool AddDays(int n);
  bool SubtractYears(int n);
  bool SubtractMonths(int n);
  bool SubtractDays(int n);

  bool AddHours(int64_t n);
  bool AddMinutes(int64_t n);
  bool AddSeconds(int64_t n);
  bool SubtractHours(int64_t n);
  bool SubtractMinutes(int64_t n);
  bool SubtractSeconds(int64_t n);

  // Compare by second count; milliseconds take no part.
  bool operator==(XDATETIME other);
  bool operator>(XDATETIME other);
  bool operator>=(XDATETIME other);
  bool operator<(XDATETIME other);
  bool operator<=(XDATETIME other);

  bool GetDateTimeToString(int flags, XSTRING& out);
  // Reads fields back from a text form; the answer is IsValidDate. A text
  // with characters that no form has answers false and changes nothing.
  bool GetDateTimeFromString(const XSTRING& text, int flags);
  bool GetMonthString(XSTRING& out);
  bool GetDayOfWeekString(XSTRING& out);

 protected:
  void Clean();
  // Six tries to reach a valid date, a day at a time.
  bool SettleDate(int step);

  int year;
  int month;
  int day;
  int hours;
  int minutes;
  int seconds;
  int milliseconds;
};
