#include <gtest/gtest.h>

#include <vector>

#include "base/XDateTime.h"
#include "base/XScheduler.h"
#include "base/XTimer.h"

namespace {

// A stopwatch on a clock the test moves.
class STEPTIMER : public XTIMER
{
 public:
  uint64_t GetMicroSecondsTickCounter() override { return tick; }
  void Advance(uint64_t seconds) { tick += seconds * 1000000; }
  uint64_t tick = 0;
};

XDATETIME MakeDate(int year, int month, int day, int hours = 12, int minutes = 0, int seconds = 0)
{
  XDATETIME date;
  date.SetYear(year).SetMonth(month).SetDay(day).SetHours(hours).SetMinutes(minutes).SetSeconds(seconds);
  return date;
}

// Drives a task for a number of seconds, one check per second, starting at
// the given date with a freshly reset timer (as when the task is added);
// returns the seconds at which it ran.
std::vector<int> Drive(XSCHEDULERTASK& task, XDATETIME start, int seconds)
{
  STEPTIMER timer;
  timer.Reset();
  XDATETIME now = start;
  std::vector<int> runs;
  for (int t = 0; t <= seconds; t++)
  {
    if (task.Check(&now, &timer)) runs.push_back(t);
    timer.Advance(1);
    now.AddSeconds(1);
  }
  return runs;
}

const XDATETIME FRIDAY = MakeDate(2024, 3, 15);

TEST(XSchedulerTask, StartsEmpty)
{
  XSCHEDULERTASK task(nullptr);
  EXPECT_EQ(task.GetID(), 0u);
  EXPECT_FALSE(task.IsActive());
  EXPECT_FALSE(task.IsStartImmediatelly());
  EXPECT_EQ(task.GetNRuns(), 0);
  EXPECT_EQ(task.GetNRepeatLeft(), 0);
  EXPECT_FALSE(task.GetInterval().IsValidDate());
  // Runs left 0: a task nobody set up never runs.
  EXPECT_TRUE(Drive(task, FRIDAY, 5).empty());
}

TEST(XSchedulerTask, RunsEveryIntervalUntilUsedUp)
{
  XSCHEDULERTASK task(nullptr);
  task.SetNRepeat(3, static_cast<uint64_t>(2000));
  EXPECT_EQ(Drive(task, FRIDAY, 20), (std::vector<int>{2, 4, 6}));
  EXPECT_EQ(task.GetNRuns(), 3);
  EXPECT_EQ(task.GetNRepeatLeft(), 0);
}

TEST(XSchedulerTask, StartAtOnceRunsFirstWithoutWaiting)
{
  XSCHEDULERTASK task(nullptr);
  task.SetIsStartImmediatelly(true);
  task.SetNRepeat(3, static_cast<uint64_t>(2000));
  EXPECT_EQ(Drive(task, FRIDAY, 20), (std::vector<int>{0, 2, 4}));
}

TEST(XSchedulerTask, IntervalKeepsWholeSeconds)
{
  XSCHEDULERTASK millis(nullptr);
  millis.SetNRepeat(2, static_cast<uint64_t>(2999));
  EXPECT_EQ(Drive(millis, FRIDAY, 10), (std::vector<int>{2, 4}));

  // The same interval as a duration date-time.
  XDATETIME duration;
  duration.SetDateFromSeconds(3, true);
  XSCHEDULERTASK dated(nullptr);
  dated.SetNRepeat(2, &duration);
  EXPECT_EQ(Drive(dated, FRIDAY, 10), (std::vector<int>{3, 6}));
}

TEST(XSchedulerTask, WithoutIntervalRunsOnEveryVisit)
{
  XSCHEDULERTASK endless(nullptr);
  endless.SetNRepeat(-5);
  EXPECT_EQ(endless.GetNRepeatLeft(), -1);
  EXPECT_EQ(Drive(endless, FRIDAY, 3), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(endless.GetNRepeatLeft(), -1);

  XSCHEDULERTASK twice(nullptr);
  twice.SetNRepeat(2);
  EXPECT_EQ(Drive(twice, FRIDAY, 3), (std::vector<int>{0, 1}));
}

TEST(XSchedulerTask, IntervalBeyond32BitsNeverRuns)
{
  XSCHEDULERTASK task(nullptr);
  XDATETIME calendar = FRIDAY;  // a calendar date, not a duration
  task.SetNRepeat(-1, &calendar);
  EXPECT_TRUE(Drive(task, FRIDAY, 3).empty());
}

TEST(XSchedulerTask, IntervalTooLongForADateNeverRuns)
{
  // Milliseconds whose seconds no date-time can hold: still an interval
  // beyond 32 bits, not a task without an interval.
  XSCHEDULERTASK task(nullptr);
  task.SetNRepeat(-1, UINT64_MAX);
  EXPECT_TRUE(task.GetInterval().IsValidDate());
  EXPECT_TRUE(Drive(task, FRIDAY, 3).empty());
}

TEST(XSchedulerTask, MissingNowOrTimer)
{
  XSCHEDULERTASK task(nullptr);
  task.SetNRepeat(-1, static_cast<uint64_t>(1000));
  STEPTIMER timer;
  EXPECT_FALSE(task.Check(nullptr, &timer));
  XDATETIME now = FRIDAY;
  EXPECT_FALSE(task.Check(&now, nullptr));

  XSCHEDULERTASK nointerval(nullptr);
  nointerval.SetNRepeat(1);
  EXPECT_TRUE(nointerval.Check(&now, nullptr));
}

TEST(XSchedulerTask, WeekdayMaskSkipsOtherDays)
{
  // Monday only: from Sunday 23:59:55 the first run comes one interval after
  // the last check of Sunday.
  XSCHEDULERTASK task(nullptr);
  task.SetWeekDaysMask(0x02);
  task.SetNRepeat(-1, static_cast<uint64_t>(3000));
  EXPECT_EQ(Drive(task, MakeDate(2024, 3, 17, 23, 59, 55), 12), (std::vector<int>{7, 10}));

  // Every day of the whole Friday-to-Sunday stretch is excluded.
  XSCHEDULERTASK weekend(nullptr);
  weekend.SetWeekDaysMask(0x02);
  weekend.SetNRepeat(-1);
  STEPTIMER timer;
  for (int day = 15; day <= 17; day++)
  {
    XDATETIME now = MakeDate(2024, 3, day);
    EXPECT_FALSE(weekend.Check(&now, &timer)) << day;
  }
  XDATETIME monday = MakeDate(2024, 3, 18);
  EXPECT_TRUE(weekend.Check(&monday, &timer));
}

TEST(XSchedulerTask, WindowInThePastNeverRuns)
{
  XSCHEDULERTASK task(nullptr);
  task.SetNRepeat(-1);
  XDATETIME start = MakeDate(2024, 3, 1);
  XDATETIME end = MakeDate(2024, 3, 14, 23, 59, 59);
  task.SetTimeLimits(&start, &end);
  EXPECT_TRUE(Drive(task, FRIDAY, 5).empty());
  EXPECT_FALSE(task.IsInWindow());
}

TEST(XSchedulerTask, WindowInTheFutureStartsTheInterval)
{
  // The window opens at 12:00:03; before it the timer stays reset, so the
  // first run comes a whole interval into the window.
  XSCHEDULERTASK task(nullptr);
  task.SetNRepeat(-1, static_cast<uint64_t>(2000));
  XDATETIME start = MakeDate(2024, 3, 15, 12, 0, 3);
  XDATETIME end = MakeDate(2024, 3, 15, 12, 0, 7);
  task.SetTimeLimits(&start, nullptr);
  task.SetTimeLimits(nullptr, &end);
  EXPECT_EQ(Drive(task, FRIDAY, 12), (std::vector<int>{4, 6}));
  EXPECT_FALSE(task.IsInWindow());  // left through the end

  // Both ends are inclusive.
  XSCHEDULERTASK edges(nullptr);
  edges.SetNRepeat(-1);
  edges.SetTimeLimits(&start, &end);
  EXPECT_EQ(Drive(edges, FRIDAY, 12), (std::vector<int>{3, 4, 5, 6, 7}));
}

TEST(XSchedulerTask, SecondSetNRepeatStartsCountingAgain)
{
  XSCHEDULERTASK task(nullptr);
  task.SetNRepeat(1);
  EXPECT_EQ(Drive(task, FRIDAY, 3), (std::vector<int>{0}));
  task.SetNRepeat(2);
  EXPECT_EQ(task.GetNRepeat(), 2u);
  EXPECT_EQ(Drive(task, FRIDAY, 3), (std::vector<int>{0, 1}));
  EXPECT_EQ(task.GetNRuns(), 3);
}

}  // namespace
