/*
 * Tests XDATETIME's calendar arithmetic and text handling. Values are built from their parts by
 * chaining setters, then checked through formatting and parsing under flag words, leap years and
 * date validity, weekdays and their Spanish names, Gregorian and Julian day numbers, counts of
 * seconds, adding and subtracting units, and comparisons and copies. One test also runs Python's
 * calendar module in a temporary folder and compares weekdays for every year from 1 to 9999. Make
 * and ExpectDate are shared by every test: the first builds a value, the second checks its year,
 * month and day.
 */
#include <gtest/gtest.h>

#include "XDateTime.h"
#include "XString.h"
#include "XStringText.h"
#include "Platforms/TempFolder.h"
#include "Platforms/files/Python.h"

// Each setter returns the object, so the calls chain; the time of day defaults to midnight with
// zero milliseconds.
static XDATETIME Make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
  XDATETIME t;
  t.SetYear(y).SetMonth(mo).SetDay(d).SetHours(h).SetMinutes(mi).SetSeconds(s).SetMilliSeconds(ms);
  return t;
}

static void ExpectDate(XDATETIME& t, int y, int mo, int d)
{
  EXPECT_EQ(t.GetYear(), y);
  EXPECT_EQ(t.GetMonth(), mo);
  EXPECT_EQ(t.GetDay(), d);
}

TEST(XDateTime, TextForms)
{
  XDATETIME t = Make(2024, 3, 15, 14, 5, 9, 250);
  struct CASE
  {
    int flags;
    const char16_t* text;
  };
  const CASE cases[] = {
      {531, u"15/03/2024 14:05:09"},
      {66, u"2024/03/15"},
      {513, u"14:05:09"},
      {0x0812, u"15-03-2024"},
      {0x0822, u"03-15-2024"},
      {0x1002, u"15 de Marzo de 2024"},
      {0x1022, u"Marzo, de 15 de 2024"},
      {0x1042, u"2024 de Marzo de 15"},
      {0x0006, u"15/03/2024 Viernes"},
      {0x0106, u"Viernes 15/03/2024"},
      {0x0104, u"Viernes"},
      {0x0483, u"14:05.250 15/03/2024"},
      {0x0001, u"14:05"},
      {0x0000, u""},
  };
  for (const CASE& c : cases)
  {
    // Starting from "old" shows that each call replaces the output; flag 0 gives an empty text.
    XSTRING out(u"old");
    EXPECT_TRUE(t.GetDateTimeToString(c.flags, out));
    EXPECT_EQ(Text(out), c.text) << std::hex << c.flags;
  }
  XDATETIME few = Make(2024, 3, 15, 1, 2, 3, 5);
  XSTRING out;
  few.GetDateTimeToString(0x0601, out);
  // The milliseconds are padded to three places with spaces, so 5 shows as "  5".
  EXPECT_EQ(Text(out), u"01:02:03.  5");
}

TEST(XDateTime, ReadsTextForms)
{
  XDATETIME t = Make(1, 1, 1, 23, 59, 58, 7);
  // Only the pieces present in the text are set; the seconds keep the 58 given by Make.
  EXPECT_TRUE(t.GetDateTimeFromString(XSTRING(u"15/03/2024 14:05"), 0x03));
  ExpectDate(t, 2024, 3, 15);
  EXPECT_EQ(t.GetHours(), 14);
  EXPECT_EQ(t.GetMinutes(), 5);
  EXPECT_EQ(t.GetSeconds(), 58);  // no piece sets it

  EXPECT_TRUE(t.GetDateTimeFromString(XSTRING(u"10:11:12 2023-12-31"), 0x02C3 | 0x0800));
  ExpectDate(t, 2023, 12, 31);
  EXPECT_EQ(t.GetSeconds(), 12);

  // February 31 is refused.
  EXPECT_FALSE(t.GetDateTimeFromString(XSTRING(u"31/02/2024"), 0x02));

  XDATETIME keep = Make(2020, 5, 6, 7, 8, 9);
  for (const char16_t* bad : {u"15/03/2024 14:05.5", u"15/03/2O24", u"15-03-2024"})
  {
    // Each failing parse is run on a fresh copy and must leave its date and hours as they were: a
    // fraction after the minutes, a letter O in the year, and dashes under flags that read
    // slashes.
    XDATETIME u = keep;
    EXPECT_FALSE(u.GetDateTimeFromString(XSTRING(bad), 0x03)) << (const char*)nullptr;
    ExpectDate(u, 2020, 5, 6);
    EXPECT_EQ(u.GetHours(), 7);
  }
}

TEST(XDateTime, LeapYearsValidityAndWeekdays)
{
  // Years divisible by 400 are leap years, other century years are not, and 2023 is a plain common
  // year.
  for (int y : {2000, 2024, 1600})
    EXPECT_TRUE(Make(y, 1, 1).IsLeapYear()) << y;
  for (int y : {1900, 2023, 2100})
    EXPECT_FALSE(Make(y, 1, 1).IsLeapYear()) << y;
  EXPECT_FALSE(Make(2023, 2, 29).IsValidDate());
  EXPECT_TRUE(Make(2024, 2, 29).IsValidDate());
  EXPECT_FALSE(Make(2024, 4, 31).IsValidDate());
  EXPECT_FALSE(Make(2024, 13, 1).IsValidDate());
  EXPECT_FALSE(Make(2024, 1, 0).IsValidDate());

  // Weekdays count from 0 for Sunday to 6 for Saturday: 15 March 2024 is a Friday (5) and 1
  // January 2000 a Saturday.
  EXPECT_EQ(Make(2024, 3, 15).GetDayOfWeek(), 5);
  EXPECT_EQ(Make(2000, 1, 1).GetDayOfWeek(), 6);
  EXPECT_EQ(Make(1969, 7, 20).GetDayOfWeek(), 0);
  EXPECT_EQ(Make(2100, 1, 1).GetDayOfWeek(), 5);
  XSTRING name;
  XDATETIME d = Make(2000, 1, 1);
  EXPECT_TRUE(d.GetDayOfWeekString(name));
  EXPECT_EQ(Text(name), u"Sabado");

  XDATETIME bad = Make(2024, 13, 1);
  XSTRING month(u"keep");
  EXPECT_FALSE(bad.GetMonthString(month));
  EXPECT_EQ(Text(month), u"keep");
  XDATETIME dec = Make(2024, 12, 1);
  EXPECT_TRUE(dec.GetMonthString(month));
  EXPECT_EQ(Text(month), u"Diciembre");
}

TEST(XDateTime, DayNumbersAndSeconds)
{
  XDATETIME t = Make(2000, 1, 1);
  // The same fields counted as a Julian-calendar date give a number 13 days higher.
  EXPECT_EQ(t.GetDayNumberGregorian(), 2451545);
  EXPECT_EQ(t.GetDayNumberJulian(), 2451558);

  XDATETIME s;
  s.SetMilliSeconds(321);
  // With the Julian flag the second count starts at day number 0. 2451545 days plus 3661 seconds
  // gives 1999-12-19 01:01:01, the Julian date 13 days before Gregorian day 2451545, and the
  // milliseconds already set stay 321.
  EXPECT_TRUE(s.SetDateFromSeconds(86400ull * 2451545 + 3661, true));
  ExpectDate(s, 1999, 12, 19);
  EXPECT_EQ(s.GetHours(), 1);
  EXPECT_EQ(s.GetMinutes(), 1);
  EXPECT_EQ(s.GetSeconds(), 1);
  EXPECT_EQ(s.GetMilliSeconds(), 321);

  XDATETIME origin;
  origin.SetDateFromSeconds(0, true);
  ExpectDate(origin, -4712, 1, 1);

  // Day numbers round-trip in both calendars.
  for (int64_t n : {2451545ll, 2460000ll, 2299161ll, 0ll + 1721426})
  {
    for (bool julian : {false, true})
    {
      XDATETIME r;
      r.SetDateFromDayNumber(n, julian);
      EXPECT_EQ(julian ? r.GetDayNumberJulian() : r.GetDayNumberGregorian(), n);
      EXPECT_TRUE(r.IsValidDate());
    }
  }
  EXPECT_EQ(Make(2024, 3, 15, 1, 2, 3).GetSecondsOfDay(), 3723);
}

// Day numbers far from today, before the origin included, still give the
// date they belong to, and at once.
TEST(XDateTime, DayNumbersFarFromToday)
{
  for (int64_t n : {-2000000ll, -366ll, -1ll, 0ll, 1ll, 300000000000ll})
  {
    for (bool julian : {false, true})
    {
      XDATETIME r;
      EXPECT_TRUE(r.SetDateFromDayNumber(n, julian));
      EXPECT_EQ(julian ? r.GetDayNumberJulian() : r.GetDayNumberGregorian(), n) << n << " " << julian;
      EXPECT_TRUE(r.IsValidDate()) << n;
    }
  }
  XDATETIME before;
  // Day −1 is the day before the origin, 31 December of the year before −4712.
  before.SetDateFromDayNumber(-1, true);
  ExpectDate(before, -4713, 12, 31);

  // Going back past the origin of the second count wraps to a day number
  // whose year cannot be held: refused, the date-time unchanged.
  XDATETIME origin;
  origin.SetDateFromSeconds(0, true);
  // One second before the origin is refused, and both the date and the time of day stay as they
  // were.
  EXPECT_FALSE(origin.SubtractSeconds(1));
  ExpectDate(origin, -4712, 1, 1);
  EXPECT_EQ(origin.GetSecondsOfDay(), 0);
  XDATETIME far = Make(2024, 3, 15);
  // Both extremes of int64 are refused, and the date set before stays.
  EXPECT_FALSE(far.SetDateFromDayNumber(INT64_MAX, false));
  EXPECT_FALSE(far.SetDateFromDayNumber(INT64_MIN, true));
  ExpectDate(far, 2024, 3, 15);
}

TEST(XDateTime, Arithmetic)
{
  XDATETIME t = Make(2023, 12, 31, 23, 59, 59);
  EXPECT_TRUE(t.AddSeconds(1));
  ExpectDate(t, 2024, 1, 1);
  EXPECT_EQ(t.GetSecondsOfDay(), 0);
  EXPECT_TRUE(t.SubtractMinutes(1));
  ExpectDate(t, 2023, 12, 31);
  // 86340 seconds is 23:59:00, one minute before midnight.
  EXPECT_EQ(t.GetSecondsOfDay(), 86340);
  EXPECT_TRUE(t.AddHours(25));
  ExpectDate(t, 2024, 1, 2);

  XDATETIME d = Make(2024, 2, 28);
  d.AddDays(1);
  ExpectDate(d, 2024, 2, 29);
  d.AddDays(1);
  ExpectDate(d, 2024, 3, 1);
  // Going back 366 days from 1 March 2024 passes 29 February and lands on the same date a year
  // earlier.
  d.SubtractDays(366);
  ExpectDate(d, 2023, 3, 1);

  struct CASE
  {
    int y, m, d;
    char op;  // 'Y' AddYears, 'y' SubtractYears, 'M' AddMonths, 'm' SubtractMonths
    int n;
    int ey, em, ed;
  };
  // A negative count for AddMonths moves back, and SubtractMonths crosses year ends; a day past
  // the end of the target month moves on into the next month instead of being clamped.
  const CASE cases[] = {
      {2024, 2, 29, 'Y', 1, 2025, 3, 2},   {2023, 12, 15, 'M', 1, 2024, 1, 15}, {2024, 3, 15, 'M', -5, 2023, 10, 15},
      {2024, 2, 15, 'm', 3, 2023, 11, 15}, {2024, 1, 31, 'M', 1, 2024, 3, 3},   {2024, 3, 15, 'M', 25, 2026, 4, 15},
      {2024, 3, 15, 'm', 14, 2023, 1, 15}, {2024, 5, 10, 'y', 4, 2020, 5, 10},  {2024, 11, 30, 'M', 3, 2025, 3, 3},
  };
  for (const CASE& c : cases)
  {
    XDATETIME x = Make(c.y, c.m, c.d);
    bool ok = false;
    switch (c.op)
    {
      case 'Y': ok = x.AddYears(c.n); break;
      case 'y': ok = x.SubtractYears(c.n); break;
      case 'M': ok = x.AddMonths(c.n); break;
      case 'm': ok = x.SubtractMonths(c.n); break;
    }
    EXPECT_TRUE(ok);
    EXPECT_EQ(x.GetYear(), c.ey) << c.op << c.n;
    EXPECT_EQ(x.GetMonth(), c.em) << c.op << c.n;
    EXPECT_EQ(x.GetDay(), c.ed) << c.op << c.n;
  }
}

TEST(XDateTime, ComparisonsCopiesAndClears)
{
  XDATETIME a = Make(2024, 3, 15, 10, 0, 0, 1);
  XDATETIME b = Make(2024, 3, 15, 10, 0, 0, 999);
  XDATETIME c = Make(2024, 3, 15, 10, 0, 1);
  // Comparison ignores milliseconds: 1 ms and 999 ms compare equal, while a difference of one
  // second orders the values.
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(c > a);
  EXPECT_TRUE(c >= a);
  EXPECT_TRUE(a < c);
  EXPECT_TRUE(a <= b);
  EXPECT_FALSE(a > b);
  EXPECT_TRUE(a.IsSameDay(&c));
  EXPECT_FALSE(a.IsSameDay(nullptr));

  XDATETIME copy;
  EXPECT_FALSE(copy.CopyFrom(nullptr));
  EXPECT_TRUE(copy.CopyFrom(&b));
  EXPECT_EQ(copy.GetMilliSeconds(), 999);
  XDATETIME other;
  EXPECT_TRUE(c.CopyTo(&other));
  EXPECT_EQ(other.GetSeconds(), 1);
  // ClearTime zeroes only the time of day and keeps the year; ClearDate then sets the year to 0.
  EXPECT_TRUE(other.ClearTime());
  EXPECT_EQ(other.GetSecondsOfDay(), 0);
  EXPECT_EQ(other.GetYear(), 2024);
  EXPECT_TRUE(other.ClearDate());
  EXPECT_EQ(other.GetYear(), 0);
  EXPECT_TRUE(a.SetToZero());
  EXPECT_EQ(a.GetMilliSeconds(), 0);

  // A plain XDATETIME has no clock or files: reading and writing fail, no file time is found, the
  // GMT offset is 0 and there is no daylight saving.
  XDATETIME base;
  EXPECT_FALSE(base.Read());
  EXPECT_FALSE(base.Write());
  EXPECT_FALSE(base.GetFileDateTime(u"x"));
  unsigned int dos = 0;
  EXPECT_FALSE(base.GetFileDateTime(u"x", nullptr, &dos));
  EXPECT_EQ(base.GetDifferenceGMT(), 0.0f);
  EXPECT_FALSE(base.IsDayLigthSavingTime());
}

// Weekdays against Python's calendar for dates of every year from 1 to 9999:
// the first and last days of the year and the days around the end of
// February, where leap years and century rules show.
TEST(XDateTime, DayOfWeekMatchesAnOutsideCalendar)
{
  if (!HavePython())
    GTEST_SKIP() << "python3 is not installed";
  const int days[][2] = {{1, 1}, {2, 28}, {3, 1}, {12, 31}};
  TempFolder folder;
  // Python's weekday counts from 0 on Monday, so adding 1 modulo 7 gives the Sunday-based
  // numbering of GetDayOfWeek; each year adds four digits, and print adds the final newline.
  std::string expected = RunPython(folder.path,
                                   "import calendar\n"
                                   "days = ((1, 1), (2, 28), (3, 1), (12, 31))\n"
                                   "print(''.join(str((calendar.weekday(y, m, d) + 1) % 7)\n"
                                   "              for y in range(1, 10000) for m, d in days))\n",
                                   "");
  // The length check catches a short or failed Python run before any per-day comparison, showing
  // the first 200 characters.
  ASSERT_EQ(expected.size(), 9999u * 4 + 1) << expected.substr(0, 200);
  std::string ours;
  for (int year = 1; year <= 9999; year++)
  {
    for (const auto& day : days)
      ours += (char)('0' + Make(year, day[0], day[1]).GetDayOfWeek());
  }
  ours += '\n';
  // Position c belongs to year c / 4 + 1 and to entry c % 4 of days; only the first mismatch is
  // reported, then the loop stops.
  for (size_t c = 0; c < ours.size(); c++)
  {
    if (ours[c] != expected[c])
    {
      FAIL() << "year " << c / 4 + 1 << " date " << c % 4 << ": ours " << ours[c] << ", calendar " << expected[c];
      break;
    }
  }
  // The date reported wrong before: 20 January 2300 is a Saturday.
  EXPECT_EQ(Make(2300, 1, 20).GetDayOfWeek(), 6);
}
