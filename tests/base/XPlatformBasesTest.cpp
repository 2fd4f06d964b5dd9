/*
 * Exercises the base platform classes with no platform behind them. XFACTORY's create and delete
 * members and the default XMUTEX, XSYSTEM and XTHREAD are shown to fail or return nothing. Small
 * subclasses override only a clock, a random draw or a hardware query, so the shared logic of
 * XTIMER, XRAND and XSYSTEM can be checked with exact numbers.
 */
#include <gtest/gtest.h>

#include "XConsole.h"
#include "XDateTime.h"
#include "XFactory.h"
#include "XMutex.h"
#include "XRand.h"
#include "XSleep.h"
#include "XString.h"
#include "XStringText.h"
#include "XSystem.h"
#include "XThread.h"
#include "XTimer.h"

TEST(XFactoryBase, CreatesNothingAndDeletesNothing)
{
  // The base factory builds nothing: every Create returns null, and every Delete reports false,
  // even for objects passed in from elsewhere.
  XFACTORY factory;
  EXPECT_EQ(factory.CreateTimer(), nullptr);
  EXPECT_EQ(factory.CreateDateTime(), nullptr);
  EXPECT_EQ(factory.CreateRand(), nullptr);
  EXPECT_EQ(factory.Create_File(), nullptr);
  EXPECT_EQ(factory.Create_Dir(), nullptr);
  EXPECT_EQ(factory.CreateSystem(), nullptr);
  EXPECT_EQ(factory.CreateConsole(), nullptr);
  EXPECT_EQ(factory.Create_Mutex(), nullptr);
  EXPECT_EQ(factory.Create_Thread(1, u"T::T", nullptr, nullptr), nullptr);

  XTIMER timer;
  XDATETIME datetime;
  XMUTEX mutex;
  XSYSTEM system;
  XCONSOLE console;
  EXPECT_FALSE(factory.DeleteTimer(&timer));
  EXPECT_FALSE(factory.DeleteTimer(nullptr));
  EXPECT_FALSE(factory.DeleteDateTime(&datetime));
  EXPECT_FALSE(factory.DeleteRand(nullptr));
  EXPECT_FALSE(factory.Delete_File(nullptr));
  EXPECT_FALSE(factory.Delete_Dir(nullptr));
  EXPECT_FALSE(factory.DeleteSystem(&system));
  EXPECT_FALSE(factory.DeleteConsole(&console));
  EXPECT_FALSE(factory.Delete_Mutex(&mutex));
  EXPECT_FALSE(factory.Delete_Thread(1, nullptr));

  factory.SetHardwareUseLittleEndian(false);
  EXPECT_FALSE(factory.HardwareUseLittleEndian());
  EXPECT_FALSE(mutex.Lock());
  EXPECT_FALSE(mutex.UnLock());
}

// A stopwatch on a hand-driven clock.
class FAKETIMER : public XTIMER
{
 public:
  // Reset runs after now is initialised, so measures start from tick 5000000 rather than zero.
  FAKETIMER() { Reset(); }
  uint64_t GetMicroSecondsTickCounter() override { return now; }
  uint64_t now = 5000000;
};

TEST(XTimerBase, MeasuresFromResetWithOffsets)
{
  FAKETIMER t;
  EXPECT_EQ(t.GetMeasureMicroSeconds(), 0u);
  // AddSeconds adds to the measure without moving the clock; with 1500 more ticks the measure is
  // 2000000 + 1500 = 2001500 microseconds, 2001 milliseconds and 2 seconds.
  t.AddSeconds(2);
  EXPECT_GE(t.GetMeasureMilliSeconds(), 2000u);
  t.now += 1500;
  EXPECT_EQ(t.GetMeasureMicroSeconds(), 2001500u);
  EXPECT_EQ(t.GetMeasureMilliSeconds(), 2001u);
  EXPECT_EQ(t.GetMeasureSeconds(), 2u);
  // 3 * 3600000 + 61000 = 10861000 ms, which is 3 whole hours and 181 whole minutes.
  t.SetMilliSeconds(3 * 3600 * 1000 + 61000);
  EXPECT_EQ(t.GetMeasureHours(), 3u);
  EXPECT_EQ(t.GetMeasureMinutes(), 181u);
  // Milliseconds wrap as a 32-bit count.
  t.SetMilliSeconds(0x100000000ull + 7);
  EXPECT_EQ(t.GetMeasureMilliSeconds(), 7u);
}

TEST(XTimerBase, MeasureStrings)
{
  struct CASE
  {
    uint64_t seconds;
    bool longform;
    const char16_t* text;
    bool result;
  };
  // The expected texts treat 2629743 seconds as one month. A zero measure in long form returns
  // false but still writes its text.
  const uint64_t TWODAYS = 2 * 86400 + 2 * 3600 + 3 * 60 + 4;
  const CASE cases[] = {
      {0, true, u"0 segundos", false},
      {0, false, u"00:00:00", true},
      {5, false, u"00:00:05", true},
      {TWODAYS, false, u"2 dias, 02:03:04", true},
      {TWODAYS, true, u"2 dias, 2 horas, 3 minutos, 4 segundos", true},
      {86400 + 3600 + 60 + 1, true, u"un dia, una hora, un minuto, un segundo", true},
      {2629743 + 3600, true, u"un mes, una hora", true},
      {2629743 + 2 * 86400, false, u"un mes, 2 dias, 00:00:00", true},
  };
  for (const CASE& c : cases)
  {
    FAKETIMER t;
    t.AddSeconds(c.seconds);
    XSTRING out;
    EXPECT_EQ(t.GetMeasureString(out, c.longform), c.result) << c.seconds;
    EXPECT_EQ(Text(out), c.text);
  }
}

TEST(XTimerBase, MeasureToDate)
{
  FAKETIMER t;
  EXPECT_FALSE(t.GetMeasureToDate(nullptr));
  t.AddSeconds(86400 + 61);
  XDATETIME d;
  ASSERT_TRUE(t.GetMeasureToDate(&d));
  // One day and 61 seconds is placed as a date counted from January 1 of year -4712, giving
  // January 2 at 00:01:01.
  EXPECT_EQ(d.GetYear(), -4712);
  EXPECT_EQ(d.GetMonth(), 1);
  EXPECT_EQ(d.GetDay(), 2);
  EXPECT_EQ(d.GetMinutes(), 1);
  EXPECT_EQ(d.GetSeconds(), 1);
}

class FIXEDRAND : public XRAND
{
 public:
  bool Ini() override { return true; }
  int value = 0;

 protected:
  int Draw() override { return value; }
};

TEST(XRandBase, FormulasAndRanges)
{
  FIXEDRAND r;
  // For any draw, a one-value range gives that value and the zero-sized ranges give 0.
  for (int v : {0, 1, 7, 32767, 2147483647})
  {
    r.value = v;
    EXPECT_EQ(r.Between(5, 5), 5);
    EXPECT_EQ(r.Max(0), 0);
    EXPECT_EQ(r.MaxElements(1), 0);
  }
  r.value = 17;
  // With a draw of 17 the expected values match 17 % 5 = 2 for MaxElements, 17 % 6 = 5 for Max,
  // and -3 + 17 % 7 = 0 for Between.
  EXPECT_EQ(r.MaxElements(5), 2);
  EXPECT_EQ(r.Max(5), 5);
  EXPECT_EQ(r.Between(-3, 3), -3 + 17 % 7);
  r.value = 2147483647;
  EXPECT_EQ(r.Max(2147483647), 2147483647);
  EXPECT_EQ(r.Between(-2147483647 - 1, 2147483647), -1);
  // Arguments outside the ranges give a value, not a fault.
  EXPECT_EQ(r.MaxElements(0), 0);
  EXPECT_EQ(r.Max(-4), 0);
  EXPECT_EQ(r.Between(9, 2), 9);
}

class KINDSYSTEM : public XSYSTEM
{
 public:
  int GetTypeHardware(int* revision) override { return kind; }
  int GetSO() override { return 259; }
  bool GetMemoryInfo(uint32_t& total, uint32_t& free) override
  {
    total = 4000000000u;
    free = 3000000000u;
    return true;
  }
  int kind = 0;
};

TEST(XSystemBase, ByteOrderSystemMaskAndMemory)
{
  KINDSYSTEM s;
  for (int kind = 0; kind < 9; kind++)
  {
    s.kind = kind;
    // Kinds 1, 2, 4, 5 and 7 are expected to be little-endian, and every other kind from 0 to 8
    // big-endian.
    bool little = kind == 1 || kind == 2 || kind == 4 || kind == 5 || kind == 7;
    EXPECT_EQ(s.HardwareUseLittleEndian(), little) << kind;
  }
  // GetSO returns 259, which is 0x103: bit 0x0100 is set and bit 0x10000 is not.
  EXPECT_TRUE(s.IsSO(0x0100));
  EXPECT_FALSE(s.IsSO(0x10000));
  // 3000000000 free of 4000000000 is 75 percent. The base GetMemoryInfo zeroes its outputs and
  // fails, so its percent is 0.
  EXPECT_EQ(s.GetFreeMemoryPercent(), 75);

  XSYSTEM base;
  uint32_t total = 9, free = 9;
  EXPECT_FALSE(base.GetMemoryInfo(total, free));
  EXPECT_EQ(total, 0u);
  EXPECT_EQ(base.GetFreeMemoryPercent(), 0);
  EXPECT_EQ(base.GetLanguage(), 65);
  EXPECT_FALSE(base.ShutDown(1));
  XSTRING command(u"true");
  EXPECT_FALSE(base.MakeCommand(command));
}

TEST(XThreadBase, RunStateTransitions)
{
  XTHREAD t(3, u"TEST::Run", nullptr, nullptr);
  EXPECT_EQ(t.GetStatus(), XTHREADSTATUS_NONE);
  EXPECT_EQ(Text(*t.GetName()), u"TEST::Run");
  EXPECT_EQ(t.GetGroupID(), 3);
  // Run(false) fails before any start and Run(true) fails while the thread is running; stopping a
  // running thread leaves it in STOP.
  EXPECT_FALSE(t.Run(false));
  EXPECT_TRUE(t.Run(true));
  EXPECT_TRUE(t.IsRunning());
  EXPECT_FALSE(t.Run(true));
  EXPECT_TRUE(t.Run(false));
  EXPECT_EQ(t.GetStatus(), XTHREADSTATUS_STOP);
  // Never started: waiting to end marks it ended at once.
  EXPECT_TRUE(t.WaitToEnd(10));
  EXPECT_EQ(t.GetStatus(), XTHREADSTATUS_END);
  // Once the base thread is marked ended, Ini and End still fail.
  EXPECT_FALSE(t.Ini(true));
  EXPECT_FALSE(t.End());
}
