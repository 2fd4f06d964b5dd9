/*
 * Tests the platform system, console, date-time and factory classes against the real host.
 * Environment variables and standard input and output are changed for one scope at a time through
 * SCOPEDENV and SCOPEDSTDIO, whose destructors put each one back. The system tests pin hardware
 * and system answers, locale-to-language codes, shell commands and program launching. The console
 * runs once over /dev/null and once over a pseudo-terminal, and TZ is pinned so that file times
 * and zone offsets give fixed numbers. Refused actions are checked through the lines a
 * TRACERECORDER captured.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utime.h>
#include <vector>

#include "Platforms/TempFolder.h"
#include "Platforms/UTF8Text.h"
#include "Windows/XWindowsConsole.h"
#include "Windows/XWindowsDateTime.h"
#include "Windows/XWindowsDir.h"
#include "Windows/XWindowsFactory.h"
#include "Windows/XWindowsFile.h"
#include "Windows/XWindowsMutex.h"
#include "Windows/XWindowsRand.h"
#include "Windows/XWindowsThread.h"
#include "Windows/XWindowsTimer.h"
#include "Windows/XWindowsSystem.h"
#include "TraceRecorder.h"
#include "host/HostFile.h"
#include "host/HostText.h"
#include "host/HostTime.h"

// Sets an environment variable for one scope.
class SCOPEDENV
{
 public:
  // Keeps the name pointer rather than a copy, so the string passed must outlive the object; every
  // use here passes a literal.
  SCOPEDENV(const char* n, const char* value) : name(n)
  {
    const char* old = getenv(n);
    had = old != nullptr;
    // The old value is copied into saved because the pointer getenv returned may not stay valid
    // after the setenv or unsetenv below.
    if (had)
      saved = old;
    if (value)
      setenv(n, value, 1);
    else
      unsetenv(n);
    // tzset makes the C library reread TZ at once, so a change of zone shows in the next
    // local-time call.
    tzset();
  }
  ~SCOPEDENV()
  {
    if (had)
      setenv(name, saved.c_str(), 1);
    else
      unsetenv(name);
    // tzset again after restoring, so later tests see the original zone.
    tzset();
  }

 private:
  const char* name;
  bool had;
  std::string saved;
};

TEST(XWindowsSystem, KindsLanguagesAndMemory)
{
  XWINDOWSSYSTEM s;
  int revision = 0;
  // The test pins what GetTypeHardware, GetSO and IsSO return; revision starts at 0 to show the
  // call sets it.
  EXPECT_EQ(s.GetTypeHardware(&revision), 1);
  EXPECT_EQ(revision, -1);
  EXPECT_TRUE(s.HardwareUseLittleEndian());
  EXPECT_EQ(s.GetSO(), 259);
  EXPECT_TRUE(s.IsSO(0x0003));

  struct CASE
  {
    const char* locale;
    int code;
  };
  const CASE cases[] = {{"pt_PT.UTF-8", 47}, {"pl_PL.UTF-8", 65}, {"es_ES", 53}, {"eu_ES", 5}, {"gl_ES", 22},
                        {"en_GB", 16},       {"nb_NO", 44},       {"de_AT", 24}, {"C", 65},     {"tr_TR", 59}};
  // LC_ALL and LC_MESSAGES take precedence over LANG in POSIX locale lookup, so both are removed
  // for the whole loop and only LANG varies.
  SCOPEDENV all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr);
  for (const CASE& c : cases)
  {
    // Set inside the loop body, so LANG is put back before each next case; "C" is expected to give
    // the same code as pl_PL.UTF-8.
    SCOPEDENV lang("LANG", c.locale);
    EXPECT_EQ(s.GetLanguage(), c.code) << c.locale;
  }

  uint32_t total = 0, free = 0;
  ASSERT_TRUE(s.GetMemoryInfo(total, free));
  EXPECT_GT(total, 0u);
  EXPECT_LE(free, total);
  int percent = s.GetFreeMemoryPercent();
  EXPECT_TRUE(percent >= 0 && percent <= 100);
}

TEST(XWindowsSystem, CommandsAndPrograms)
{
  TempFolder dir;
  XWINDOWSSYSTEM s;
  int code = -1;
  // The shell's exit status comes back through code: "exit 3" gives 3.
  EXPECT_TRUE(s.MakeCommand(u"exit 3", &code));
  EXPECT_EQ(code, 3);
  // The output path is quoted so the shell keeps it as one word even if the temporary folder holds
  // blanks.
  XSTRING command(U("echo hi > '" + (dir / "out.txt") + "'").c_str());
  EXPECT_TRUE(s.MakeCommand(command));
  EXPECT_EQ(TempFolder::ReadText(dir / "out.txt"), "hi\n");
  EXPECT_FALSE(s.MakeCommand(nullptr));

  EXPECT_FALSE(s.ExecuteApplication(U(dir / "missing-program").c_str(), u""));

  // Parameters reach the program as they are: no shell splits ";" or runs
  // what follows it.
  std::string odd = dir / "one;touch";
  std::string params = odd + " " + (dir / "two");
  ASSERT_TRUE(s.ExecuteApplication(u"/usr/bin/touch", U(params).c_str()));
  // The program is not waited for, so the test polls up to 500 times 10 ms, about five seconds,
  // for both files.
  for (int i = 0; i < 500 && !(host::PathExists(odd.c_str()) && host::PathExists((dir / "two").c_str())); i++)
    host::SleepMilliSeconds(10);
  EXPECT_TRUE(host::PathExists(odd.c_str()));
  EXPECT_TRUE(host::PathExists((dir / "two").c_str()));
  // Through a shell, "touch dir/one;touch dir/two" would have made a file named one; its absence
  // shows the text became two arguments split only at the blank.
  EXPECT_FALSE(host::PathExists((dir / "one").c_str()));
}

TEST(XWindowsSystem, ShutDownAndClockSettingAreRefusedAndTraced)
{
  TRACERECORDER trace;
  XWINDOWSSYSTEM s;
  // Each of the four kinds is refused and leaves one trace line, four in all.
  for (int kind : {0, 1, 2, 3})
    EXPECT_FALSE(s.ShutDown(kind));
  EXPECT_EQ(trace.lines.size(), 4u);
  XWINDOWSDATETIME d;
  // Writing the clock is refused too and adds a fifth line, whose level the test pins.
  EXPECT_FALSE(d.Write());
  ASSERT_EQ(trace.lines.size(), 5u);
  EXPECT_EQ(trace.levels[4], 0x84);
}

// Puts a descriptor in place of standard input and output for one scope,
// with nothing printed by the test in between.
class SCOPEDSTDIO
{
 public:
  explicit SCOPEDSTDIO(int fd)
  {
    // Buffered stdout is flushed first so it reaches the real output rather than the replacement.
    fflush(stdout);
    // The original descriptors are duplicated so the destructor can put them back after dup2
    // replaces 0 and 1.
    savedin = dup(0);
    savedout = dup(1);
    dup2(fd, 0);
    dup2(fd, 1);
  }
  ~SCOPEDSTDIO()
  {
    dup2(savedin, 0);
    dup2(savedout, 1);
    close(savedin);
    close(savedout);
  }

 private:
  int savedin, savedout;
};

TEST(XWindowsConsole, WithoutATerminalEverythingFails)
{
  int null = open("/dev/null", O_RDWR);
  ASSERT_GE(null, 0);
  XWINDOWSCONSOLE c;
  // Both start at 5 so the test can see that a failed GetSize sets them to 0.
  int width = 5, height = 5;
  // Results are gathered and checked only after the swap ends, because a failure message printed
  // inside the scope would go to /dev/null.
  bool results[11];
  {
    SCOPEDSTDIO swap(null);
    results[0] = c.GetSize(width, height);
    results[1] = c.SetSize(80, 25);
    results[2] = c.Maximize();
    results[3] = c.Minimize();
    results[4] = c.Hide();
    results[5] = c.IsShow();
    results[6] = c.Show();
    results[7] = c.Print(u"text");
    results[8] = c.Clear();
    results[9] = c.KBHit();
    results[10] = c.GetChar() != 0;
  }
  close(null);
  for (bool r : results)
    EXPECT_FALSE(r);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
}

TEST(XWindowsConsole, OnATerminal)
{
  int master, slave;
  // openpty gives the slave this size, which GetSize must report: 120 columns by 40 rows.
  winsize ws = {};
  ws.ws_col = 120;
  ws.ws_row = 40;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
  XWINDOWSCONSOLE c;
  int width = 0, height = 0;
  // Only waitingafter needs a start value, since the poll loop reads it before assigning it.
  bool sized, shown, printed, empty, cleared, waitingbefore, waitingafter = false;
  int key = 0, nokey = -1;
  {
    SCOPEDSTDIO swap(slave);
    sized = c.GetSize(width, height);
    shown = c.IsShow();
    // The "%d" is printed as it stands, so Print does not treat its text as a format.
    printed = c.Print(u"50%d ñ");
    empty = c.Print(u"");
    cleared = c.Clear();
    waitingbefore = c.KBHit();
    // A byte written on the master arrives as input on the slave, now standard input; KBHit is
    // then polled up to 200 times 5 ms.
    if (write(master, "q", 1) == 1)
      for (int i = 0; i < 200 && !waitingafter; i++)
      {
        waitingafter = c.KBHit();
        if (!waitingafter)
          host::SleepMilliSeconds(5);
      }
    key = c.GetChar();
    nokey = c.GetChar();
  }
  char out[64] = {};
  // The short sleep lets what was written to the slave reach the master before the read.
  host::SleepMilliSeconds(20);
  ssize_t n = read(master, out, sizeof(out) - 1);
  close(master);
  close(slave);

  EXPECT_TRUE(sized);
  EXPECT_EQ(width, 120);
  EXPECT_EQ(height, 40);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(printed);
  EXPECT_FALSE(empty);
  EXPECT_TRUE(cleared);
  EXPECT_FALSE(waitingbefore);
  EXPECT_TRUE(waitingafter);
  EXPECT_EQ(key, 'q');
  EXPECT_EQ(nokey, 0);
  ASSERT_GT(n, 0);
  // Eight bytes: the five ASCII characters "50%d ", two bytes for ñ, then an escape byte from what
  // followed; the empty Print added nothing.
  EXPECT_EQ(std::string(out, 8), "50%d \xC3\xB1\x1b");  // as given, in UTF-8
}

TEST(XWindowsDateTime, ClockFilesAndZones)
{
  TempFolder dir;
  // UTC0 makes local time equal UTC, so the file time below reads back with the hours it was set
  // to.
  SCOPEDENV zone("TZ", "UTC0");
  XWINDOWSFACTORY factory;
  XDATETIME* d = factory.CreateDateTime();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->IsValidDate());
  EXPECT_GE(d->GetYear(), 2024);
  EXPECT_TRUE(d->Read());
  EXPECT_TRUE(d->IsValidDate());

  std::string file = dir / "stamp.txt";
  TempFolder::WriteText(file, "x");
  utimbuf times = {1710511509, 1710511509};  // 15 Mar 2024 14:05:09 UTC
  ASSERT_EQ(utime(file.c_str(), &times), 0);
  ASSERT_TRUE(d->GetFileDateTime(U(file).c_str()));
  EXPECT_EQ(d->GetYear(), 2024);
  EXPECT_EQ(d->GetMonth(), 3);
  EXPECT_EQ(d->GetDay(), 15);
  EXPECT_EQ(d->GetHours(), 14);
  EXPECT_EQ(d->GetMinutes(), 5);
  EXPECT_EQ(d->GetSeconds(), 9);
  EXPECT_FALSE(d->GetFileDateTime(U(dir / "none").c_str()));

  unsigned int packed = 0;
  // The year is changed first so the check below can show the packed call leaves the object alone.
  d->SetYear(1999);
  ASSERT_TRUE(d->GetFileDateTime(U(file).c_str(), nullptr, &packed));
  // DOS date and time layout: date in the high half as year since 1980 (2024 gives 44), month 3,
  // day 15; time in the low half as hours 14, minutes 5 and seconds halved (9 gives 4).
  EXPECT_EQ(packed, (unsigned int)((((44 << 9) | (3 << 5) | 15) << 16) | ((14 << 11) | (5 << 5) | 4)));
  EXPECT_EQ(d->GetYear(), 1999);  // untouched
  EXPECT_FALSE(d->GetFileDateTime(U(dir / "none").c_str(), nullptr, &packed));
  // With neither a date object nor a packed target there is nothing to fill, and the call fails.
  EXPECT_FALSE(d->GetFileDateTime(U(file).c_str(), nullptr, nullptr));

  EXPECT_EQ(d->GetDifferenceGMT(), 0.0f);
  int bias = 77;
  EXPECT_FALSE(d->IsDayLigthSavingTime(&bias));
  EXPECT_EQ(bias, 77);  // a zone without daylight saving time leaves it
  {
    // POSIX TZ gives the offset west of UTC, so UTC-1 is one hour east and gives +1, while EST5
    // below gives -5.
    SCOPEDENV east("TZ", "UTC-1");
    EXPECT_EQ(d->GetDifferenceGMT(), 1.0f);
  }
  {
    SCOPEDENV west("TZ", "EST5");
    EXPECT_EQ(d->GetDifferenceGMT(), -5.0f);
  }
  {
    SCOPEDENV cet("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    host::TimeZoneInfo info;
    // The expected season comes from the host's own zone lookup for now, so the test holds in
    // summer and winter alike.
    ASSERT_TRUE(host::TimeZoneAt(host::UnixTime(), info));
    bool summer = d->IsDayLigthSavingTime(&bias);
    EXPECT_EQ(summer, info.inDaylight);
    EXPECT_EQ(bias, summer ? -3600 : 0);
    EXPECT_EQ(d->GetDifferenceGMT(), 1.0f);
  }
  EXPECT_TRUE(factory.DeleteDateTime(d));
}

TEST(XWindowsFactory, EveryCreateSlotHasItsClassAndDeleteSlot)
{
  XWINDOWSFACTORY f;
  XTIMER* timer = f.CreateTimer();
  XDATETIME* datetime = f.CreateDateTime();
  XRAND* rand = f.CreateRand();
  XFILE* file = f.Create_File();
  XDIR* dir = f.Create_Dir();
  XSYSTEM* system = f.CreateSystem();
  XCONSOLE* console = f.CreateConsole();
  XMUTEX* mutex = f.Create_Mutex();
  // Group 7 is recorded by the thread and must be given again to Delete_Thread; the thread is
  // never started.
  XTHREAD* thread = f.Create_Thread(7, u"TEST::Slots", nullptr, nullptr);
  // dynamic_cast shows each create function returns the platform class behind its base pointer.
  EXPECT_NE(dynamic_cast<XWINDOWSTIMER*>(timer), nullptr);
  EXPECT_NE(dynamic_cast<XWINDOWSDATETIME*>(datetime), nullptr);
  EXPECT_NE(dynamic_cast<XWINDOWSRAND*>(rand), nullptr);
  EXPECT_NE(dynamic_cast<XWINDOWSFILE*>(file), nullptr);
  EXPECT_NE(dynamic_cast<XWINDOWSDIR*>(dir), nullptr);
  EXPECT_NE(dynamic_cast<XWINDOWSSYSTEM*>(system), nullptr);
  EXPECT_NE(dynamic_cast<XWINDOWSCONSOLE*>(console), nullptr);
  EXPECT_NE(dynamic_cast<XWINDOWSMUTEX*>(mutex), nullptr);
  EXPECT_NE(dynamic_cast<XWINDOWSTHREAD*>(thread), nullptr);
  EXPECT_EQ(thread->GetGroupID(), 7);
  EXPECT_TRUE(f.DeleteTimer(timer));
  EXPECT_TRUE(f.DeleteDateTime(datetime));
  EXPECT_TRUE(f.DeleteRand(rand));
  EXPECT_TRUE(f.Delete_File(file));
  EXPECT_TRUE(f.Delete_Dir(dir));
  EXPECT_TRUE(f.DeleteSystem(system));
  EXPECT_TRUE(f.DeleteConsole(console));
  EXPECT_TRUE(f.Delete_Mutex(mutex));
  EXPECT_TRUE(f.Delete_Thread(7, thread));
  EXPECT_FALSE(f.DeleteDateTime(nullptr));
  EXPECT_FALSE(f.DeleteSystem(nullptr));
  EXPECT_FALSE(f.DeleteConsole(nullptr));
  EXPECT_FALSE(f.Delete_Mutex(nullptr));
  EXPECT_FALSE(f.Delete_Dir(nullptr));
  EXPECT_FALSE(f.DeleteRand(nullptr));
}
