/*
 * Tests the host platform layer: the monotonic clock and sleeps, DOS date packing and time zones
 * read from TZ, threads and a recursive mutex, file handles with modes, seek and truncate plus
 * borrowed stdio streams, no-replace renames within and across file systems, wildcard directory
 * search, directory changes and links, locale, memory, shell, argument and spawn helpers, and
 * terminal queries on a pty against /dev/null. Each file test makes its own TempFolder, so tests
 * share no files. TZ changes are scoped by WithZone, and the working directory is restored after
 * it is changed.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <set>

#include "Platforms/TempFolder.h"
#include "host/HostConsole.h"
#include "host/HostDir.h"
#include "host/HostFile.h"
#include "host/HostSystem.h"
#include "host/HostThread.h"
#include "host/HostTime.h"

TEST(HostTime, MonotonicClockAndSleep)
{
  uint64_t a = host::MonotonicMicroSeconds();
  host::SleepMilliSeconds(2);
  uint64_t b = host::MonotonicMicroSeconds();
  // Only lower bounds are checked, since a sleep may overrun but must not return early.
  EXPECT_GE(b - a, 2000u);
  host::WaitMicroSeconds(300);
  EXPECT_GE(host::MonotonicMicroSeconds() - b, 300u);
}

TEST(HostTime, DosDateTimePacking)
{
  host::LocalTime t;
  t.year = 2024; t.month = 3; t.day = 15; t.hours = 14; t.minutes = 5; t.seconds = 9;
  uint32_t packed = host::PackDosDateTime(t);
  // The date half keeps years since 1980 from bit 9, so 2024 becomes 44, then the month from bit 5
  // and the day in the low five bits.
  EXPECT_EQ(packed >> 16, (uint32_t)((44 << 9) | (3 << 5) | 15));
  // The time half stores seconds halved, so 9 seconds packs as 4, with hours from bit 11 and
  // minutes from bit 5.
  EXPECT_EQ(packed & 0xFFFF, (uint32_t)((14 << 11) | (5 << 5) | 4));
}

// Runs a body with TZ set and restores the old zone after.
template <typename F>
static void WithZone(const char* zone, F body)
{
  // The old value is copied into a string before setenv, because later setenv calls may overwrite
  // what getenv returned; a null old means TZ was unset, so it is unset again rather than set to
  // an empty zone.
  const char* old = getenv("TZ");
  std::string saved = old ? old : "";
  setenv("TZ", zone, 1);
  // tzset makes the C library reread TZ; without it, local time conversions could keep using the
  // previous zone.
  tzset();
  body();
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(HostTime, TimeZones)
{
  // POSIX TZ offsets count hours west as positive, so "UTC-1" is one hour east and reads back as a
  // standardOffset of +3600 seconds with no daylight rule.
  WithZone("UTC-1", [] {
    host::TimeZoneInfo z;
    ASSERT_TRUE(host::TimeZoneAt(1710511509, z));
    EXPECT_EQ(z.standardOffset, 3600);
    EXPECT_FALSE(z.hasDaylight);
  });
  // Central European: one hour east, two in summer.
  WithZone("CET-1CEST,M3.5.0,M10.5.0/3", [] {
    host::TimeZoneInfo winter, summer;
    ASSERT_TRUE(host::TimeZoneAt(1705320000, winter));  // 15 Jan 2024
    ASSERT_TRUE(host::TimeZoneAt(1721044800, summer));  // 15 Jul 2024
    EXPECT_TRUE(winter.hasDaylight);
    EXPECT_FALSE(winter.inDaylight);
    EXPECT_TRUE(summer.inDaylight);
    EXPECT_EQ(summer.standardOffset, 3600);
    EXPECT_EQ(summer.daylightOffset, 7200);
    host::LocalTime t;
    // LocalTimeFrom applies the daylight offset of 7200 seconds, so the summer instant reads two
    // hours ahead of UTC, at hour 14.
    ASSERT_TRUE(host::LocalTimeFrom(1721044800, t));
    EXPECT_EQ(t.hours, 14);
  });
}

TEST(HostThread, RunsAndJoinsWithStackSize)
{
  std::atomic<int> value{0};
  host::Thread t;
  // The lambda captures nothing, so it converts to a plain function taking the void* argument; the
  // 256 KiB stack and lowest priority check that Start accepts both options.
  ASSERT_TRUE(t.Start([](void* p) { ((std::atomic<int>*)p)->store(42); }, &value, 256 * 1024, host::ThreadPriority::Lowest));
  EXPECT_FALSE(t.Start([](void*) {}, nullptr));  // already started
  ASSERT_TRUE(t.Join());
  EXPECT_EQ(value.load(), 42);
  // A second Join fails, so a Thread can be joined only once.
  EXPECT_FALSE(t.Join());
}

TEST(HostThread, MutexIsReentrantAndExcludesOthers)
{
  host::RecursiveMutex m;
  ASSERT_TRUE(m.IsValid());
  ASSERT_TRUE(m.Lock());
  // The same thread locks again without blocking because the mutex is recursive; it now holds a
  // count of two.
  ASSERT_TRUE(m.Lock());

  struct Probe
  {
    host::RecursiveMutex* m;
    std::atomic<bool> got{false};
  } probe{&m};
  // TryLock rather than Lock lets the probe thread return at once instead of blocking while the
  // main thread still owns the mutex.
  auto tryLock = [](void* p) {
    Probe* pr = (Probe*)p;
    if (pr->m->TryLock())
    {
      pr->got = true;
      pr->m->Unlock();
    }
  };

  // One unlock leaves the count at one, so the main thread still owns the mutex.
  ASSERT_TRUE(m.Unlock());
  {
    host::Thread other;
    ASSERT_TRUE(other.Start(tryLock, &probe));
    // Joining before reading got ensures the probe has finished and its write is visible.
    other.Join();
    EXPECT_FALSE(probe.got.load());  // still held once
  }
  // The second unlock brings the count to zero, so the next probe's TryLock succeeds; got is still
  // false from the first probe, so no reset is needed.
  ASSERT_TRUE(m.Unlock());
  {
    host::Thread other;
    ASSERT_TRUE(other.Start(tryLock, &probe));
    other.Join();
    EXPECT_TRUE(probe.got.load());
  }
}

TEST(HostFile, ModesSeekSizeTruncate)
{
  TempFolder dir;
  std::string path = dir / "data.bin";
  host::File f;
  // ReadOnly never creates a missing file, while Create makes it and, as shown below, empties one
  // that exists.
  EXPECT_FALSE(f.Open(path.c_str(), host::FileMode::ReadOnly));  // must exist
  ASSERT_TRUE(f.Open(path.c_str(), host::FileMode::Create));
  size_t n;
  ASSERT_TRUE(f.Write("abcdefghij", 10, n));
  EXPECT_EQ(n, 10u);
  int64_t size = 0, pos = 0;
  ASSERT_TRUE(f.Size(size));
  EXPECT_EQ(size, 10);
  ASSERT_TRUE(f.Seek(3));
  char buf[16] = {};
  // Asking for 16 bytes at offset 3 of a ten-byte file succeeds with 7, so a short read at end of
  // file is not an error.
  ASSERT_TRUE(f.Read(buf, 16, n));
  EXPECT_EQ(n, 7u);
  EXPECT_EQ(std::string(buf, 7), "defghij");
  ASSERT_TRUE(f.Tell(pos));
  EXPECT_EQ(pos, 10);
  // Truncate shortens the file to four bytes; reading it through TempFolder after Close confirms
  // the bytes on disk.
  ASSERT_TRUE(f.Truncate(4));
  ASSERT_TRUE(f.Size(size));
  EXPECT_EQ(size, 4);
  ASSERT_TRUE(f.Close());
  EXPECT_EQ(TempFolder::ReadText(path), "abcd");

  // Read-only mode refuses writes; re-creating empties.
  ASSERT_TRUE(f.Open(path.c_str(), host::FileMode::ReadOnly));
  EXPECT_FALSE(f.Write("x", 1, n));
  ASSERT_TRUE(f.Open(path.c_str(), host::FileMode::Create));
  ASSERT_TRUE(f.Size(size));
  EXPECT_EQ(size, 0);
  // A folder is not a file.
  EXPECT_FALSE(f.Open(dir.path.c_str(), host::FileMode::ReadOnly));
}

TEST(HostFile, StreamSharesPositionAndClosesAlone)
{
  TempFolder dir;
  std::string path = dir / "s.txt";
  TempFolder::WriteText(path, "hello world");
  host::File f;
  ASSERT_TRUE(f.Open(path.c_str(), host::FileMode::ReadOnly));
  ASSERT_TRUE(f.Seek(6));
  // The stream starts at the handle's current offset of 6, so the first five bytes it reads are
  // "world".
  FILE* s = f.OpenStream("rb");
  ASSERT_NE(s, nullptr);
  char buf[8] = {};
  EXPECT_EQ(fread(buf, 1, 5, s), 5u);
  EXPECT_STREQ(buf, "world");
  // Closing the stream leaves the File's own handle open, which the Tell below proves.
  fclose(s);
  int64_t pos;
  EXPECT_TRUE(f.Tell(pos));  // the file is still open
}

TEST(HostFile, RenameNeverReplaces)
{
  TempFolder dir;
  TempFolder::WriteText(dir / "a", "A");
  TempFolder::WriteText(dir / "b", "B");
  // The target b exists, so the rename is refused and b keeps its content.
  EXPECT_FALSE(host::RenameNoReplace((dir / "a").c_str(), (dir / "b").c_str()));
  EXPECT_EQ(TempFolder::ReadText(dir / "b"), "B");
  EXPECT_TRUE(host::RenameNoReplace((dir / "a").c_str(), (dir / "c").c_str()));
  EXPECT_FALSE(host::PathExists((dir / "a").c_str()));
  EXPECT_EQ(TempFolder::ReadText(dir / "c"), "A");
  EXPECT_TRUE(host::RemoveFile((dir / "c").c_str()));
  // The second remove fails because the file is already gone.
  EXPECT_FALSE(host::RemoveFile((dir / "c").c_str()));
}

// A move between two file systems copies the file and removes the old one,
// still never replacing a file that is there.
TEST(HostFile, RenameAcrossFileSystems)
{
  TempFolder dir;
  // mkstemp fills the XXXXXX with a unique suffix in place; /dev/shm serves as a likely separate
  // file system.
  char pattern[] = "/dev/shm/qorrenameXXXXXX";
  int fd = mkstemp(pattern);
  if (fd < 0)
    GTEST_SKIP() << "no second file system to move from";
  close(fd);
  struct stat a, b;
  // Skipped unless the two paths report different st_dev, since only then must the rename copy
  // instead of relinking.
  if (stat(pattern, &a) != 0 || stat(dir.path.c_str(), &b) != 0 || a.st_dev == b.st_dev)
  {
    unlink(pattern);
    GTEST_SKIP() << "no second file system to move from";
  }
  std::string content(100000, 'x');
  // Bytes of i * 13 spread over many values across 100000 bytes, so a copy that stops early or
  // alters bytes fails the comparison.
  for (size_t i = 0; i < content.size(); i++)
    content[i] = (char)(i * 13);
  TempFolder::WriteText(pattern, content);
  // Mode 0640 and a fixed timestamp are set so the checks after the move show that permissions and
  // modification time are carried over.
  chmod(pattern, 0640);
  utimbuf stamp = {1710511509, 1710511509};
  ASSERT_EQ(utime(pattern, &stamp), 0);

  TempFolder::WriteText(dir / "taken", "T");
  // Even across file systems an existing target blocks the move, and the source stays in place.
  EXPECT_FALSE(host::RenameNoReplace(pattern, (dir / "taken").c_str()));
  EXPECT_EQ(TempFolder::ReadText(dir / "taken"), "T");
  EXPECT_TRUE(host::PathExists(pattern));

  ASSERT_TRUE(host::RenameNoReplace(pattern, (dir / "moved").c_str()));
  EXPECT_FALSE(host::PathExists(pattern));
  EXPECT_TRUE(TempFolder::ReadText(dir / "moved") == content);
  struct stat moved;
  ASSERT_EQ(stat((dir / "moved").c_str(), &moved), 0);
  EXPECT_EQ(moved.st_mode & 0777, 0640u);
  EXPECT_EQ(moved.st_mtime, 1710511509);

  // A folder is not moved between file systems.
  char folder[] = "/dev/shm/qorrenamedirXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  EXPECT_FALSE(host::RenameNoReplace(folder, (dir / "folder").c_str()));
  EXPECT_TRUE(host::PathExists(folder));
  EXPECT_FALSE(host::PathExists((dir / "folder").c_str()));
  rmdir(folder);
}

static std::set<std::string> SearchAll(const std::string& folder, const char* pattern)
{
  std::set<std::string> names;
  host::DirSearch search;
  host::DirEntry e;
  // The loop calls First and then Next until either returns false; SearchAll then checks that
  // reaching the end closed the search.
  for (bool ok = search.First(folder.c_str(), pattern, e); ok; ok = search.Next(e))
    names.insert(e.name);
  EXPECT_FALSE(search.IsOpen());
  return names;
}

TEST(HostDir, SearchWithWildcards)
{
  TempFolder dir;
  // An empty result shows that . and .. are never reported.
  EXPECT_TRUE(SearchAll(dir.path, "*").empty());  // only . and ..
  TempFolder::WriteText(dir / "one.txt", "1");
  TempFolder::WriteText(dir / "two.txt", "2");
  TempFolder::WriteText(dir / "three.png", "3");
  ASSERT_TRUE(host::MakeDirectory((dir / "sub").c_str()));
  EXPECT_EQ(SearchAll(dir.path, "*.txt"), (std::set<std::string>{"one.txt", "two.txt"}));
  EXPECT_EQ(SearchAll(dir.path, "t??.txt"), (std::set<std::string>{"two.txt"}));
  // Four matches means one.txt, two.txt, three.png and sub, so "*.*" also matches a name with no
  // dot.
  EXPECT_EQ(SearchAll(dir.path, "*.*").size(), 4u);
  EXPECT_TRUE(SearchAll(dir.path, "*.gif").empty());

  host::DirSearch search;
  host::DirEntry e;
  // A pattern without wildcards finds the single named entry, whose kind tells a directory from a
  // file.
  ASSERT_TRUE(search.First(dir.path.c_str(), "sub", e));
  EXPECT_EQ(e.kind, host::EntryKind::Directory);
  EXPECT_FALSE(search.First((dir / "missing").c_str(), "*", e));
}

TEST(HostDir, MakeRemoveChangeAndLinks)
{
  TempFolder dir;
  std::string sub = dir / "x";
  EXPECT_TRUE(host::MakeDirectory(sub.c_str()));
  EXPECT_FALSE(host::MakeDirectory(sub.c_str()));
  ASSERT_EQ(symlink(sub.c_str(), (dir / "link").c_str()), 0);
  // PathKind reports the link itself rather than what it points to.
  EXPECT_EQ(host::PathKind((dir / "link").c_str()), host::EntryKind::Link);
  host::DirSearch search;
  host::DirEntry e;
  ASSERT_TRUE(search.First(dir.path.c_str(), "link", e));
  EXPECT_EQ(e.kind, host::EntryKind::Link);
  // For a link the kind stays Link, while isDirectory tells what the link points to.
  EXPECT_TRUE(e.isDirectory);

  std::string before;
  ASSERT_TRUE(host::CurrentDirectory(before));
  ASSERT_TRUE(host::ChangeDirectory(sub.c_str()));
  std::string now;
  ASSERT_TRUE(host::CurrentDirectory(now));
  // canonical resolves any links in the temporary path, so it matches the resolved working
  // directory.
  EXPECT_EQ(now, std::filesystem::canonical(sub).string());
  ASSERT_TRUE(host::ChangeDirectory(before.c_str()));
  // An empty path is refused.
  EXPECT_FALSE(host::ChangeDirectory(""));

  EXPECT_TRUE(host::RemoveDirectory(sub.c_str()));
  EXPECT_EQ(host::PathKind(sub.c_str()), host::EntryKind::None);
}

TEST(HostSystem, LanguageOfLocale)
{
  // The language is the part before "_", "." or "@", lowercased as "ES" shows, while C and POSIX
  // give an empty result.
  EXPECT_EQ(host::LanguageOfLocale("pt_BR.UTF-8"), "pt");
  EXPECT_EQ(host::LanguageOfLocale("de_DE@euro"), "de");
  EXPECT_EQ(host::LanguageOfLocale("ES"), "es");
  EXPECT_EQ(host::LanguageOfLocale("C.UTF-8"), "");
  EXPECT_EQ(host::LanguageOfLocale("POSIX"), "");
}

TEST(HostSystem, MemoryInfo)
{
  uint64_t total = 0, avail = 0;
  ASSERT_TRUE(host::MemoryInfo(total, avail));
  EXPECT_GT(total, 0u);
  EXPECT_LE(avail, total);
}

TEST(HostSystem, ShellCommandExitStatus)
{
  int status = -1;
  ASSERT_TRUE(host::RunShellCommand("exit 3", status));
  EXPECT_EQ(status, 3);
  // A program that cannot be run makes the call itself report failure instead of returning a
  // status.
  EXPECT_FALSE(host::RunShellCommand("/nonexistent/program-xyz", status));
}

TEST(HostSystem, SplitArguments)
{
  using V = std::vector<std::string>;
  // Runs of spaces and tabs separate arguments; double quotes keep spaces inside one argument, a
  // quoted empty pair gives one empty argument, and an empty line gives none.
  EXPECT_EQ(host::SplitArguments("a  b\tc"), (V{"a", "b", "c"}));
  EXPECT_EQ(host::SplitArguments("\"x y\" z"), (V{"x y", "z"}));
  EXPECT_EQ(host::SplitArguments(""), V{});
  EXPECT_EQ(host::SplitArguments("\"\""), V{""});
}

TEST(HostSystem, SpawnPassesParametersWithoutShell)
{
  TempFolder dir;
  // A shell would run the second touch; a direct spawn hands ";" to touch,
  // which creates a file of that odd name instead.
  std::string odd = dir / ";";
  std::string injected = dir / "injected";
  int pid = 0;
  ASSERT_TRUE(host::SpawnDetached("/usr/bin/touch", {odd, injected}, &pid));
  // SpawnDetached returns without waiting for the child, so the test polls up to 500 times 10 ms,
  // five seconds, for both files.
  for (int i = 0; i < 500 && !(host::PathExists(odd.c_str()) && host::PathExists(injected.c_str())); i++)
    host::SleepMilliSeconds(10);
  EXPECT_TRUE(host::PathExists(odd.c_str()));
  // A program that cannot be started makes SpawnDetached fail.
  EXPECT_FALSE(host::SpawnDetached("/nonexistent/program-xyz", {}));
}

TEST(HostConsole, WorksOnlyOnATerminal)
{
  int columns = 7, rows = 7;
  int null = open("/dev/null", O_RDWR);
  ASSERT_GE(null, 0);
  // On a non-terminal TerminalSize fails and sets both outputs to zero, which is why they start at
  // 7.
  EXPECT_FALSE(host::TerminalSize(null, columns, rows));
  EXPECT_EQ(columns, 0);
  EXPECT_EQ(rows, 0);
  EXPECT_FALSE(host::KeyWaiting(null));
  // ReadKey returns 0 when no key is available.
  EXPECT_EQ(host::ReadKey(null), 0);
  EXPECT_FALSE(host::TerminalWrite(null, "x", 1));
  close(null);

  int master, slave;
  winsize ws = {};
  ws.ws_col = 100;
  ws.ws_row = 30;
  // openpty gives the slave the window size in ws, so TerminalSize should read back 100 columns by
  // 30 rows.
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
  ASSERT_TRUE(host::TerminalSize(slave, columns, rows));
  EXPECT_EQ(columns, 100);
  EXPECT_EQ(rows, 30);
  EXPECT_FALSE(host::KeyWaiting(slave));
  ASSERT_EQ(write(master, "k", 1), 1);
  bool waiting = false;
  // The byte written to the master reaches the slave asynchronously, so the test polls up to 200
  // times 5 ms.
  for (int i = 0; i < 200 && !waiting; i++)
  {
    waiting = host::KeyWaiting(slave);
    if (!waiting)
      host::SleepMilliSeconds(5);
  }
  EXPECT_TRUE(waiting);
  EXPECT_EQ(host::ReadKey(slave), 'k');
  // Once the single byte is consumed, ReadKey returns 0 again without blocking.
  EXPECT_EQ(host::ReadKey(slave), 0);
  close(master);
  close(slave);
}
