// The log over the real platform files, with the clock injected through the
// factory: every Read of the log's date-time gives the next stamp.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Platforms/TempFolder.h"
#include "Platforms/UTF8Text.h"
#include "Windows/XWindowsDateTime.h"
#include "Windows/XWindowsDebugCtrl.h"
#include "Windows/XWindowsFactory.h"
#include "Windows/XWindowsFile.h"
#include "base/XBuffer.h"
#include "base/XDateTime.h"
#include "base/XLog.h"
#include "host/HostText.h"

namespace
{

// 15/03/2024 14:05:09 plus step seconds at every read.
struct Clock
{
  uint64_t seconds = 0;
  int step = 0;
  bool taken = false;
} clock_;

// The log's own date-time is the first one made after the clock is reset;
// only that one moves the clock on (the zip archive reads date-times too).
// File times come from the platform as usual.
class FIXEDDATETIME : public XWINDOWSDATETIME
{
 public:
  FIXEDDATETIME() : ticking(!clock_.taken) { clock_.taken = true; }
  bool Read() override
  {
    XDATETIME base;
    base.SetYear(2024).SetMonth(3).SetDay(15).SetHours(14).SetMinutes(5).SetSeconds(9);
    uint64_t now = base.GetSecondsFromDate(false) + clock_.seconds;
    if (ticking)
      clock_.seconds += clock_.step;
    SetDateFromSeconds(now, false);
    return true;
  }

 private:
  bool ticking;
};

class CLOCKFACTORY : public XWINDOWSFACTORY
{
 public:
  XDATETIME* CreateDateTime() override { return new FIXEDDATETIME(); }
  bool DeleteDateTime(XDATETIME* datetime) override
  {
    delete datetime;
    return datetime != nullptr;
  }
};

std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size())
  {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos)
    {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Entry names of a zip archive as "unzip -l" lists them, in archive order.
std::vector<std::string> ZipList(const std::string& archive)
{
  std::vector<std::string> names;
  std::string command = "unzip -Z1 '" + archive + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe)
    return names;
  char line[1024];
  while (fgets(line, sizeof(line), pipe))
  {
    std::string name(line);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
      name.pop_back();
    names.push_back(name);
  }
  pclose(pipe);
  return names;
}

// The summary line of "unzip -l": the entry count it reports.
int ZipCount(const std::string& archive)
{
  std::string command = "unzip -l '" + archive + "' 2>/dev/null | tail -n 1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe)
    return -1;
  char line[256] = {0};
  int count = -1;
  if (fgets(line, sizeof(line), pipe))
  {
    unsigned long bytes = 0;
    if (sscanf(line, "%lu %d", &bytes, &count) != 2)
      count = -1;
  }
  pclose(pipe);
  return count;
}

std::set<std::string> FilesIn(const std::string& folder)
{
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

class XLogTest : public ::testing::Test
{
 protected:
  void SetUp() override
  {
    clock_ = Clock();
    xfactory = &factory;
    XLOG::DelInstance();
    path = temp / "vantrel.log";
  }
  void TearDown() override
  {
    XLOG::DelInstance();
    xfactory = nullptr;
  }
  XLOG& log() { return XLOG::GetInstance(); }
  bool Open() { return log().Ini(U(path).c_str(), u"Vantrel Demo", false); }
  std::string Content() { return TempFolder::ReadText(path); }

  CLOCKFACTORY factory;
  TempFolder temp;
  std::string path;
};

const std::string STAMP = "15/03/2024 14:05:09 ";
const std::string CONT(39, ' ');

TEST_F(XLogTest, LineLayout)
{
  ASSERT_TRUE(Open());
  EXPECT_TRUE(log().IsActive());
  EXPECT_TRUE(log().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"Ini %s %d", u"ok", 7));
  EXPECT_TRUE(log().AddEntry(XLOGLEVEL_WARNING, u"GUI", false, u"warned"));
  EXPECT_TRUE(log().AddEntry(XLOGLEVEL_ERROR, u"RenderPasses", false, u"cut section"));
  EXPECT_TRUE(log().AddEntry(3, u"Generic", false, u"two levels"));
  EXPECT_TRUE(log().AddEntry(XLOGLEVEL_INFO, nullptr, false, u"continued"));
  EXPECT_TRUE(log().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"A\u00f1o de la se\u00f1" u"al"));
  EXPECT_EQ(log().GetNEntries(), 5u);
  EXPECT_EQ(log().GetNLines(), 6u);
  ASSERT_TRUE(log().End());
  EXPECT_FALSE(log().IsActive());

  std::vector<std::string> expected = {
      STAMP + "INFO    Generic    Ini ok 7",
      STAMP + "WARNING GUI        warned",
      STAMP + "ERROR   RenderPass cut section",
      STAMP + "        Generic    two levels",
      CONT + "continued",
      STAMP + "INFO    Generic    A\xf1o de la se\xf1" "al",
  };
  EXPECT_EQ(Lines(Content()), expected);
  // Every message starts at the 40th character; lines end with CR LF.
  EXPECT_EQ(expected[0].find("Ini"), 39u);
  EXPECT_EQ(Content().substr(Content().size() - 2), "\r\n");
}

TEST_F(XLogTest, LevelNames)
{
  XSTRING word;
  struct Case
  {
    uint32_t level;
    int width;
    bool known;
    const char16_t* text;
  } cases[] = {
      {XLOGLEVEL_INFO, 0, true, u"INFO"},        {XLOGLEVEL_WARNING, 7, true, u"WARNING"},
      {XLOGLEVEL_ERROR, 8, true, u"ERROR   "},    {XLOGLEVEL_INFO, -3, true, u"INFO"},
      {3, 8, false, u""},                         {8, 0, false, u""},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(XLOG::GetLevelName(c.level, word, c.width), c.known) << c.level;
    EXPECT_EQ(std::u16string(word.Get()), c.text) << c.level;
  }
}

TEST_F(XLogTest, Filters)
{
  ASSERT_TRUE(Open());
  struct Case
  {
    const char16_t* filter;  // null: leave as it is
    uint32_t mask;
    uint32_t level;
    const char16_t* section;
    bool written;
  } cases[] = {
      {u"", 4, XLOGLEVEL_INFO, u"Generic", false},
      {nullptr, 4, XLOGLEVEL_INFO, nullptr, true},  // no section: not filtered
      {nullptr, 4, XLOGLEVEL_ERROR, u"Generic", true},
      {u"GUI,Generic", XLOGLEVEL_ALL, XLOGLEVEL_INFO, u"gui", true},
      {nullptr, XLOGLEVEL_ALL, XLOGLEVEL_INFO, u"Render", false},
      {nullptr, XLOGLEVEL_ALL, XLOGLEVEL_WARNING, u"GENERIC", true},
      {u"", XLOGLEVEL_ALL, XLOGLEVEL_INFO, u"Render", true},
  };
  for (const Case& c : cases)
  {
    log().SetFilters(c.filter, c.mask);
    uint32_t before = log().GetNLines();
    EXPECT_EQ(log().AddEntry(c.level, c.section, false, u"x"), c.written);
    EXPECT_EQ(log().GetNLines(), before + (c.written ? 1 : 0));
  }
  // The last filtered section is remembered even when rejected by the text.
  log().SetFilters(u"GUI", XLOGLEVEL_ALL);
  log().AddEntry(XLOGLEVEL_INFO, u"Sound", false, u"x");
  EXPECT_EQ(std::u16string(log().GetLastSection().Get()), u"Sound");
}

TEST_F(XLogTest, SecondIniKeepsTheFirstFile)
{
  ASSERT_TRUE(Open());
  std::string other = temp / "other.log";
  EXPECT_FALSE(log().Ini(U(other).c_str(), nullptr, false));
  EXPECT_TRUE(log().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"first"));
  log().End();
  EXPECT_FALSE(std::filesystem::exists(other));
  EXPECT_EQ(Lines(Content()).size(), 1u);
}

TEST_F(XLogTest, InactiveLogRefusesEverything)
{
  EXPECT_FALSE(log().IsActive());
  EXPECT_FALSE(log().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"x"));
  EXPECT_FALSE(log().Flush());
  EXPECT_FALSE(log().End());
  uint8_t data[4] = {1, 2, 3, 4};
  EXPECT_FALSE(log().AddEntryDataBlock(XLOGLEVEL_INFO, u"Generic", false, data, 4));
  // A folder that does not exist can be neither opened nor created.
  EXPECT_FALSE(log().Ini(U(temp / "missing/vantrel.log").c_str(), nullptr, false));
  EXPECT_FALSE(log().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"x"));
}

TEST_F(XLogTest, LinesInMemoryAreNeverLost)
{
  ASSERT_TRUE(Open());
  log().AddEntry(XLOGLEVEL_INFO, u"Generic", true, u"one");
  log().AddEntry(XLOGLEVEL_INFO, nullptr, true, u"one more");
  EXPECT_EQ(Content(), "");
  EXPECT_EQ(log().GetNEntries(), 0u);
  // A direct entry writes the waiting lines first, in order.
  log().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"two");
  EXPECT_EQ(Lines(Content()),
            (std::vector<std::string>{STAMP + "INFO    Generic    one", CONT + "one more",
                                      STAMP + "INFO    Generic    two"}));
  EXPECT_EQ(log().GetNEntries(), 2u);

  log().AddEntry(XLOGLEVEL_INFO, u"Generic", true, u"three");
  EXPECT_TRUE(log().Flush());
  EXPECT_EQ(Lines(Content()).size(), 4u);

  // At the end, with or without the flush flag.
  log().AddEntry(XLOGLEVEL_INFO, u"Generic", true, u"four");
  EXPECT_TRUE(log().End(false));
  EXPECT_EQ(Lines(Content()).size(), 5u);

  // And when the log is destroyed.
  ASSERT_TRUE(Open());
  log().AddEntry(XLOGLEVEL_INFO, u"Generic", true, u"five");
  EXPECT_TRUE(XLOG::DelInstance());
  EXPECT_FALSE(XLOG::DelInstance());
  std::vector<std::string> lines = Lines(Content());
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[5], STAMP + "INFO    Generic    five");
}

TEST_F(XLogTest, CutKeepsTheNewestEntries)
{
  ASSERT_TRUE(Open());
  log().SetLimit(XLOGLIMIT_ENTRIES, 4, 50);
  log().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"e1");
  log().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"e2");
  log().AddEntry(XLOGLEVEL_INFO, nullptr, false, u"e2 more");
  log().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"e3");
  log().AddEntry(XLOGLEVEL_INFO, nullptr, false, u"e3 more");
  log().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"e4");
  EXPECT_EQ(log().GetNEntries(), 4u);
  // The fifth entry first cuts the two oldest, continuation lines included.
  log().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"e5");
  EXPECT_TRUE(log().GetLastLimitStatus());
  EXPECT_EQ(log().GetNEntries(), 3u);
  EXPECT_EQ(log().GetNLines(), 4u);
  EXPECT_EQ(log().GetTotalBytes(), (uint32_t)std::filesystem::file_size(path));
  EXPECT_EQ(Lines(Content()), (std::vector<std::string>{STAMP + "INFO    Generic    e3", CONT + "e3 more",
                                                        STAMP + "INFO    Generic    e4",
                                                        STAMP + "INFO    Generic    e5"}));
  log().End();
}

TEST_F(XLogTest, NoLimitNeverCuts)
{
  ASSERT_TRUE(Open());
  log().SetLimit(XLOGLIMIT_NONE, 2, 50);
  log().SetBackup(true, 10, true);
  for (int c = 0; c < 40; c++)
    log().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"entry %d", c);
  EXPECT_EQ(log().GetNEntries(), 40u);
  log().End();
  EXPECT_EQ(Lines(Content()).size(), 40u);
  EXPECT_EQ(FilesIn(temp.path), (std::set<std::string>{"vantrel.log"}));
}

TEST_F(XLogTest, ReopenedLogCarriesItsCountOver)
{
  ASSERT_TRUE(Open());
  log().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"e1");
  log().AddEntry(XLOGLEVEL_INFO, nullptr, false, u"e1 more");
  log().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"e2");
  log().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"e3");
  log().End();
  // A last line without its line end counts too.
  {
    std::string text = Content() + CONT + "tail";
    TempFolder::WriteText(path, text);
  }

  ASSERT_TRUE(Open());
  EXPECT_EQ(log().GetNEntries(), 3u);
  EXPECT_EQ(log().GetNLines(), 5u);
  EXPECT_EQ(log().GetTotalBytes(), (uint32_t)std::filesystem::file_size(path));
  log().End();

  // Limits carry over between runs.
  TempFolder::WriteText(path, Content() + "\r\n");
  ASSERT_TRUE(Open());
  log().SetLimit(XLOGLIMIT_ENTRIES, 4, 50);
  log().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"e4");
  EXPECT_EQ(log().GetNEntries(), 4u);
  log().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"e5");
  EXPECT_EQ(log().GetNEntries(), 3u);
  log().End();
  std::vector<std::string> lines = Lines(Content());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], STAMP + "INFO    Generic    e3");
  EXPECT_EQ(lines[1], CONT + "tail");
}

// An existing log is written in the encoding its byte-order mark tells,
// also when the same log object made an 8-bit file before.
TEST_F(XLogTest, ExistingFileKeepsItsEncoding)
{
  std::string first = temp / "first.log";
  ASSERT_TRUE(log().Ini(U(first).c_str(), nullptr, false));
  log().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"eight bits");
  log().End();

  // UTF-16 little-endian: the mark and one entry of "old".
  std::string line = STAMP + "INFO    Generic    old\r\n";
  std::string utf16("\xFF\xFE", 2);
  for (char c : line)
    utf16 += std::string{c, '\0'};
  TempFolder::WriteText(path, utf16);
  ASSERT_TRUE(Open());
  EXPECT_EQ(log().GetNEntries(), 1u);
  log().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"new");
  EXPECT_EQ(log().GetTotalBytes(), (uint32_t)(2 + 4 * line.size()));
  log().End();

  std::string expected = utf16;
  for (char c : STAMP + "INFO    Generic    new\r\n")
    expected += std::string{c, '\0'};
  EXPECT_EQ(Content(), expected);

  // Cutting the oldest entry keeps the mark and whole characters.
  ASSERT_TRUE(Open());
  log().SetLimit(XLOGLIMIT_ENTRIES, 2, 50);
  log().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"newer");
  EXPECT_EQ(log().GetNEntries(), 2u);
  log().End();
  expected = std::string("\xFF\xFE", 2);
  for (char c : STAMP + "INFO    Generic    new\r\n" + STAMP + "INFO    Generic    newer\r\n")
    expected += std::string{c, '\0'};
  EXPECT_EQ(Content(), expected);
}

TEST_F(XLogTest, DataBlockIsOneEntry)
{
  ASSERT_TRUE(Open());
  uint8_t data[20];
  for (int c = 0; c < 20; c++)
    data[c] = (uint8_t)(0x41 + c);
  data[1] = '%';
  data[2] = 0x05;
  data[3] = 0xC8;
  EXPECT_TRUE(log().AddEntryDataBlock(XLOGLEVEL_INFO, u"Generic", false, data, 20, 8));
  XBUFFER buffer;
  buffer.Add((uint8_t)0x30);
  EXPECT_TRUE(log().AddEntryDataBlock(XLOGLEVEL_ERROR, u"GUI", false, buffer, 4, false, false));
  log().SetFilters(nullptr, XLOGLEVEL_ERROR);
  EXPECT_FALSE(log().AddEntryDataBlock(XLOGLEVEL_INFO, u"Generic", false, data, 20, 8));
  EXPECT_EQ(log().GetNEntries(), 2u);
  log().End();

  std::vector<std::string> lines = Lines(Content());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], STAMP + "INFO    Generic    0000   41 25 05 C8 45 46 47 48  A...EFGH");
  EXPECT_EQ(lines[1], CONT + "0008   49 4A 4B 4C 4D 4E 4F 50  IJKLMNOP");
  EXPECT_EQ(lines[2], CONT + "0010   51 52 53 54              QRST");
  EXPECT_EQ(lines[3], STAMP + "ERROR   GUI        30          ");
}

// A shared buffer dumped while another thread adds to it: the dump holds
// the buffer's lock, so it shows the bytes of one moment, whole.
TEST_F(XLogTest, DataBlockOfASharedBufferHoldsItsLock)
{
  ASSERT_TRUE(Open());
  XBUFFER shared(true);
  for (int c = 0; c < 64; c++)
    shared.Add((uint8_t)'A');
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int c = 0; c < 4000 && !stop.load(); c++)
      shared.Add((uint8_t)'A');
  });
  for (int c = 0; c < 20; c++)
    EXPECT_TRUE(log().AddEntryDataBlock(XLOGLEVEL_INFO, u"Generic", false, shared, 64, false, true));
  stop = true;
  writer.join();
  log().End();
  // Every dumped line is whole: n bytes of "41 ", the room of the missing
  // ones, a blank and n characters.
  for (const std::string& line : Lines(Content()))
  {
    ASSERT_GT(line.size(), 39u);
    std::string dump = line.substr(39);
    size_t n = 0;
    while (dump.compare(3 * n, 3, "41 ") == 0)
      n++;
    ASSERT_TRUE(n > 0 && n <= 64) << line;
    std::string expected;
    for (size_t c = 0; c < n; c++)
      expected += "41 ";
    expected += std::string(3 * (64 - n), ' ') + " " + std::string(n, 'A');
    EXPECT_EQ(dump, expected);
  }
}

TEST_F(XLogTest, EchoGoesToTheTrace)
{
  XWINDOWSDEBUGCTRL trace;
  FILE* output = tmpfile();
  ASSERT_NE(output, nullptr);
  trace.SetSpecialOutput(output);
  trace.SetTarget(0, XDEBUGCTRLTYPE_SPECIAL, u"viewer");
  ASSERT_TRUE(log().Ini(U(path).c_str(), nullptr, true));
  log().AddEntry(XLOGLEVEL_WARNING, u"GUI", false, u"echoed");
  log().End();
  fflush(output);
  rewind(output);
  char text[512] = {0};
  size_t n = fread(text, 1, sizeof(text) - 1, output);
  fclose(output);
  std::string traced(text, n);
  EXPECT_NE(traced.find("[Log] " + STAMP + "WARNING GUI        echoed"), std::string::npos) << traced;
}

// Four threads log while the log rotates under them: every line reaches
// the log or one of its backups, whole.
TEST_F(XLogTest, ThreadsShareTheLog)
{
  clock_.step = 1;
  ASSERT_TRUE(Open());
  log().SetLimit(XLOGLIMIT_ENTRIES, 40, 50);
  log().SetBackup(true, 100, true);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++)
    threads.emplace_back([t, this] {
      for (int c = 0; c < 50; c++)
      {
        EXPECT_TRUE(log().AddEntry(XLOGLEVEL_INFO, u"Generic", c % 3 == 0, u"thread %d entry %d", t, c));
        EXPECT_TRUE(log().AddEntry(XLOGLEVEL_INFO, nullptr, false, u"continued"));
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  log().End();

  std::string all;
  std::string command = "unzip -p '" + temp / "[LOG]_vantrel.zip" + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char block[4096];
  size_t n;
  while ((n = fread(block, 1, sizeof(block), pipe)) > 0)
    all.append(block, n);
  pclose(pipe);
  all += Content();

  int entries = 0;
  int continued = 0;
  std::set<std::string> seen;
  for (const std::string& line : Lines(all))
  {
    if (line == CONT + "continued")
      continued++;
    else
    {
      size_t at = line.find("thread ");
      ASSERT_NE(at, std::string::npos) << line;
      EXPECT_EQ(at, 39u) << line;
      seen.insert(line.substr(at));
      entries++;
    }
  }
  EXPECT_EQ(entries, 200);
  EXPECT_EQ(continued, 200);
  EXPECT_EQ(seen.size(), 200u);
}

// The filters, limit and backup settings may change while other threads
// log: each entry sees either the old or the new settings, whole.
TEST_F(XLogTest, SettingsChangeWhileThreadsLog)
{
  ASSERT_TRUE(Open());
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; t++)
    threads.emplace_back([&stop, this] {
      for (int c = 0; c < 200 && !stop.load(); c++)
        log().AddEntry(XLOGLEVEL_INFO, c % 2 ? u"GUI" : u"Generic", false, u"entry %d", c);
    });
  const char16_t* filters[] = {u"GUI,Generic,Render,Sound,Input", u"", u"Generic"};
  for (int c = 0; c < 300; c++)
  {
    log().SetFilters(filters[c % 3], XLOGLEVEL_ALL);
    log().SetLimit(XLOGLIMIT_ENTRIES, 1000 + c, 50);
    log().SetBackup(false, 10, false);
  }
  stop = true;
  for (std::thread& thread : threads)
    thread.join();
  log().SetFilters(u"", XLOGLEVEL_ALL);
  uint32_t entries = log().GetNEntries();
  log().End();
  EXPECT_EQ(Lines(Content()).size(), entries);
}

class XLogRotation : public XLogTest
{
 protected:
  std::string Archive() { return temp / "[LOG]_vantrel.zip"; }
  static std::string BackupName(int secondsafter)
  {
    int total = 9 + secondsafter;
    int minutes = 5 + total / 60;
    char name[64];
    snprintf(name, sizeof(name), "[LOG]_2024_03_15-14_%02d_%02d_vantrel.log", minutes, total % 60);
    return name;
  }
};

// Reads of the clock: one per entry with a section, one per rotation (just
// before the entry's own). With the limit at 2 entries, rotation k happens at
// entry 2k+1 and reads the clock at second 3k-1.
TEST_F(XLogRotation, ZipHoldsAtMostTenBackups)
{
  clock_.step = 1;
  ASSERT_TRUE(Open());
  log().SetLimit(XLOGLIMIT_ENTRIES, 2, 50);
  log().SetBackup(true, 10, true);

  for (int entry = 1; entry <= 27; entry++)
  {
    ASSERT_TRUE(log().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"entry %d", entry));
    if (entry >= 3 && entry % 2 == 1)
    {
      int rotation = (entry - 1) / 2;
      EXPECT_TRUE(log().GetLastLimitStatus()) << rotation;
      EXPECT_EQ(std::string(host::ToUTF8(log().GetBackupPath().Get())), temp / BackupName(3 * rotation - 1));
      // A new log holding only the entry that caused the rotation.
      EXPECT_EQ(log().GetNEntries(), 1u);
      EXPECT_EQ(ZipCount(Archive()), rotation < 10 ? rotation : 10) << rotation;
    }
  }
  log().End();

  // The ten newest backups, oldest first; nothing else is left beside the log.
  std::vector<std::string> expected;
  for (int rotation = 4; rotation <= 13; rotation++)
    expected.push_back(BackupName(3 * rotation - 1));
  EXPECT_EQ(ZipList(Archive()), expected);
  EXPECT_EQ(FilesIn(temp.path), (std::set<std::string>{"vantrel.log", "[LOG]_vantrel.zip"}));
  std::vector<std::string> lines = Lines(Content());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("entry 27"), std::string::npos);

  // The newest backup holds entries 25 and 26 as they were written.
  // unzip reads member names as patterns: '[' and ']' match as '?'.
  std::string member = expected.back();
  for (char& c : member)
    if (c == '[' || c == ']')
      c = '?';
  std::string command = "unzip -p '" + Archive() + "' '" + member + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string content;
  char block[512];
  size_t n;
  while ((n = fread(block, 1, sizeof(block), pipe)) > 0)
    content.append(block, n);
  pclose(pipe);
  std::vector<std::string> backup = Lines(content);
  ASSERT_EQ(backup.size(), 2u);
  EXPECT_NE(backup[0].find("INFO    Generic    entry 25"), std::string::npos);
  EXPECT_NE(backup[1].find("INFO    Generic    entry 26"), std::string::npos);
}

TEST_F(XLogRotation, SizeLimitRotates)
{
  clock_.step = 1;
  ASSERT_TRUE(Open());
  // Each line is 39 + 7 characters and CR LF: 48 bytes; the third entry
  // finds 96 bytes, at the limit.
  log().SetLimit(XLOGLIMIT_SIZE, 90, 10);
  log().SetBackup(true, 10, true);
  for (int entry = 1; entry <= 3; entry++)
    log().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"entry %d", entry);
  EXPECT_TRUE(log().GetLastLimitStatus());
  EXPECT_EQ(log().GetTotalBytes(), 48u);
  EXPECT_EQ(ZipList(Archive()), (std::vector<std::string>{BackupName(2)}));
  log().End();
}

TEST_F(XLogRotation, LooseBackupsKeepTheNewest)
{
  clock_.step = 1;
  // A backup of an older run, and a file that is no backup.
  TempFolder::WriteText(temp / "[LOG]_2023_12_31-23_59_59_vantrel.log", "old\r\n");
  TempFolder::WriteText(temp / "[LOG]_notes.txt", "keep\r\n");
  ASSERT_TRUE(Open());
  log().SetLimit(XLOGLIMIT_ENTRIES, 2, 50);
  log().SetBackup(true, 3, false);
  for (int entry = 1; entry <= 11; entry++)  // five rotations
    log().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"entry %d", entry);
  EXPECT_TRUE(log().GetLastLimitStatus());
  log().End();

  std::set<std::string> expected = {"vantrel.log", "[LOG]_notes.txt"};
  for (int rotation = 3; rotation <= 5; rotation++)
    expected.insert(BackupName(3 * rotation - 1));
  EXPECT_EQ(FilesIn(temp.path), expected);
}

// A log opened by a bare file name keeps its backups and archive beside
// it, in the working folder, not at the top of the file system.
TEST_F(XLogRotation, BareFileNameKeepsBackupsBesideTheLog)
{
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
  ASSERT_EQ(chdir(temp.path.c_str()), 0);
  for (bool zip : {true, false})
  {
    SCOPED_TRACE(zip ? "zipped" : "loose");
    clock_ = Clock();
    clock_.step = 1;
    XLOG::DelInstance();
    ASSERT_TRUE(log().Ini(u"vantrel.log", u"Vantrel Demo", false));
    log().SetLimit(XLOGLIMIT_ENTRIES, 2, 50);
    log().SetBackup(true, 10, zip);
    for (int entry = 1; entry <= 3; entry++)
      EXPECT_TRUE(log().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"entry %d", entry));
    EXPECT_TRUE(log().GetLastLimitStatus());
    EXPECT_EQ(std::string(host::ToUTF8(log().GetBackupPath().Get())), BackupName(2));
    log().End();
    if (zip)
      EXPECT_EQ(ZipList(Archive()), (std::vector<std::string>{BackupName(2)}));
    else
      EXPECT_TRUE(std::filesystem::exists(temp / BackupName(2)));
    std::filesystem::remove(temp / BackupName(2));
    std::filesystem::remove(Archive());
    std::filesystem::remove(path);
  }
  EXPECT_EQ(chdir(saved), 0);
}

TEST_F(XLogRotation, LooseBackupsSpareFilesThatAreNoBackups)
{
  clock_.step = 1;
  // Names of the backups' pattern that hold no time stamp.
  TempFolder::WriteText(temp / "[LOG]_notes-2.txt", "keep\r\n");
  TempFolder::WriteText(temp / "[LOG]_-", "keep\r\n");
  ASSERT_TRUE(Open());
  log().SetLimit(XLOGLIMIT_ENTRIES, 2, 50);
  log().SetBackup(true, 1, false);
  for (int entry = 1; entry <= 5; entry++)  // two rotations
    log().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"entry %d", entry);
  EXPECT_TRUE(log().GetLastLimitStatus());
  log().End();
  EXPECT_EQ(FilesIn(temp.path),
            (std::set<std::string>{"vantrel.log", "[LOG]_notes-2.txt", "[LOG]_-", BackupName(5)}));
}

// Files that can be told to refuse being created.
bool refusecreate = false;

class REFUSINGFILE : public XWINDOWSFILE
{
 public:
  using XWINDOWSFILE::Create;
  bool Create(const XCHAR* path) override { return !refusecreate && XWINDOWSFILE::Create(path); }
};

class REFUSINGFACTORY : public CLOCKFACTORY
{
 public:
  XFILE* Create_File() override { return new REFUSINGFILE(); }
};

// A rotation whose new log cannot be made leaves the log inactive: the entry
// that caused it is refused, not kept in memory where nothing would ever
// write it.
TEST_F(XLogRotation, NoNewFileRefusesTheEntry)
{
  XLOG::DelInstance();
  REFUSINGFACTORY refusing;
  xfactory = &refusing;
  refusecreate = false;
  clock_.step = 1;
  ASSERT_TRUE(Open());
  log().SetLimit(XLOGLIMIT_ENTRIES, 2, 50);
  log().SetBackup(true, 10, false);
  EXPECT_TRUE(log().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"entry 1"));
  EXPECT_TRUE(log().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"entry 2"));
  refusecreate = true;
  EXPECT_FALSE(log().AddEntry(XLOGLEVEL_INFO, u"Generic", true, u"entry 3"));
  EXPECT_FALSE(log().GetLastLimitStatus());
  EXPECT_FALSE(log().IsActive());
  refusecreate = false;
  XLOG::DelInstance();
  xfactory = &factory;
  // The two entries are in the backup.
  EXPECT_EQ(Lines(TempFolder::ReadText(temp / BackupName(2))).size(), 2u);
}

TEST_F(XLogRotation, FailedArchiveKeepsTheBackup)
{
  clock_.step = 1;
  // Something that is not an archive sits where the archive goes.
  TempFolder::WriteText(Archive(), "not a zip archive");
  ASSERT_TRUE(Open());
  log().SetLimit(XLOGLIMIT_ENTRIES, 2, 50);
  log().SetBackup(true, 10, true);
  for (int entry = 1; entry <= 3; entry++)
    EXPECT_TRUE(log().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"entry %d", entry));
  // Reported as a failure; the backup stays beside the log, the archive is
  // left alone, and the entry still went to the new log.
  EXPECT_FALSE(log().GetLastLimitStatus());
  EXPECT_EQ(TempFolder::ReadText(Archive()), "not a zip archive");
  EXPECT_TRUE(std::filesystem::exists(temp / BackupName(2)));
  EXPECT_EQ(Lines(TempFolder::ReadText(temp / BackupName(2))).size(), 2u);
  log().End();
  EXPECT_EQ(Lines(Content()).size(), 1u);
}

// Flips bytes inside the compressed data of the archive's second entry, so
// that it can no longer be read back.
bool DamageSecondEntry(const std::string& archive)
{
  std::string bytes = TempFolder::ReadText(archive);
  size_t first = bytes.find("PK\x03\x04");
  if (first == std::string::npos)
    return false;
  size_t second = bytes.find("PK\x03\x04", first + 4);
  if (second == std::string::npos || second + 30 > bytes.size())
    return false;
  size_t namelength = (uint8_t)bytes[second + 26] | (uint8_t)bytes[second + 27] << 8;
  size_t extralength = (uint8_t)bytes[second + 28] | (uint8_t)bytes[second + 29] << 8;
  size_t data = second + 30 + namelength + extralength;
  if (data + 8 > bytes.size())
    return false;
  for (size_t c = data; c < data + 8; c++)
    bytes[c] = (char)(bytes[c] ^ 0x5A);
  TempFolder::WriteText(archive, bytes);
  return true;
}

TEST_F(XLogRotation, FailedRebuildNeverOverfillsTheArchive)
{
  clock_.step = 1;
  ASSERT_TRUE(Open());
  log().SetLimit(XLOGLIMIT_ENTRIES, 2, 50);
  log().SetBackup(true, 10, true);
  for (int entry = 1; entry <= 21; entry++)  // ten rotations: the archive is full
    log().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"entry %d", entry);
  ASSERT_EQ(ZipCount(Archive()), 10);
  std::vector<std::string> before = ZipList(Archive());
  ASSERT_TRUE(DamageSecondEntry(Archive()));

  // The eleventh rotation must drop the oldest backup, and the rebuild
  // without it fails on the damaged entry.
  log().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"entry 22");
  log().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"entry 23");
  EXPECT_FALSE(log().GetLastLimitStatus());
  EXPECT_EQ(ZipList(Archive()), before);
  EXPECT_TRUE(std::filesystem::exists(temp / BackupName(3 * 11 - 1)));
  log().End();
  EXPECT_EQ(Lines(Content()).size(), 1u);
}

}  // namespace
