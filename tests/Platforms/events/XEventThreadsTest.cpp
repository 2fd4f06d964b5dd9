// The publisher and the scheduler on the real platform services: threads,
// the publisher's lock, and the scheduler's thread on an injected clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "Platforms/Windows/XWindowsFactory.h"
#include "Platforms/Windows/XWindowsSleep.h"
#include "base/XDateTime.h"
#include "base/XPublisher.h"
#include "base/XScheduler.h"
#include "base/XThread.h"
#include "base/XTimer.h"

namespace {

// Seconds since the calendar origin of the injected clock, and the number of
// times the scheduler read it.
std::atomic<uint64_t> clockseconds{0};
std::atomic<int> clockreads{0};
// The clock as the scheduler's date-time last read it. Task timers read this
// one, so a turn that reads the date-time and then its task's timer sees one
// instant even when the test moves the clock between the two reads.
std::atomic<uint64_t> turnseconds{0};

class CLOCKTIMER : public XTIMER
{
 public:
  CLOCKTIMER() { Reset(); }
  uint64_t GetMicroSecondsTickCounter() override { return turnseconds.load() * 1000000; }
};

class CLOCKDATETIME : public XDATETIME
{
 public:
  bool Read() override
  {
    uint64_t now = clockseconds.load();
    turnseconds = now;
    SetDateFromSeconds(now, true);
    SetMilliSeconds(0);
    clockreads++;
    return true;
  }
};

// The platform factory with date-times, and while injecting also timers, on
// the test's clock. Threads wait on real time for their end.
class CLOCKFACTORY : public XWINDOWSFACTORY
{
 public:
  XTIMER* CreateTimer() override
  {
    if (injecttimers) return new CLOCKTIMER();
    return XWINDOWSFACTORY::CreateTimer();
  }
  bool DeleteTimer(XTIMER* timer) override
  {
    if (!timer) return false;
    delete timer;
    return true;
  }
  XDATETIME* CreateDateTime() override { return new CLOCKDATETIME(); }
  bool DeleteDateTime(XDATETIME* datetime) override
  {
    if (!datetime) return false;
    delete datetime;
    return true;
  }

  std::atomic<bool> injecttimers{false};
};

// Installs the factory and the sleep service for one test, with a fresh
// publisher that takes its lock from that factory.
class XEventPlatformTest : public ::testing::Test
{
 protected:
  void SetUp() override
  {
    XPUBLISHER::DelInstance();
    savedfactory = xfactory;
    savedsleep = xsleep;
    xfactory = &factory;
    xsleep = &sleep;
    XPUBLISHER::GetInstance();
  }

  void TearDown() override
  {
    XPUBLISHER::DelInstance();
    xfactory = savedfactory;
    xsleep = savedsleep;
  }

  // Waits (bounded) until done() holds.
  template <typename F>
  static bool WaitFor(F done, int seconds = 10)
  {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done())
    {
      if (std::chrono::steady_clock::now() > limit) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  CLOCKFACTORY factory;
  XWINDOWSSLEEP sleep;
  XFACTORY* savedfactory = nullptr;
  XSLEEP* savedsleep = nullptr;
};

constexpr unsigned int TYPE_TICK = 0x3001;

class COUNTER : public XOBSERVER
{
 public:
  void HandleEvent(XEVENT* event) override { count++; }
  std::atomic<int> count{0};
};

// Each poster has its own subject and observer; a churner subscribes and
// unsubscribes a shared observer on every subject meanwhile.
class POSTEROBSERVER : public XOBSERVER
{
 public:
  void HandleEvent(XEVENT* event) override
  {
    if (std::this_thread::get_id() != owner) wrongthread++;
    count++;
  }
  std::thread::id owner;
  int count = 0;
  int wrongthread = 0;
};

class CHURNOBSERVER : public XOBSERVER
{
 public:
  void HandleEvent(XEVENT* event) override { count++; }
  std::atomic<int> count{0};
};

TEST_F(XEventPlatformTest, PublisherDeliversOnEachPostingThread)
{
  constexpr int THREADS = 4;
  constexpr int POSTS = 300;
  XSUBJECT subjects[THREADS];
  POSTEROBSERVER observers[THREADS];
  CHURNOBSERVER churn;
  for (int c = 0; c < THREADS; c++) ASSERT_TRUE(subjects[c].RegisterEvent(TYPE_TICK));

  std::atomic<bool> stop{false};
  std::thread churner([&] {
    while (!stop.load())
    {
      for (int c = 0; c < THREADS; c++) churn.SubscribeEvent(TYPE_TICK, &subjects[c]);
      for (int c = 0; c < THREADS; c++) churn.UnSubscribeEvent(TYPE_TICK, &subjects[c]);
      std::this_thread::yield();
    }
  });

  std::vector<std::thread> posters;
  for (int c = 0; c < THREADS; c++)
  {
    posters.emplace_back([&, c] {
      observers[c].owner = std::this_thread::get_id();
      EXPECT_TRUE(observers[c].SubscribeEvent(TYPE_TICK, &subjects[c]));
      for (int p = 0; p < POSTS; p++)
      {
        XEVENT event(&subjects[c], TYPE_TICK);
        EXPECT_TRUE(subjects[c].PostEvent(&event));
      }
      EXPECT_TRUE(observers[c].UnSubscribeEvent(TYPE_TICK, &subjects[c]));
    });
  }
  for (std::thread& poster : posters) poster.join();
  stop = true;
  churner.join();

  for (int c = 0; c < THREADS; c++)
  {
    EXPECT_EQ(observers[c].count, POSTS);
    EXPECT_EQ(observers[c].wrongthread, 0);
  }
}

// Records each run of the scheduler's tasks, and may act from the handler.
class TASKLOG : public XOBSERVER
{
 public:
  void HandleEvent(XEVENT* event) override
  {
    XSCHEDULERXEVENT* tick = static_cast<XSCHEDULERXEVENT*>(event);
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(event->GetEventType(), 0xF000u);
    EXPECT_EQ(event->GetEventFamily(), 0xF000u);
    EXPECT_EQ(tick->GetScheduler(), scheduler);
    EXPECT_NE(tick->GetDateTime(), nullptr);
    if (tick->GetDateTime()) seconds.push_back(tick->GetDateTime()->GetSecondsFromDate(true) - origin);
    ids.push_back(tick->GetTask()->GetID());
    if (onrun) onrun(tick);
  }

  std::vector<uint32_t> Ids()
  {
    std::lock_guard<std::mutex> guard(lock);
    return ids;
  }
  std::vector<uint64_t> Seconds()
  {
    std::lock_guard<std::mutex> guard(lock);
    return seconds;
  }

  XSCHEDULER* scheduler = nullptr;
  uint64_t origin = 0;
  std::function<void(XSCHEDULERXEVENT*)> onrun;
  std::mutex lock;
  std::vector<uint32_t> ids;
  std::vector<uint64_t> seconds;
};

class XSchedulerThreadTest : public XEventPlatformTest
{
 protected:
  void SetUp() override
  {
    XEventPlatformTest::SetUp();
    XDATETIME friday;
    friday.SetYear(2024).SetMonth(3).SetDay(15).SetHours(12);
    origin = friday.GetSecondsFromDate(true);
    clockseconds = origin;
    turnseconds = origin;
    clockreads = 0;
  }

  XSCHEDULERTASK* MakeTask(XSCHEDULER* scheduler, uint32_t id, int runs, uint64_t intervalms, bool active = true)
  {
    factory.injecttimers = true;
    XSCHEDULERTASK* task = new XSCHEDULERTASK(scheduler);
    factory.injecttimers = false;
    task->SetID(id);
    task->SetIsActive(active);
    task->SetNRepeat(runs, intervalms);
    return task;
  }

  // Lets the scheduler visit every task at least twice at the current time.
  bool SettleCycles(int tasks)
  {
    int target = clockreads.load() + 2 * (tasks + 1);
    return WaitFor([&] { return clockreads.load() >= target; });
  }

  void Advance(uint64_t seconds, int tasks)
  {
    clockseconds += seconds;
    ASSERT_TRUE(SettleCycles(tasks));
  }

  uint64_t origin = 0;
};

TEST_F(XSchedulerThreadTest, TasksRunOnTheInjectedClock)
{
  XSCHEDULER scheduler;
  TASKLOG log;
  log.scheduler = &scheduler;
  log.origin = origin;
  ASSERT_TRUE(log.SubscribeEvent(0xF000, &scheduler));
  // Nothing is found by number before the start.
  ASSERT_TRUE(scheduler.AddTask(MakeTask(&scheduler, 1, 3, 2000)));
  EXPECT_EQ(scheduler.GetTaskByID(1), nullptr);
  EXPECT_FALSE(scheduler.DeleteTaskByID(1));
  EXPECT_NE(scheduler.GetTask(0), nullptr);
  ASSERT_TRUE(scheduler.Ini());
  EXPECT_FALSE(scheduler.Ini());
  EXPECT_NE(scheduler.GetTaskByID(1), nullptr);

  XSCHEDULERTASK* atonce = MakeTask(&scheduler, 2, 3, 2000);
  atonce->SetIsStartImmediatelly(true);
  ASSERT_TRUE(scheduler.AddTask(atonce));
  // An inactive task takes its turn without running.
  ASSERT_TRUE(scheduler.AddTask(MakeTask(&scheduler, 3, -1, 0, false)));
  EXPECT_FALSE(scheduler.AddTask(nullptr));

  ASSERT_TRUE(SettleCycles(3));
  for (int second = 1; second <= 10; second++) Advance(1, 3);

  std::vector<uint32_t> ids = log.Ids();
  std::vector<uint64_t> seconds = log.Seconds();
  ASSERT_EQ(ids.size(), 6u);
  std::vector<uint64_t> first, second;
  for (size_t c = 0; c < ids.size(); c++) (ids[c] == 1 ? first : second).push_back(seconds[c]);
  EXPECT_EQ(first, (std::vector<uint64_t>{2, 4, 6}));
  EXPECT_EQ(second, (std::vector<uint64_t>{0, 2, 4}));
  EXPECT_EQ(scheduler.GetTaskByID(3)->GetNRuns(), 0);

  EXPECT_TRUE(scheduler.End());
  EXPECT_FALSE(scheduler.IsRunning());
  EXPECT_EQ(scheduler.GetTask(0), nullptr);
  EXPECT_TRUE(log.UnSubscribeEvent(0xF000, &scheduler));
}

TEST_F(XSchedulerThreadTest, HandlersMayChangeTheTasks)
{
  XSCHEDULER scheduler;
  TASKLOG log;
  log.scheduler = &scheduler;
  log.origin = origin;
  ASSERT_TRUE(log.SubscribeEvent(0xF000, &scheduler));
  ASSERT_TRUE(scheduler.Ini());

  // Task 1 runs once, then deletes itself and adds task 2 from its handler.
  std::atomic<bool> changed{false};
  log.onrun = [&](XSCHEDULERXEVENT* tick) {
    if (tick->GetTask()->GetID() != 1) return;
    EXPECT_TRUE(scheduler.DeleteTaskByID(1));
    EXPECT_TRUE(scheduler.AddTask(MakeTask(&scheduler, 2, 1, 0)));
    changed = true;
  };
  ASSERT_TRUE(scheduler.AddTask(MakeTask(&scheduler, 1, -1, 0)));
  ASSERT_TRUE(WaitFor([&] { return changed.load(); }));
  ASSERT_TRUE(WaitFor([&] { return log.Ids().size() >= 2; }));
  ASSERT_TRUE(SettleCycles(1));
  EXPECT_EQ(log.Ids(), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(scheduler.GetTaskByID(1), nullptr);
  ASSERT_NE(scheduler.GetTaskByID(2), nullptr);

  EXPECT_TRUE(scheduler.DeleteTask(0));
  EXPECT_FALSE(scheduler.DeleteTask(0));
  EXPECT_FALSE(scheduler.DeleteAllTasks());
  ASSERT_TRUE(scheduler.AddTask(MakeTask(&scheduler, 5, 0, 0)));
  EXPECT_TRUE(scheduler.DeleteAllTasks());
  EXPECT_TRUE(log.UnSubscribeEvent(0xF000, &scheduler));
  // The destructor ends the thread.
}

TEST_F(XSchedulerThreadTest, TaskIsHeldOnce)
{
  XSCHEDULER scheduler;
  XSCHEDULERTASK* task = MakeTask(&scheduler, 4, -1, 1000, false);
  ASSERT_TRUE(scheduler.AddTask(task));
  // Held twice it would be deleted twice.
  EXPECT_FALSE(scheduler.AddTask(task));
  ASSERT_TRUE(scheduler.Ini());
  EXPECT_FALSE(scheduler.AddTask(task));
  EXPECT_EQ(scheduler.GetTask(1), nullptr);
  EXPECT_TRUE(scheduler.End());
}

TEST_F(XSchedulerThreadTest, TaskSwitchedOnWhileRunning)
{
  XSCHEDULER scheduler;
  TASKLOG log;
  log.scheduler = &scheduler;
  log.origin = origin;
  ASSERT_TRUE(log.SubscribeEvent(0xF000, &scheduler));
  XSCHEDULERTASK* task = MakeTask(&scheduler, 7, 1, 0, false);
  ASSERT_TRUE(scheduler.AddTask(task));
  ASSERT_TRUE(scheduler.Ini());
  ASSERT_TRUE(SettleCycles(1));
  EXPECT_TRUE(log.Ids().empty());
  task->SetIsActive(true);
  ASSERT_TRUE(WaitFor([&] { return !log.Ids().empty(); }));
  ASSERT_TRUE(SettleCycles(1));
  EXPECT_EQ(log.Ids(), (std::vector<uint32_t>{7}));
  EXPECT_TRUE(scheduler.End());
}

TEST_F(XSchedulerThreadTest, StartNeedsTheFactory)
{
  xfactory = nullptr;
  XSCHEDULER scheduler;
  EXPECT_FALSE(scheduler.Ini());
  EXPECT_EQ(scheduler.GetTaskByID(0), nullptr);
  xfactory = &factory;
}

TEST_F(XSchedulerThreadTest, EventTypeIsRegisteredForTheLifetime)
{
  COUNTER counter;
  {
    XSCHEDULER scheduler;
    EXPECT_FALSE(scheduler.RegisterEvent(0xF000));  // already registered
    EXPECT_TRUE(counter.SubscribeEvent(0xF000, &scheduler));
  }
  // Deregistering dropped the subscription.
  XSCHEDULER other;
  XSCHEDULERXEVENT event(&other, nullptr, nullptr);
  EXPECT_FALSE(other.PostEvent(&event));
}

}  // namespace
