// Trace controller: line layout, prefixes, the data-block dump and targets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/XBuffer.h"
#include "base/XDebugCtrl.h"

namespace
{

// Turns a possibly null XCHAR string into a u16string, with null giving an empty one, so
// expectations can compare with ==.
std::u16string Text(const XCHAR* text)
{
  return text ? std::u16string(text) : std::u16string();
}

// A controller whose outputs record what they are given.
class RECORDINGDEBUGCTRL : public XDEBUGCTRL
{
 public:
  // One output call: type 1 for special, 2 for file and 3 for network targets, with the level and
  // text received.
  struct LINE
  {
    int type;
    uint8_t level;
    std::u16string text;
  };

  void PrintSpecial(XDEBUGCTRLTARGET* target, uint8_t level, const XCHAR* line) override
  {
    lines.push_back({1, level, Text(line)});
  }
  void PrintFile(XDEBUGCTRLTARGET* target, uint8_t level, const XCHAR* line) override
  {
    lines.push_back({2, level, Text(line)});
  }
  void PrintNet(XDEBUGCTRLTARGET* target, uint8_t level, const XCHAR* line) override
  {
    lines.push_back({3, level, Text(line)});
  }
  // Records the target's resolved address before the permission check, so refused attempts are
  // listed too. Each granted open gets a distinct handle, starting at 101.
  bool OpenNet(XDEBUGCTRLTARGET* target) override
  {
    opened.push_back(target->GetIP());
    if(!IsNetTargetAllowed(target)) return false;
    target->SetNetHandle(100 + (int)opened.size());
    return true;
  }
  // Only an open target can be closed. closed counts the sockets given back, which the reopen
  // checks compare.
  bool CloseNet(XDEBUGCTRLTARGET* target) override
  {
    if(!target->IsNetOpen()) return false;
    target->SetNetHandle(XDEBUGCTRLTARGET::NOHANDLE);
    closed++;
    return true;
  }

  std::vector<LINE> lines;
  std::vector<std::string> opened;
  int closed = 0;
};

// Look-ups answered from fixed values, counting the calls.
class FIXEDLOOKUP : public XDEBUGCTRLNETLOOKUP
{
 public:
  bool ResolveURL(const XCHAR* host, XSTRING& ip) override
  {
    resolves++;
    ip.Empty();
    std::u16string name(host);
    if(name == u"viewer") return ip.Set("127.0.0.1");
    if(name == u"collector") return ip.Set("10.1.2.3");
    if(name == u"moving") return ip.Set(++moves % 2 ? "127.0.0.2" : "127.0.0.3");
    return false;
  }
  // Both address look-ups count their calls, so the checks can tell whether and how often the
  // controller asked.
  bool GetLocalIP(uint32_t& ip) override
  {
    locals++;
    ip = 0xC0A8010A;
    return true;
  }
  bool GetPublicIP(uint32_t& ip) override
  {
    publics++;
    ip = 0x01020304;
    return true;
  }
  int resolves = 0;
  int moves = 0;
  int locals = 0;
  int publics = 0;
};

}  // namespace

TEST(XDebugCtrl, LineStartsWithNameAndVersionOfFixedWidths)
{
  // Expected line: the application name padded or cut to 20 characters, then the version padded or
  // cut to 10, then the formatted text. "Vantrel Demo" (12 characters) gets 8 spaces and "0.2.0"
  // gets 5. Without a name the name column is absent, and "10.200.3000" (11 characters) loses its
  // last digit.
  struct CASE
  {
    const XCHAR* name;
    int major, minor, build;
    const XCHAR* expected;
  } cases[] = {
    {u"Vantrel Demo", 0, 2, 0, u"Vantrel Demo        0.2.0     hello 7"},
    {u"ABCDEFGHIJKLMNOPQRSTUVWXY", 0, 2, 0, u"ABCDEFGHIJKLMNOPQRST0.2.0     hello 7"},
    {u"abc", 1, 2, 3, u"abc                 1.2.3     hello 7"},
    {nullptr, 10, 200, 3000, u"10.200.300hello 7"},
  };
  for(const CASE& test : cases)
  {
    RECORDINGDEBUGCTRL trace;
    if(test.name) trace.SetApplicationName(test.name, (int)std::u16string(test.name).size());
    trace.SetApplicationVersion(test.major, test.minor, test.build);
    // A file target is needed for Print to produce a recorded line.
    ASSERT_TRUE(trace.SetTarget(0, XDEBUGCTRLTYPE_FILE, u"trace.txt"));
    EXPECT_TRUE(trace.Print(0x23, u"%s %d", u"hello", 7));
    ASSERT_EQ(trace.lines.size(), 1u);
    EXPECT_EQ(trace.lines[0].text, std::u16string(test.expected));
    EXPECT_EQ(trace.lines[0].level, 0x23);
  }
}

TEST(XDebugCtrl, EveryTargetGetsTheLineByItsTypeAndLinesAreCounted)
{
  RECORDINGDEBUGCTRL trace;
  XSTRING name(u"App");
  trace.SetApplicationName(name);
  trace.SetTarget(4, XDEBUGCTRLTYPE_SPECIAL, u"viewer");
  trace.SetTarget(1, XDEBUGCTRLTYPE_FILE, u"file.txt");
  trace.Print(0x84, u"error");
  // A null format still produces a line, holding only the name and version columns.
  trace.Print(0, nullptr);

  // Two prints to two targets give four lines; within each print, targets receive the line in
  // index order.
  ASSERT_EQ(trace.lines.size(), 4u);
  EXPECT_EQ(trace.lines[0].type, 2);  // index 1 before index 4
  EXPECT_EQ(trace.lines[1].type, 1);
  EXPECT_EQ(trace.lines[0].text, u"App                 0.0.0     error");
  EXPECT_EQ(trace.lines[2].text, u"App                 0.0.0     ");
  // Counts Print calls, not the lines handed to targets.
  EXPECT_EQ(trace.GetNLines(), 2u);
}

TEST(XDebugCtrl, PrefixOfTheLevelByte)
{
  struct CASE
  {
    uint8_t level;
    const XCHAR* prefix;
  } cases[] = {
    {0x23, u"03: "}, {0x22, u"02: "}, {0x42, u"    "}, {0x61, u"  "}, {0x83, u""}, {0xA3, u""}, {0, u""}, {0x03, u""},
  };
  for(const CASE& test : cases)
  {
    // Starts non-empty, so levels whose prefix is empty show that the old text was cleared.
    XSTRING prefix(u"old");
    XDEBUGCTRL::GeneratePrefix(test.level, prefix);
    EXPECT_EQ(Text(prefix.Get()), std::u16string(test.prefix)) << (int)test.level;
  }
}

TEST(XDebugCtrl, HeaderIsPaddedWithDashesAndNotFormatted)
{
  RECORDINGDEBUGCTRL trace;
  trace.SetTarget(0, XDEBUGCTRLTYPE_FILE, u"f");
  trace.PrintHeader(u"100% %s");
  trace.PrintHeader(nullptr);
  ASSERT_EQ(trace.lines.size(), 2u);
  // With no name set, the first 10 characters are the padded version "0.0.0", which is skipped
  // here.
  std::u16string withText = trace.lines[0].text.substr(10);
  // A header line is 64 characters: "--- ", the text, one space, then dashes. "--- 100% %s " takes
  // 12 of them, leaving 52 dashes, and "%s" stays as written because the text is not treated as a
  // format.
  EXPECT_EQ(withText, u"--- 100% %s " + std::u16string(64 - 12, u'-'));
  // A null header text gives 64 dashes.
  EXPECT_EQ(trace.lines[1].text.substr(10), std::u16string(64, u'-'));
  EXPECT_EQ(trace.lines[0].level, 0);
}

TEST(XDebugCtrl, DataBlockLines)
{
  RECORDINGDEBUGCTRL trace;
  trace.SetTarget(0, XDEBUGCTRLTYPE_FILE, u"f");
  const uint8_t bytes[] = {0x41, 0x00, 0x25, 0x5C, 0x80, 0x81, 0x7E, 0x20, 0x1F, 0x42};
  // Two leading spaces, eight bytes per row, with offset and text columns. In the text column
  // 0x00, 0x25, 0x5C, 0x81 and 0x1F show as '.', while 0x41, 0x80, 0x7E and 0x20 appear as
  // themselves.
  EXPECT_TRUE(trace.PrintDataBlock(0x05, bytes, sizeof(bytes), 2, 8, true, true));
  ASSERT_EQ(trace.lines.size(), 2u);
  EXPECT_EQ(trace.lines[0].text.substr(10), std::u16string(u"  0000   41 00 25 5C 80 81 7E 20  A...\u0080.~ "));
  // The short last row is padded with spaces to the width of eight hex bytes, so its text column
  // lines up with the row above.
  EXPECT_EQ(trace.lines[1].text.substr(10), std::u16string(u"  0008   1F 42                    .B"));
  EXPECT_EQ(trace.lines[1].level, 0x05);

  trace.lines.clear();
  // No margin, four bytes per row, no offset and no text; the missing fourth byte leaves three
  // spaces.
  EXPECT_TRUE(trace.PrintDataBlock(0, bytes, 3, 0, 4, false, false));
  ASSERT_EQ(trace.lines.size(), 1u);
  EXPECT_EQ(trace.lines[0].text.substr(10), std::u16string(u"41 00 25    "));

  // A null data pointer is refused.
  EXPECT_FALSE(trace.PrintDataBlock(0, nullptr, 3));

  // The buffer form dumps the buffer's bytes the same way.
  trace.lines.clear();
  XBUFFER buffer;
  buffer.Add(bytes, 3);
  EXPECT_TRUE(trace.PrintDataBlock(0, buffer, 0, 4, false, false));
  ASSERT_EQ(trace.lines.size(), 1u);
  EXPECT_EQ(trace.lines[0].text.substr(10), std::u16string(u"41 00 25    "));
  XBUFFER empty;
  // An empty buffer is refused.
  EXPECT_FALSE(trace.PrintDataBlock(0, empty));
}

TEST(XDebugCtrl, DataBlockStopsAfterTenKilobytes)
{
  RECORDINGDEBUGCTRL trace;
  trace.SetTarget(0, XDEBUGCTRLTYPE_FILE, u"f");
  std::vector<uint8_t> bytes(20000, 0x33);
  // At 16 bytes per row, all 20000 bytes would take 1250 rows.
  trace.PrintDataBlock(0, bytes.data(), bytes.size(), 1, 16, true, true);
  // Rows start at offsets 0x0000 through 0x2800 (10240), which makes 641 rows. The row starting
  // exactly at 10240 is included, then the dump stops.
  EXPECT_EQ(trace.lines.size(), 641u);
  EXPECT_EQ(trace.lines.back().text.substr(10, 5), u" 2800");
}

TEST(XDebugCtrl, SetAndAddTargets)
{
  RECORDINGDEBUGCTRL trace;
  // There are five slots: index 5 is refused, and after slot 2 is set only four AddTarget calls
  // succeed. A null aim is refused as well.
  EXPECT_FALSE(trace.SetTarget(5, XDEBUGCTRLTYPE_FILE, u"f"));
  EXPECT_FALSE(trace.SetTarget(-1, XDEBUGCTRLTYPE_FILE, u"f"));
  EXPECT_FALSE(trace.SetTarget(0, XDEBUGCTRLTYPE_FILE, nullptr));
  for(int i = 0; i < XDEBUGCTRL_MAXNTARGETS; i++) EXPECT_EQ(trace.GetTarget(i)->GetType(), XDEBUGCTRLTYPE_NONE);
  EXPECT_EQ(trace.GetTarget(5), nullptr);

  std::u16string longaim(300, u'x');
  EXPECT_TRUE(trace.SetTarget(2, XDEBUGCTRLTYPE_FILE, longaim.c_str()));
  // Aims longer than 255 characters are cut to 255.
  EXPECT_EQ(Text(trace.GetTarget(2)->GetAim()), std::u16string(255, u'x'));

  // AddTarget fills the four free slots and leaves the file target in slot 2 alone; a fifth call
  // finds no free slot.
  for(int i = 0; i < 4; i++) EXPECT_TRUE(trace.AddTarget(XDEBUGCTRLTYPE_SPECIAL, u"v"));
  EXPECT_FALSE(trace.AddTarget(XDEBUGCTRLTYPE_SPECIAL, u"v"));
  EXPECT_EQ(trace.GetTarget(2)->GetType(), XDEBUGCTRLTYPE_FILE);
}

TEST(XDebugCtrl, NetworkTargetWithoutDataIOHasNoAddressAndIsNotOpened)
{
  RECORDINGDEBUGCTRL trace;
  // The aim is split at the colon into host and port.
  EXPECT_TRUE(trace.SetTarget(0, XDEBUGCTRLTYPE_NET, u"127.0.0.1:10225"));
  XDEBUGCTRLTARGET* target = trace.GetTarget(0);
  EXPECT_EQ(Text(target->GetAim()), u"127.0.0.1");
  EXPECT_EQ(target->GetPort(), 10225);
  // Without a look-up object nothing is resolved: the IP stays empty, the target stays closed and
  // both own addresses stay 0.
  EXPECT_STREQ(target->GetIP(), "");
  EXPECT_FALSE(target->IsNetOpen());
  EXPECT_EQ(trace.GetLocalIP(), 0u);
  EXPECT_EQ(trace.GetPublicIP(), 0u);

  // Not "host:port".
  for(const XCHAR* aim : {u"viewer", u"viewer:", u":10", u"viewer:12a", u"viewer:70000"})
    EXPECT_FALSE(trace.SetTarget(1, XDEBUGCTRLTYPE_NET, aim)) << std::string(aim, aim + std::u16string(aim).size());
}

TEST(XDebugCtrl, NetworkTargetsResolveAndOnlyLoopbackOpensByDefault)
{
  RECORDINGDEBUGCTRL trace;
  FIXEDLOOKUP lookup;
  trace.SetNetLookup(&lookup);

  EXPECT_TRUE(trace.SetTarget(0, XDEBUGCTRLTYPE_NET, u"viewer:10225"));
  EXPECT_STREQ(trace.GetTarget(0)->GetIP(), "127.0.0.1");
  EXPECT_TRUE(trace.GetTarget(0)->IsNetOpen());
  EXPECT_EQ(trace.GetLocalIP(), 0xC0A8010Au);
  // The public address is an outside look-up: not without permission.
  EXPECT_EQ(lookup.publics, 0);
  EXPECT_EQ(trace.GetPublicIP(), 0u);

  EXPECT_TRUE(trace.SetTarget(1, XDEBUGCTRLTYPE_NET, u"collector:20000"));
  EXPECT_STREQ(trace.GetTarget(1)->GetIP(), "10.1.2.3");
  EXPECT_FALSE(trace.GetTarget(1)->IsNetOpen());
  EXPECT_EQ(lookup.locals, 1);  // known after the first target

  EXPECT_TRUE(trace.SetTarget(2, XDEBUGCTRLTYPE_NET, u"unknown:1"));
  // A name the look-up cannot resolve leaves the IP empty and the target closed.
  EXPECT_STREQ(trace.GetTarget(2)->GetIP(), "");
  EXPECT_FALSE(trace.GetTarget(2)->IsNetOpen());

  trace.SetAllowRemoteTargets(true);
  // Setting the target again after permission is given opens it, and the public address is looked
  // up once.
  EXPECT_TRUE(trace.SetTarget(1, XDEBUGCTRLTYPE_NET, u"collector:20000"));
  EXPECT_TRUE(trace.GetTarget(1)->IsNetOpen());
  EXPECT_EQ(lookup.publics, 1);
  EXPECT_EQ(trace.GetPublicIP(), 0x01020304u);

  // Setting an open target again closes its socket first; a target that
  // turns into a file target gives its socket back.
  int closedBefore = trace.closed;
  trace.SetTarget(0, XDEBUGCTRLTYPE_NET, u"viewer:10226");
  EXPECT_EQ(trace.closed, closedBefore + 1);
  // Switching to the file type clears the net handle.
  trace.SetTarget(0, XDEBUGCTRLTYPE_FILE, u"file");
  EXPECT_FALSE(trace.GetTarget(0)->IsNetOpen());

  trace.SetTarget(3, XDEBUGCTRLTYPE_NET, u"moving:1");
  bool changed = false;
  EXPECT_TRUE(trace.ResolveAllNetTargets(changed));
  EXPECT_TRUE(changed);

  closedBefore = trace.closed;
  EXPECT_TRUE(trace.ReopenAllNetTargets());
  // Target 0 is now a file target and target 2 never opened, so only the two open targets are
  // closed and reopened.
  EXPECT_EQ(trace.closed, closedBefore + 2);  // targets 1 and 3
  EXPECT_TRUE(trace.GetTarget(1)->IsNetOpen());
}

TEST(XDebugCtrl, CRC16OfCheckText)
{
  const char* check = "123456789";
  // 0x29B1 is the standard check value of CRC-16/CCITT-FALSE for "123456789"; the empty input
  // returns the initial value 0xFFFF.
  EXPECT_EQ(XDEBUGCTRL::CRC16(reinterpret_cast<const uint8_t*>(check), 9), 0x29B1);
  EXPECT_EQ(XDEBUGCTRL::CRC16(nullptr, 0), 0xFFFF);
}

TEST(XDebugCtrl, MacroDoesNothingWithoutAGlobalInstance)
{
  // No global instance is set, so the macro must do nothing, with or without arguments.
  ASSERT_EQ(XDEBUGCTRL::GetInstance(), nullptr);
  XTRACE_PRINTCOLOR(0x84, u"nobody listens %d", 1);
  XTRACE_PRINTCOLOR(0, u"no arguments");
  SUCCEED();
}
