/*
 * Tests the platform thread, mutex, timer and random classes through XWINDOWSFACTORY, which the
 * fixture installs as the process factory xfactory for each test and removes afterwards. A thread
 * gets a function and parameter from Create_Thread. Ini starts its worker running or paused, and
 * Run switches between the two. While running, the worker calls the function again and again,
 * which the atomic counters observe. End, RequestEnd and Delete_Thread stop it in different ways,
 * and the tests pin the status each one leaves. Waits go through WaitFor polling instead of fixed
 * sleeps where possible.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Windows/XWindowsFactory.h"
#include "base/XMutex.h"
#include "base/XRand.h"
#include "base/XThread.h"
#include "base/XTimer.h"
#include "host/HostTime.h"

// Installs a platform factory as the process factory for one test.
class XWindowsThreads : public ::testing::Test
{
 protected:
  void SetUp() override { xfactory = &factory; }
  void TearDown() override { xfactory = nullptr; }

  // Polls a condition every millisecond for at most five seconds.
  template <typename F>
  static bool WaitFor(F condition)
  {
    // 5000 rounds of one millisecond give at least five seconds; the condition is checked once
    // more after the last sleep.
    for (int i = 0; i < 5000; i++)
    {
      if (condition())
        return true;
      host::SleepMilliSeconds(1);
    }
    return condition();
  }

  XWINDOWSFACTORY factory;
};

// Each call the worker makes adds one, so the counter shows how many turns have run.
static void Count(void* param)
{
  ((std::atomic<int>*)param)->fetch_add(1);
}

TEST_F(XWindowsThreads, PausedThreadRunsOnlyAfterRun)
{
  std::atomic<int> calls{0};
  XTHREAD* t = factory.Create_Thread(3, u"TEST::Paused", Count, &calls);
  ASSERT_NE(t, nullptr);
  // Ini(false) starts the worker paused: IsStarted turns true but the function is not called,
  // which the 50 ms without calls checks.
  ASSERT_TRUE(t->Ini(false));
  EXPECT_EQ(t->GetStatus(), XTHREADSTATUS_STOP);
  ASSERT_TRUE(WaitFor([&] { return t->IsStarted(); }));
  host::SleepMilliSeconds(50);
  EXPECT_EQ(calls.load(), 0);

  EXPECT_TRUE(t->Run(true));
  EXPECT_FALSE(t->Ini(true));  // already running: nothing new is made
  // At least three calls show the worker calls the function repeatedly, not once.
  EXPECT_TRUE(WaitFor([&] { return calls.load() >= 3; }));

  EXPECT_TRUE(t->Run(false));
  // Run(false) does not cut short a call already under way, so the count is taken only after it
  // has had time to finish.
  host::SleepMilliSeconds(30);  // let a turn in progress finish
  int paused = calls.load();
  host::SleepMilliSeconds(50);
  EXPECT_EQ(calls.load(), paused);

  EXPECT_TRUE(t->End());
  EXPECT_EQ(t->GetStatus(), XTHREADSTATUS_END);
  // A second End fails and the status stays END.
  EXPECT_FALSE(t->End());
  EXPECT_TRUE(factory.Delete_Thread(3, t));
  EXPECT_FALSE(factory.Delete_Thread(3, nullptr));
}

TEST_F(XWindowsThreads, EndOfAThreadNeverStarted)
{
  std::atomic<int> calls{0};
  XTHREAD* t = factory.Create_Thread(3, u"TEST::Never", Count, &calls);
  ASSERT_NE(t, nullptr);
  // End works on a thread whose worker was never started.
  EXPECT_TRUE(t->End());
  EXPECT_EQ(t->GetStatus(), XTHREADSTATUS_END);
  EXPECT_FALSE(t->End());
  factory.Delete_Thread(3, t);

  // A thread whose worker has no function leaves at once, never started.
  XTHREAD* empty = factory.Create_Thread(3, u"TEST::Empty", nullptr, nullptr);
  // Ini(true) still succeeds when there is no function.
  ASSERT_TRUE(empty->Ini(true));
  EXPECT_TRUE(empty->End());
  EXPECT_EQ(empty->GetStatus(), XTHREADSTATUS_END);
  factory.Delete_Thread(3, empty);
  EXPECT_EQ(calls.load(), 0);
}

TEST_F(XWindowsThreads, DeletingARunningThreadEndsItFirst)
{
  std::atomic<int> calls{0};
  XTHREAD* t = factory.Create_Thread(24, u"TEST::Delete", Count, &calls);
  // Stack size and priority are set before Ini, while no worker exists yet.
  t->SetStackSize(128 * 1024);
  t->SetPriority(XTHREADPRIORITY_LOW);
  ASSERT_TRUE(t->Ini(true));
  ASSERT_TRUE(WaitFor([&] { return calls.load() > 0; }));
  factory.Delete_Thread(24, t);
  // The count is read after Delete_Thread returned; any later rise would show the worker still
  // running.
  int after = calls.load();
  host::SleepMilliSeconds(30);
  EXPECT_EQ(calls.load(), after);
}

TEST_F(XWindowsThreads, RequestEndLetsTheWorkerLeaveOnItsOwn)
{
  std::atomic<int> calls{0};
  XTHREAD* t = factory.Create_Thread(23, u"TEST::Request", Count, &calls);
  ASSERT_TRUE(t->Ini(true));
  ASSERT_TRUE(WaitFor([&] { return calls.load() > 0; }));
  EXPECT_TRUE(t->RequestEnd());
  // RequestEnd only asks; the worker itself later sets END, hence the wait.
  EXPECT_TRUE(WaitFor([&] { return t->GetStatus() == XTHREADSTATUS_END; }));
  EXPECT_FALSE(t->RequestEnd());
  EXPECT_FALSE(t->End());  // already ended; the worker is still collected
  factory.Delete_Thread(23, t);
}

TEST_F(XWindowsThreads, WaitOfZeroSleepsOneMillisecond)
{
  XTHREAD* t = factory.Create_Thread(3, u"TEST::Wait", nullptr, nullptr);
  uint64_t before = host::MonotonicMicroSeconds();
  EXPECT_TRUE(t->Wait(0));
  // Even Wait(0) sleeps at least 1000 microseconds.
  EXPECT_GE(host::MonotonicMicroSeconds() - before, 1000u);
  factory.Delete_Thread(3, t);
}

struct SELFDELETE
{
  XWINDOWSFACTORY* factory;
  // Filled in after Create_Thread returns but before Ini, so the worker reads a valid pointer on
  // its first call.
  XTHREAD* thread = nullptr;
  std::atomic<int> calls{0};
  std::atomic<bool> deleted{false};
};

static void DeleteOwnThread(void* param)
{
  SELFDELETE* s = (SELFDELETE*)param;
  s->calls++;
  // Only the first call deletes; a second call would mean the worker went on after its own
  // deletion.
  if (s->calls == 1)
  {
    s->factory->Delete_Thread(3, s->thread);
    s->deleted = true;
  }
}

// Deleting a thread from its own function cannot wait for itself; the worker
// still leaves after that turn instead of calling on for ever.
TEST_F(XWindowsThreads, ThreadDeletedFromItsOwnFunctionStops)
{
  SELFDELETE s;
  s.factory = &factory;
  s.thread = factory.Create_Thread(3, u"TEST::Self", DeleteOwnThread, &s);
  ASSERT_TRUE(s.thread->Ini(true));
  ASSERT_TRUE(WaitFor([&] { return s.deleted.load(); }));
  // 60 ms gives any further turn time to happen before the count is checked to be 1.
  host::SleepMilliSeconds(60);
  EXPECT_EQ(s.calls.load(), 1);
}

struct HUNG
{
  std::atomic<bool> entered{false};
  std::atomic<bool> release{false};
  std::atomic<bool> left{false};
};

static void Hang(void* param)
{
  HUNG* h = (HUNG*)param;
  h->entered = true;
  // Loops until release is set, so the function does not return while End waits on it.
  while (!h->release)
    host::SleepMilliSeconds(5);
  h->left = true;
}

// Costs ten seconds: End gives up on a function that does not return.
TEST_F(XWindowsThreads, EndGivesUpOnAHungFunctionSafely)
{
  HUNG hung;
  XTHREAD* t = factory.Create_Thread(3, u"TEST::Hung", Hang, &hung);
  ASSERT_TRUE(t->Ini(true));
  ASSERT_TRUE(WaitFor([&] { return hung.entered.load(); }));

  uint64_t before = host::MonotonicMicroSeconds();
  EXPECT_FALSE(t->End());
  uint64_t waited = host::MonotonicMicroSeconds() - before;
  // End gave up only after at least nine seconds; the worker is still inside the function and the
  // status is EXIT.
  EXPECT_GE(waited, 9000000u);
  EXPECT_TRUE(t->IsInFunction());
  EXPECT_EQ(t->GetStatus(), XTHREADSTATUS_EXIT);

  // The object goes while its worker is still inside the function; the
  // worker then finishes on its own share of the state.
  factory.Delete_Thread(3, t);
  // Released only after deletion, so the worker leaves the function once the object is gone.
  hung.release = true;
  EXPECT_TRUE(WaitFor([&] { return hung.left.load(); }));
  host::SleepMilliSeconds(40);  // the worker's last sleep and exit
}

TEST_F(XWindowsThreads, MutexIsReentrantAcrossThreads)
{
  XMUTEX* m = factory.Create_Mutex();
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->IsLock());
  ASSERT_TRUE(m->Lock());
  // A second Lock from the same thread succeeds instead of blocking; one UnLock per Lock is
  // needed.
  ASSERT_TRUE(m->Lock());
  EXPECT_TRUE(m->IsLock());

  std::atomic<bool> got{false};
  std::thread other([&] {
    m->Lock();
    got = true;
    m->UnLock();
  });
  // One UnLock of the two leaves the mutex held, so the other thread stays blocked through the 50
  // ms.
  ASSERT_TRUE(m->UnLock());
  host::SleepMilliSeconds(50);
  EXPECT_FALSE(got.load());  // still held once
  ASSERT_TRUE(m->UnLock());
  other.join();
  EXPECT_TRUE(got.load());
  EXPECT_TRUE(factory.Delete_Mutex(m));
}

struct SHARED
{
  XMUTEX* mutex;
  // counter changes only under the mutex; turns is atomic because the test reads it without the
  // lock.
  int counter = 0;
  std::atomic<int> turns{0};
};

static void AddUnderLock(void* param)
{
  SHARED* s = (SHARED*)param;
  for (int i = 0; i < 100; i++)
  {
    s->mutex->Lock();
    s->counter++;
    s->mutex->UnLock();
  }
  s->turns++;
}

TEST_F(XWindowsThreads, WorkersShareDataUnderAMutex)
{
  SHARED shared;
  shared.mutex = factory.Create_Mutex();
  XTHREAD* a = factory.Create_Thread(3, u"TEST::A", AddUnderLock, &shared);
  XTHREAD* b = factory.Create_Thread(3, u"TEST::B", AddUnderLock, &shared);
  ASSERT_TRUE(a->Ini(true));
  ASSERT_TRUE(b->Ini(true));
  // Six finished turns between the two workers give both a chance to contend for the mutex.
  ASSERT_TRUE(WaitFor([&] { return shared.turns.load() >= 6; }));
  EXPECT_TRUE(a->End());
  EXPECT_TRUE(b->End());
  shared.mutex->Lock();
  // Each finished turn added exactly 100 under the lock, so with no lost increment the counter is
  // turns times 100.
  EXPECT_EQ(shared.counter, shared.turns.load() * 100);
  shared.mutex->UnLock();
  factory.Delete_Thread(3, a);
  factory.Delete_Thread(3, b);
  factory.Delete_Mutex(shared.mutex);
}

TEST_F(XWindowsThreads, TimerSleepAndRandom)
{
  XTIMER* timer = factory.CreateTimer();
  ASSERT_NE(timer, nullptr);
  uint64_t start = timer->GetMeasureMicroSeconds();
  host::SleepMilliSeconds(3);
  EXPECT_GE(timer->GetMeasureMicroSeconds() - start, 3000u);
  // AddSeconds moves the measure forward by two seconds, so it reads at least 2000 ms whatever
  // time passed.
  timer->AddSeconds(2);
  EXPECT_GE(timer->GetMeasureMilliSeconds(), 2000u);
  EXPECT_TRUE(factory.DeleteTimer(timer));
  EXPECT_FALSE(factory.DeleteTimer(nullptr));

  XRAND* r = factory.CreateRand();
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->Ini());
  for (int i = 0; i < 200; i++)
  {
    // Between includes both ends, so Between(5, 5) can only give 5 and Between(-3, 3) ranges over
    // seven values.
    EXPECT_EQ(r->Between(5, 5), 5);
    EXPECT_EQ(r->Max(0), 0);
    int v = r->Between(-3, 3);
    EXPECT_TRUE(v >= -3 && v <= 3);
    // MaxElements(10) gives an index from 0 to 9.
    v = r->MaxElements(10);
    EXPECT_TRUE(v >= 0 && v < 10);
  }
  EXPECT_TRUE(factory.DeleteRand(r));
}
