/*
 * Keeps a calendar date and a time of day in plain integer fields and does its arithmetic through
 * day numbers. A date becomes a count of days in Julian or Gregorian reckoning, is moved, and is
 * searched back into year, month and day. Seconds counts build on those day numbers; comparisons
 * and hour, minute and second arithmetic use the Julian count on both sides. Text conversion
 * writes and reads layouts chosen by XDATETIME_FORMAT flags, with Spanish month and weekday names.
 */
#include "XDateTime.h"

#include <cstdint>

#include "XString.h"

namespace
{
// Month names are indexed by month minus one. In the day names Sunday is index 0, which matches
// what GetDayOfWeek returns.
const XCHAR* const MONTHNAMES[12] = {u"Enero", u"Febrero", u"Marzo",      u"Abril",   u"Mayo",      u"Junio",
                                     u"Julio", u"Agosto",  u"Septiembre", u"Octubre", u"Noviembre", u"Diciembre"};
const XCHAR* const DAYNAMES[7] = {u"Domingo", u"Lunes", u"Martes", u"Miercoles", u"Jueves", u"Viernes", u"Sabado"};

// The year is counted from March so that the leap day falls last, and every fourth year is leap.
// For 1 January 2000: b=1, m=10, y=6799, giving 6+300+2481635+1699+1-32083 = 2451558.
int64_t JulianNumber(int64_t year, int64_t month, int64_t day)
{
  int64_t b = month < 3 ? 1 : 0;
  int64_t m = month + 12 * b - 3;
  int64_t y = year - b + 4800;
  return (3 * m + 2) / 5 + 30 * m + 365 * y + y / 4 + day - 32083;
}

// The same count with the century rules of the Gregorian calendar. For 1 January 2000: b=1,
// y=9999, giving 398+3649635+2499-99+24+1-1200913 = 2451545, which is 13 days before the Julian
// reckoning of the same written date.
int64_t GregorianNumber(int64_t year, int64_t month, int64_t day)
{
  int64_t b = month < 3 ? 1 : 0;
  int64_t y = year - b + 8000;
  return (1836 * b + 153 * month + 3) / 5 + 365 * y + y / 4 - y / 100 + y / 400 + day - 1200913;
}

int64_t DayNumber(int64_t year, int64_t month, int64_t day, bool julian)
{
  return julian ? JulianNumber(year, month, day) : GregorianNumber(year, month, day);
}

// Brings a month moved by less than a year back into 1..12, carrying into the
// year.
void WrapMonth(int& year, int& month)
{
  if (month > 12)
  {
    year += 1;
    month -= 12;
  }
  if (month < 1)
  {
    year -= 1;
    month += 12;
  }
}
}  // namespace

XDATETIME::XDATETIME()
{
  // Month and day start at 0, so a new object is not a valid date until it is set.
  Clean();
}

// Copies through operator=, which copies all seven fields.
XDATETIME::XDATETIME(const XDATETIME& other)
{
  *this = other;
}

XDATETIME::~XDATETIME()
{
  Clean();
}

XDATETIME& XDATETIME::operator=(const XDATETIME& other)
{
  year = other.year;
  month = other.month;
  day = other.day;
  hours = other.hours;
  minutes = other.minutes;
  seconds = other.seconds;
  milliseconds = other.milliseconds;
  return *this;
}

void XDATETIME::Clean()
{
  year = month = day = hours = minutes = seconds = milliseconds = 0;
}

// A null pointer answers false and leaves both objects unchanged; CopyTo does the same in the
// other direction.
bool XDATETIME::CopyFrom(XDATETIME* other)
{
  if (!other)
    return false;
  *this = *other;
  return true;
}

bool XDATETIME::CopyTo(XDATETIME* other)
{
  if (!other)
    return false;
  *other = *this;
  return true;
}

bool XDATETIME::SetToZero()
{
  Clean();
  return true;
}

bool XDATETIME::ClearDate()
{
  year = month = day = 0;
  return true;
}

bool XDATETIME::ClearTime()
{
  hours = minutes = seconds = milliseconds = 0;
  return true;
}

// Compares only year, month and day; the time fields play no part.
bool XDATETIME::IsSameDay(XDATETIME* other)
{
  if (!other)
    return false;
  return year == other->year && month == other->month && day == other->day;
}

// The Gregorian rule is applied to the year field whatever calendar the day numbers use: 1900 is
// not a leap year, 2000 is.
bool XDATETIME::IsLeapYear()
{
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month is checked before it indexes LENGTHS. The year is not checked, so zero and negative
// years are accepted.
bool XDATETIME::IsValidDate()
{
  static const int LENGTHS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1)
    return false;
  int length = LENGTHS[month - 1];
  if (month == 2 && IsLeapYear())
    length = 29;
  return day <= length;
}

int XDATETIME::GetDayOfWeek()
{
  // Day number 0 of the Gregorian count is a Monday, so one day on from it
  // counts 0 for Sunday; this holds for every date the calendar holds, where
  // a table by century would need a row for each century.
  int64_t weekday = (GetDayNumberGregorian() + 1) % 7;
  // % keeps the sign of a negative day number, so a negative remainder is moved into 0..6. For
  // 2451545, (2451545+1)%7 = 6, which is Sabado.
  return (int)(weekday < 0 ? weekday + 7 : weekday);
}

int64_t XDATETIME::GetDayNumberJulian()
{
  // The fields are used as they stand, without IsValidDate, so a day past the month's end counts
  // on into the next month.
  return JulianNumber(year, month, day);
}

int64_t XDATETIME::GetDayNumberGregorian()
{
  return GregorianNumber(year, month, day);
}

bool XDATETIME::SetDateFromDayNumber(int64_t number, bool julian)
{
  // A number this far off has no year that fits the field (the check after
  // the search covers the rest); refusing it early also keeps the arithmetic
  // below from overflowing. The date is left as it was.
  const int64_t FARTHEST = 2000000000000ll;
  if (number > FARTHEST || number < -FARTHEST)
    return false;

  // The year whose 1 January is the last one not after the number. The
  // start is the average year length of the calendar, so only a step or two
  // is left to walk, on either side, however far the number lies.
  int64_t y = julian ? (number * 4) / 1461 - 4712 : (number * 400) / 146097 - 4713;
  // For Gregorian 2451545 the estimate is 980618000/146097 = 6712, less 4713, giving 1999. The
  // second loop then steps once to 2000, since 2451545 is that year's first day, and the month and
  // day searches stop at 1.
  while (number < DayNumber(y, 1, 1, julian))
    y--;
  while (number >= DayNumber(y + 1, 1, 1, julian))
    y++;
  // Month and day are found by walking forward from 1 while the next first of the month, or the
  // next day, is not after the number: at most 11 and 30 steps.
  int64_t m = 1;
  while (m < 12 && number >= DayNumber(y, m + 1, 1, julian))
    m++;
  int64_t d = 1;
  while (d < 31 && number >= DayNumber(y, m, d + 1, julian))
    d++;
  // The fields are written only when the year fits an int; otherwise all three stay as they were.
  if (y > INT32_MAX || y < INT32_MIN)
    return false;
  year = (int)y;
  month = (int)m;
  day = (int)d;
  return true;
}

uint64_t XDATETIME::GetSecondsFromDate(bool julian)
{
  // The day number times 86400 plus the time of day is computed signed, then taken as unsigned;
  // milliseconds are not counted.
  int64_t number = julian ? GetDayNumberJulian() : GetDayNumberGregorian();
  return (uint64_t)(number * 86400 + (int64_t)hours * 3600 + (int64_t)minutes * 60 + seconds);
}

bool XDATETIME::SetDateFromSeconds(uint64_t value, bool julian)
{
  // For example, 2451545*86400+3661 splits into day 2451545 and a rest of 3661, which is 01:01:01.
  // Milliseconds are left as they were.
  uint64_t days = value / 86400;
  uint64_t rest = value - days * 86400;
  // The date first: a count whose date cannot be held changes nothing.
  if (days > (uint64_t)INT64_MAX || !SetDateFromDayNumber((int64_t)days, julian))
    return false;
  hours = (int)(rest / 3600);
  minutes = (int)((rest % 3600) / 60);
  seconds = (int)((rest % 3600) % 60);
  return true;
}

int XDATETIME::GetSecondsOfDay()
{
  // For example, 01:01:01 gives 3661; milliseconds are not counted.
  return hours * 3600 + minutes * 60 + seconds;
}

bool XDATETIME::SettleDate(int step)
{
  // Takes up to six one-day steps in the direction of step, then makes one last check. Each step
  // goes through the day number, which carries a day past the month's end into the next month: 31
  // February 2000 plus one day becomes 3 March.
  for (int tries = 0; tries < 6; tries++)
  {
    if (IsValidDate())
      return true;
    AddDays(step);
  }
  return IsValidDate();
}

bool XDATETIME::AddYears(int n)
{
  // Only the year moves, so settling matters for a date such as 29 February landing in a year that
  // is not leap.
  year += n;
  return SettleDate(n >= 0 ? 1 : -1);
}

bool XDATETIME::SubtractYears(int n)
{
  // The direction follows the sign of n, as in AddYears, so subtracting a positive count also
  // settles forward.
  year -= n;
  return SettleDate(n >= 0 ? 1 : -1);
}

bool XDATETIME::AddMonths(int n)
{
  // n/12 and n%12 truncate toward zero, so both keep n's sign. For -14, the year goes back one and
  // the month goes back two; after the wrap, January becomes November two years earlier.
  if (n / 12)
    AddYears(n / 12);
  month += n % 12;
  // The wrap moves the year by itself: checking the date while the month is
  // still out of range would walk the day number to a wrong month.
  WrapMonth(year, month);
  return SettleDate(n >= 0 ? 1 : -1);
}

bool XDATETIME::SubtractMonths(int n)
{
  if (n / 12)
    SubtractYears(n / 12);
  month -= n % 12;
  WrapMonth(year, month);
  // Settling steps backward for a positive n, unlike SubtractYears.
  return SettleDate(n >= 0 ? -1 : 1);
}

bool XDATETIME::AddDays(int n)
{
  // Always uses the Gregorian count, whatever calendar the date was meant in.
  return SetDateFromDayNumber(GetDayNumberGregorian() + n, false);
}

bool XDATETIME::SubtractDays(int n)
{
  return SetDateFromDayNumber(GetDayNumberGregorian() - n, false);
}

// Hours, minutes and seconds go through the Julian seconds count and back through the same
// calendar. Milliseconds are neither counted nor changed.
bool XDATETIME::AddHours(int64_t n) { return SetDateFromSeconds(GetSecondsFromDate(true) + (uint64_t)(n * 3600), true); }
bool XDATETIME::AddMinutes(int64_t n) { return SetDateFromSeconds(GetSecondsFromDate(true) + (uint64_t)(n * 60), true); }
bool XDATETIME::AddSeconds(int64_t n) { return SetDateFromSeconds(GetSecondsFromDate(true) + (uint64_t)n, true); }
bool XDATETIME::SubtractHours(int64_t n) { return SetDateFromSeconds(GetSecondsFromDate(true) - (uint64_t)(n * 3600), true); }
bool XDATETIME::SubtractMinutes(int64_t n) { return SetDateFromSeconds(GetSecondsFromDate(true) - (uint64_t)(n * 60), true); }
bool XDATETIME::SubtractSeconds(int64_t n) { return SetDateFromSeconds(GetSecondsFromDate(true) - (uint64_t)n, true); }

// The other date is taken by value, and whole seconds are compared, so two times that differ only
// in milliseconds are equal.
bool XDATETIME::operator==(XDATETIME other) { return GetSecondsFromDate(true) == other.GetSecondsFromDate(true); }
bool XDATETIME::operator>(XDATETIME other) { return GetSecondsFromDate(true) > other.GetSecondsFromDate(true); }
bool XDATETIME::operator>=(XDATETIME other) { return GetSecondsFromDate(true) >= other.GetSecondsFromDate(true); }
bool XDATETIME::operator<(XDATETIME other) { return GetSecondsFromDate(true) < other.GetSecondsFromDate(true); }
bool XDATETIME::operator<=(XDATETIME other) { return GetSecondsFromDate(true) <= other.GetSecondsFromDate(true); }

bool XDATETIME::GetMonthString(XSTRING& out)
{
  // A month outside 1..12 answers false and leaves out untouched.
  if (month < 1 || month > 12)
    return false;
  out.Set(MONTHNAMES[month - 1]);
  return true;
}

bool XDATETIME::GetDayOfWeekString(XSTRING& out)
{
  out.Empty();
  // GetDayOfWeek works from the day number even for an invalid date, so the index always lies in
  // 0..6.
  out.Set(DAYNAMES[GetDayOfWeek()]);
  return true;
}

bool XDATETIME::GetDateTimeToString(int flags, XSTRING& out)
{
  out.Empty();
  XCHAR separator = (flags & XDATETIME_FORMAT_DATEWITHDASH) ? u'-' : u'/';

  // Day first is the default and wins when several order flags are set; month first takes
  // precedence over year first.
  int order = XDATETIME_FORMAT_DAYFIRST;
  if (flags & XDATETIME_FORMAT_DAYFIRST)
    order = XDATETIME_FORMAT_DAYFIRST;
  else if (flags & XDATETIME_FORMAT_MONTHFIRST)
    order = XDATETIME_FORMAT_MONTHFIRST;
  else if (flags & XDATETIME_FORMAT_YEARFIRST)
    order = XDATETIME_FORMAT_YEARFIRST;

  XSTRING date;
  if (flags & XDATETIME_FORMAT_TEXTMONTH)
  {
    XSTRING name;
    GetMonthString(name);
    switch (order)
    {
      // Text-month layouts join the pieces with "de"; day first, for example, gives "01 de Enero
      // de 2000".
      case XDATETIME_FORMAT_MONTHFIRST: date.Format(u"%s, %s %02d %s %04d", name.Get(), u"de", day, u"de", year); break;
      case XDATETIME_FORMAT_YEARFIRST: date.Format(u"%04d %s %s %s %02d", year, u"de", name.Get(), u"de", day); break;
      default: date.Format(u"%02d %s %s %s %04d", day, u"de", name.Get(), u"de", year); break;
    }
  }
  else
  {
    // For year first, the first and third fields swap their widths, so 5 January 2000 gives
    // 05/01/2000 with day first and 2000/01/05 with year first.
    int first = day, second = month, third = year;
    const XCHAR* format = u"%02d";
    const XCHAR* last = u"%04d";
    if (order == XDATETIME_FORMAT_MONTHFIRST)
    {
      first = month;
      second = day;
    }
    else if (order == XDATETIME_FORMAT_YEARFIRST)
    {
      first = year;
      third = day;
      format = u"%04d";
      last = u"%02d";
    }
    XSTRING piece;
    piece.Format(format, first);
    date.Add(piece);
    date.Add(separator);
    piece.Format(u"%02d", second);
    date.Add(piece);
    date.Add(separator);
    piece.Format(last, third);
    date.Add(piece);
  }

  XSTRING time;
  if (flags & XDATETIME_FORMAT_TIMEWITHSECONDS)
    time.Format(u"%02d:%02d:%02d", hours, minutes, seconds);
  else
    time.Format(u"%02d:%02d", hours, minutes);
  if (flags & XDATETIME_FORMAT_TIMEWITHMILLISECONDS)
  {
    XSTRING ms;
    ms.Format(u".%3d", milliseconds);
    time.Add(ms);
  }

  // Pieces are joined by one blank, with none before the first.
  auto append = [&out](const XSTRING& piece) {
    if (!out.IsEmpty())
      out.Add(u' ');
    out.Add(piece);
  };

  // Time comes before the date only with FIRSTTIME, and each piece appears only when its ADD flag
  // is set.
  if (flags & XDATETIME_FORMAT_FIRSTTIME)
  {
    if (flags & XDATETIME_FORMAT_ADDTIME)
      append(time);
    if (flags & XDATETIME_FORMAT_ADDDATE)
      append(date);
  }
  else
  {
    if (flags & XDATETIME_FORMAT_ADDDATE)
      append(date);
    if (flags & XDATETIME_FORMAT_ADDTIME)
      append(time);
  }

  if (flags & XDATETIME_FORMAT_ADDDAYOFWEEK)
  {
    XSTRING name;
    GetDayOfWeekString(name);
    // When the weekday goes first, the name is followed by a blank only when something comes after
    // it.
    if (flags & XDATETIME_FORMAT_FIRSTDAYOFWEEK)
    {
      if (!out.IsEmpty())
        name.Add(u' ');
      name.Add(out);
      out.Set(name);
    }
    else
      append(name);
  }
  return true;
}

bool XDATETIME::GetDateTimeFromString(const XSTRING& text, int flags)
{
  XCHAR separator = (flags & XDATETIME_FORMAT_DATEWITHDASH) ? u'-' : u'/';
  const XCHAR* chars = text.Get();
  int size = (int)text.GetSize();
  // Only digits, blanks, colons and the chosen separator pass. Any other character, such as a
  // letter of a month or weekday name, makes the parse answer false before a field is touched.
  for (int i = 0; i < size; i++)
  {
    XCHAR c = chars[i];
    if (!((c >= u'0' && c <= u'9') || c == u' ' || c == u':' || c == separator))
      return false;
  }

  enum
  {
    WEEKDAY,
    TIME,
    DATE
  };
  // Lists the expected pieces in the order GetDateTimeToString writes them: weekday and time first
  // when their FIRST flags are set, then the date, then time and weekday last otherwise.
  int kinds[5];
  int nkinds = 0;
  if ((flags & XDATETIME_FORMAT_ADDDAYOFWEEK) && (flags & XDATETIME_FORMAT_FIRSTDAYOFWEEK))
    kinds[nkinds++] = WEEKDAY;
  if ((flags & XDATETIME_FORMAT_ADDTIME) && (flags & XDATETIME_FORMAT_FIRSTTIME))
    kinds[nkinds++] = TIME;
  if (flags & XDATETIME_FORMAT_ADDDATE)
    kinds[nkinds++] = DATE;
  if ((flags & XDATETIME_FORMAT_ADDTIME) && !(flags & XDATETIME_FORMAT_FIRSTTIME))
    kinds[nkinds++] = TIME;
  if ((flags & XDATETIME_FORMAT_ADDDAYOFWEEK) && !(flags & XDATETIME_FORMAT_FIRSTDAYOFWEEK))
    kinds[nkinds++] = WEEKDAY;

  int next = 0;
  int start = 0;
  // Pieces are runs of non-blank characters; parsing stops at the end of the text or after the
  // expected pieces, and any extra piece is ignored. A weekday piece is consumed but not read.
  while (start < size && next < nkinds)
  {
    while (start < size && chars[start] == u' ')
      start++;
    int end = start;
    while (end < size && chars[end] != u' ')
      end++;
    if (end == start)
      break;
    XSTRING piece(chars + start, end - start);
    start = end;

    int kind = kinds[next++];
    if (kind == TIME)
    {
      bool withseconds = flags & XDATETIME_FORMAT_TIMEWITHSECONDS;
      bool withms = flags & XDATETIME_FORMAT_TIMEWITHMILLISECONDS;
      // UnFormat writes straight into the fields, and its answer is not kept; only the final
      // IsValidDate decides the result.
      if (withseconds && withms)
        piece.UnFormat(u"%d:%d:%d.%d", &hours, &minutes, &seconds, &milliseconds);
      else if (withms)
        piece.UnFormat(u"%d:%d:%d", &hours, &minutes, &milliseconds);
      else if (withseconds)
        piece.UnFormat(u"%d:%d:%d", &hours, &minutes, &seconds);
      else
        piece.UnFormat(u"%d:%d", &hours, &minutes);
    }
    else if (kind == DATE)
    {
      const XCHAR* mask = (separator == u'-') ? u"%d-%d-%d" : u"%d/%d/%d";
      // Uses the same order rule as writing: day first unless only month first or year first is
      // set.
      if (flags & XDATETIME_FORMAT_DAYFIRST || !(flags & (XDATETIME_FORMAT_MONTHFIRST | XDATETIME_FORMAT_YEARFIRST)))
        piece.UnFormat(mask, &day, &month, &year);
      else if (flags & XDATETIME_FORMAT_MONTHFIRST)
        piece.UnFormat(mask, &month, &day, &year);
      else
        piece.UnFormat(mask, &year, &month, &day);
    }
  }
  // Fields already written are kept even when the answer is false. A text with no date piece is
  // judged by the date that was held before.
  return IsValidDate();
}
