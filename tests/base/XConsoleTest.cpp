// Console base: formatted printing, message lines, the hexadecimal dump, the
// version banner and the key wait, over a console that records what it is
// given and a factory with a stepped clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/XBuffer.h"
#include "base/XConsole.h"
#include "base/XDateTime.h"
#include "base/XFactory.h"
#include "base/XString.h"
#include "base/XTimer.h"
#include "XStringText.h"

namespace
{

// Records every print; keys come from a queue, optionally only after a
// number of key tests.
class RECORDER : public XCONSOLE
{
 public:
  // A null text is refused without a record; each other call adds one entry, so tests can compare
  // prints one call at a time.
  bool Print(const XCHAR* text) override
  {
    if (!text)
      return false;
    prints.push_back(Narrow(text));
    return true;
  }
  // Every call is counted. The answer stays false until more than keysafter tests have been made,
  // so with keysafter 40 the first 40 calls say no key.
  bool KBHit() override
  {
    tests++;
    return tests > keysafter && !keys.empty();
  }
  // Keys are taken from the back of the vector, so {'x', 'y'} gives 'y' first; an empty queue
  // gives 0, as the base console does.
  int GetChar() override
  {
    if (keys.empty())
      return 0;
    int key = keys.back();
    keys.pop_back();
    return key;
  }

  std::string All() const
  {
    std::string out;
    for (const std::string& p : prints)
      out += p;
    return out;
  }

  std::vector<std::string> prints;
  std::vector<int> keys;
  int keysafter = 0;
  int tests = 0;
};

// Every reading of the clock moves it on by a quarter of a second.
class STEPTIMER : public XTIMER
{
 public:
  // The += returns the new value, so the first reading is 250000 and every fourth reading adds a
  // whole second; two seconds have passed at the eighth reading.
  uint64_t GetMicroSecondsTickCounter() override { return tick += 250000; }
  uint64_t tick = 0;
};

class FIXEDDATETIME : public XDATETIME
{
 public:
  bool Read() override
  {
    SetYear(2026);
    return true;
  }
};

// The counts go up on each create and down on each delete, so TearDown can check that every timer
// and date-time the console made was given back.
class TESTFACTORY : public XFACTORY
{
 public:
  XTIMER* CreateTimer() override
  {
    timers++;
    return new STEPTIMER();
  }
  bool DeleteTimer(XTIMER* timer) override
  {
    timers--;
    delete timer;
    return true;
  }
  XDATETIME* CreateDateTime() override
  {
    datetimes++;
    return new FIXEDDATETIME();
  }
  bool DeleteDateTime(XDATETIME* datetime) override
  {
    datetimes--;
    delete datetime;
    return true;
  }
  int timers = 0;
  int datetimes = 0;
};

class ConsoleTest : public ::testing::Test
{
 protected:
  // The global factory is swapped for the test's factory; TearDown puts it back even after tests
  // that set xfactory to null.
  void SetUp() override
  {
    previous = xfactory;
    xfactory = &factory;
  }
  void TearDown() override
  {
    xfactory = previous;
    EXPECT_EQ(factory.timers, 0);
    EXPECT_EQ(factory.datetimes, 0);
  }

  TESTFACTORY factory;
  XFACTORY* previous = nullptr;
  RECORDER console;
};

TEST_F(ConsoleTest, BaseOperationsAndFormattedPrinting)
{
  XCONSOLE base;
  int width = 5, height = 5;
  EXPECT_FALSE(base.GetSize(width, height));
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  // The base has nowhere to print: it answers false and does not loop.
  EXPECT_FALSE(base.Print(u"text"));
  EXPECT_FALSE(base.Print(nullptr));
  EXPECT_TRUE(base.Printf(u"%d", 1));
  EXPECT_FALSE(base.KBHit());
  EXPECT_EQ(base.GetChar(), 0);

  // One Printf gives exactly one Print of the formatted text; a null format gives false and
  // records nothing.
  EXPECT_TRUE(console.Printf(u"%d items of %s", 3, u"wood"));
  EXPECT_TRUE(console.Printf(u"plain"));
  EXPECT_FALSE(console.Printf(nullptr));
  EXPECT_EQ(console.prints, (std::vector<std::string>{"3 items of wood", "plain"}));
}

TEST_F(ConsoleTest, MessageLines)
{
  struct CASE
  {
    const XCHAR* text;
    int indent;
    bool mark;
    bool lineend;
    const char* line;
  } cases[] = {
      {u"hello", 0, false, false, "hello"},
      {u"hello", 2, true, true, "  > hello\n"},
      {u"", 1, true, false, " > "},
      {nullptr, 0, false, true, "\n"},
  };
  for (const CASE& c : cases)
  {
    // The output starts as "old" so each case shows that FormatMessage replaces the text rather
    // than appending to it; All() joins the prints, so PrintMessage is checked whatever number of
    // Print calls it makes.
    XSTRING out(u"old");
    EXPECT_TRUE(console.FormatMessage(c.text, c.indent, c.mark, c.lineend, out));
    EXPECT_EQ(Narrow(out.Get()), c.line);
    console.prints.clear();
    EXPECT_TRUE(console.PrintMessage(c.text, c.indent, c.mark, c.lineend));
    EXPECT_EQ(console.All(), c.line);
  }
}

TEST_F(ConsoleTest, DataBlockLines)
{
  const uint8_t bytes[] = {0x41, 0x25, 0x0A};
  EXPECT_TRUE(console.PrintDataBlock(bytes, 3, 0, 8, true, true));
  // A 4-digit hex offset, three spaces, "XX " per byte, 15 spaces padding the five missing bytes
  // of the 8-byte line, a space, then the characters with 0x25 and 0x0A shown as '.'; the line end
  // is a print of its own.
  std::string line = "0000   41 25 0A " + std::string(15, ' ') + " A..";
  EXPECT_EQ(console.prints, (std::vector<std::string>{line, "\n"}));

  // Indent, no offset, no characters, the backslash and bytes around 0x80.
  console.prints.clear();
  const uint8_t more[] = {0x5C, 0x80, 0x81, 0x20, 0x7E};
  EXPECT_TRUE(console.PrintDataBlock(more, 5, 2, 4, false, true));
  // The second line pads three missing bytes: a space after "7E", nine spaces of padding and the
  // separator make 11. The backslash and 0x81 show as '.', while 0x80 passes through.
  EXPECT_EQ(console.prints, (std::vector<std::string>{"  5C 80 81 20  .\x80. ", "\n", "  7E" + std::string(11, ' ') + "~", "\n"}));

  console.prints.clear();
  XBUFFER buffer;
  buffer.Add(bytes, 3);
  EXPECT_TRUE(console.PrintDataBlock(buffer, 1, 16, false, false));
  // Thirteen missing bytes at three characters each make the 39 spaces.
  EXPECT_EQ(console.prints[0], " 41 25 0A " + std::string(39, ' '));

  console.prints.clear();
  EXPECT_FALSE(console.PrintDataBlock(nullptr, 3));
  EXPECT_FALSE(console.PrintDataBlock(bytes, 3, 0, 0));
  EXPECT_TRUE(console.PrintDataBlock(bytes, 0));
  EXPECT_TRUE(console.prints.empty());
}

// 20000 bytes would make 1250 lines of 16, but 641 lines are printed; the last starts at offset
// 0x2800, which is 640 × 16 = 10240.
TEST_F(ConsoleTest, LongDumpsStopAfterTheLineThatPassesTheLimit)
{
  std::vector<uint8_t> data(20000, 0x33);
  EXPECT_TRUE(console.PrintDataBlock(data.data(), data.size(), 0, 16, true, true));
  ASSERT_EQ(console.prints.size(), 641u * 2);
  EXPECT_EQ(console.prints[640 * 2].substr(0, 4), "2800");
}

TEST_F(ConsoleTest, VersionBanner)
{
#ifdef NDEBUG
  const std::string beta = " (Beta)";
  const std::string release = "";
#else
  const std::string beta = " (Beta+Debug)";
  const std::string release = " (Debug)";
#endif
  XSTRING out;
  EXPECT_TRUE(console.FormatVersion(u"Vantrel Demo", 0, 2, 0, 2024, out));
  EXPECT_EQ(Narrow(out.Get()), "Vantrel Demo 0.2.0" + beta + " Copyright (C) 2024-2026");
  EXPECT_TRUE(console.FormatVersion(u"App", 2, 1, 7, 2026, out));
  EXPECT_EQ(Narrow(out.Get()), "App 2.1.7" + release + " Copyright (C) 2026");

  EXPECT_TRUE(console.PrintVersion(u"App", 2, 1, 7, 2026));
  EXPECT_EQ(console.prints, (std::vector<std::string>{"App 2.1.7" + release + " Copyright (C) 2026"}));

  // Without a date-time there is no year to give.
  xfactory = nullptr;
  EXPECT_FALSE(console.FormatVersion(u"App", 1, 0, 0, 2020, out));
  EXPECT_FALSE(console.PrintVersion(u"App", 1, 0, 0, 2020));
  // A default factory gives false as well, as null does.
  XFACTORY empty;
  xfactory = &empty;
  EXPECT_FALSE(console.FormatVersion(u"App", 1, 0, 0, 2020, out));
}

TEST_F(ConsoleTest, WaitKeyEndsOnAKeyAndConsumesIt)
{
  // A key already waiting ends the wait at once.
  console.keys = {'x', 'y'};
  // Both waiting keys are read, and only the 78-space clearing line ending in '\r' is printed.
  EXPECT_TRUE(console.WaitKey(u"Press a key (%d)", 0, false, 0));
  EXPECT_TRUE(console.keys.empty());
  EXPECT_EQ(console.prints, (std::vector<std::string>{std::string(78, ' ') + "\r"}));

  // Without a limit it waits until a key comes.
  console.prints.clear();
  console.tests = 0;
  console.keysafter = 40;
  console.keys = {'k'};
  // With an indent of 1 and the mark, the line starts " > ", and a limit of 0 shows as "Wait 0".
  // The 40 refused key tests lead to 41 prints.
  EXPECT_TRUE(console.WaitKey(u"Wait %d", 1, true, 0));
  EXPECT_TRUE(console.keys.empty());
  ASSERT_EQ(console.prints.size(), 41u);
  EXPECT_EQ(console.prints[0], " > Wait 0" + std::string(28, ' ') + "\r");
}

TEST_F(ConsoleTest, WaitKeyRunsOutOfTime)
{
  // The stepped clock passes two seconds after a few turns.
  EXPECT_FALSE(console.WaitKey(u"Left %d", 0, false, 2));
  ASSERT_GE(console.prints.size(), 2u);
  EXPECT_EQ(console.prints[0], "Left 2" + std::string(28, ' ') + "\r");
  EXPECT_EQ(console.prints.back(), std::string(78, ' ') + "\r");

  // Without a factory there is no timer, so a timed wait fails.
  xfactory = nullptr;
  EXPECT_FALSE(console.WaitKey(u"x", 0, false, 1));
}

}  // namespace
