// Platform trace outputs: standard-error fallback, file target with its size
// limit, UDP peers on the loopback address, and many threads on one file.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platforms/Windows/XWindowsDebugCtrl.h"
#include "Platforms/host/HostSocket.h"
#include "TempFolder.h"
#include "base/XBuffer.h"

namespace
{

std::u16string Wide(const std::string& text)
{
  // Each byte becomes one UTF-16 unit unchanged, which keeps the same characters only for ASCII
  // bytes.
  return std::u16string(text.begin(), text.end());
}

// A trace with a name and version whose prefix is easy to read.
class TRACE : public XWINDOWSDEBUGCTRL
{
 public:
  TRACE()
  {
    // These set what kPrefix holds: the name and the version, each padded with blanks to a fixed
    // width.
    SetApplicationName(u"App", 3);
    SetApplicationVersion(0, 2, 0);
  }
};

// Every line a TRACE writes holds this text, after any level prefix.
const std::string kPrefix = "App                 0.2.0     ";

// A UDP receiver on 127.0.0.1 with a system-chosen port.
class RECEIVER
{
 public:
  RECEIVER()
  {
    socket = host::UDPSocketOpen();
    // Port 0 lets the system choose a free port; port stays 0 when the bind fails, which each test
    // asserts against.
    if(host::UDPSocketBind(socket, "127.0.0.1", 0)) port = host::SocketLocalPort(socket);
  }
  ~RECEIVER() { host::SocketClose(socket); }

  // One datagram, waiting at most two seconds; empty when none came.
  std::vector<uint8_t> Receive(int timeoutms = 2000)
  {
    // 70000 bytes exceed the largest UDP datagram, so none is cut; the vector then shrinks to what
    // arrived, or to empty on timeout or error.
    std::vector<uint8_t> bytes(70000);
    int got = host::UDPSocketReceive(socket, bytes.data(), bytes.size(), timeoutms);
    bytes.resize(got > 0 ? (size_t)got : 0);
    return bytes;
  }

  int socket = host::kNoSocket;
  uint16_t port = 0;
};

}  // namespace

TEST(XWindowsDebugCtrl, IsTheGlobalInstanceWhileItLives)
{
  // The constructor makes the TRACE the global instance and the destructor clears it, so none
  // exists before or after the scope.
  EXPECT_EQ(XDEBUGCTRL::GetInstance(), nullptr);
  {
    TempFolder folder;
    TRACE trace;
    EXPECT_EQ(XDEBUGCTRL::GetInstance(), &trace);
    trace.SetTarget(0, XDEBUGCTRLTYPE_FILE, Wide(folder / "macro.txt").c_str());
    // The macro reaches the file target through the global instance; level 0x21 gives the "01: "
    // prefix and the line ends in CR LF.
    XTRACE_PRINTCOLOR(0x21, u"value %d", 12);
    EXPECT_EQ(TempFolder::ReadText(folder / "macro.txt"), "01: " + kPrefix + "value 12\r\n");
  }
  EXPECT_EQ(XDEBUGCTRL::GetInstance(), nullptr);
}

TEST(XWindowsDebugCtrl, ViewerWithoutWindowWritesTextToStandardError)
{
  TempFolder folder;
  std::string path = folder / "stderr.txt";
  FILE* output = std::fopen(path.c_str(), "w+b");
  ASSERT_NE(output, nullptr);
  {
    TRACE trace;
    trace.SetSpecialOutput(output);
    // A special target writes to the stream given by SetSpecialOutput and ends lines with a plain
    // newline; one with an empty name sends nothing.
    trace.SetTarget(0, XDEBUGCTRLTYPE_SPECIAL, u"Trace viewer");
    trace.SetTarget(1, XDEBUGCTRLTYPE_SPECIAL, u"");
    trace.Print(0x22, u"to the %s", u"viewer");
    // Level 0x82 gets no level prefix, and é goes out as its two UTF-8 bytes.
    trace.Print(0x82, u"plain \u00E9");
    EXPECT_EQ(trace.GetTarget(0)->GetNSendings(), 2u);
    EXPECT_EQ(trace.GetTarget(1)->GetNSendings(), 0u);
  }
  std::fclose(output);
  EXPECT_EQ(TempFolder::ReadText(path), "02: " + kPrefix + "to the viewer\n" + kPrefix + "plain \xC3\xA9\n");
}

TEST(XWindowsDebugCtrl, FileTargetWritesPrefixLineAndCRLF)
{
  TempFolder folder;
  std::string path = folder / "trace.log";
  TRACE trace;
  trace.SetTarget(2, XDEBUGCTRLTYPE_FILE, Wide(path).c_str());
  // A path in a missing folder and an empty path leave their targets without a sending, while
  // target 2 still gets every line.
  trace.SetTarget(3, XDEBUGCTRLTYPE_FILE, Wide(folder / "missing/folder/trace.log").c_str());
  trace.SetTarget(4, XDEBUGCTRLTYPE_FILE, u"");

  trace.Print(0x23, u"a");
  trace.Print(0x42, u"b");
  trace.Print(0x83, u"c");
  trace.Print(0, u"d \u0141");  // 8-bit text keeps the low byte

  // Prefix per level: 0x23 gives "03: ", 0x42 four blanks, 0x83 and 0 none; U+0141 keeps its low
  // byte 0x41, the letter A.
  EXPECT_EQ(TempFolder::ReadText(path), "03: " + kPrefix + "a\r\n" + "    " + kPrefix + "b\r\n" + kPrefix + "c\r\n" +
                                          kPrefix + "d \x41\r\n");
  EXPECT_EQ(trace.GetTarget(2)->GetNSendings(), 4u);
  EXPECT_EQ(trace.GetTarget(3)->GetNSendings(), 0u);
  EXPECT_EQ(trace.GetTarget(4)->GetNSendings(), 0u);
}

TEST(XWindowsDebugCtrl, FileBeyondTheLargestSizeStartsAfresh)
{
  TempFolder folder;
  std::string full = folder / "full.log";
  std::string limit = folder / "limit.log";
  // One file just over 65536 bytes and one at exactly 65536 bracket the size limit.
  TempFolder::WriteText(full, std::string(65537, 'x'));
  TempFolder::WriteText(limit, std::string(65536, 'y'));

  TRACE trace;
  trace.SetTarget(0, XDEBUGCTRLTYPE_FILE, Wide(full).c_str());
  trace.SetTarget(1, XDEBUGCTRLTYPE_FILE, Wide(limit).c_str());
  trace.Print(0, u"next");

  // The larger file was emptied before the line was written; the one at the limit was appended to.
  EXPECT_EQ(TempFolder::ReadText(full), kPrefix + "next\r\n");
  EXPECT_EQ(TempFolder::ReadText(limit), std::string(65536, 'y') + kPrefix + "next\r\n");
}

TEST(XWindowsDebugCtrl, PacketOverLoopbackUDPParsesBackToTheSameFields)
{
  RECEIVER receiver;
  ASSERT_NE(receiver.port, 0);

  TRACE trace;
  // Both addresses must come back unchanged from ParsePacket.
  trace.SetPublicIP(0x01020304);
  trace.SetLocalIP(0x7F000001);
  XDEBUGCTRLTARGET* target = trace.GetTarget(1);
  target->SetType(XDEBUGCTRLTYPE_NET);
  target->SetAim(u"127.0.0.1");
  target->SetIP("127.0.0.1");
  target->SetPort(receiver.port);
  // OpenNet needs an address and a port on the target; both point at the loopback receiver.
  ASSERT_TRUE(trace.OpenNet(target));
  EXPECT_GE(target->GetNetHandle(), 0);

  trace.Print(0x24, u"over the wire %d", 99);
  std::vector<uint8_t> datagram = receiver.Receive();
  ASSERT_FALSE(datagram.empty());
  EXPECT_EQ(target->GetNSendings(), 1u);

  XBUFFER buffer;
  buffer.Add(datagram.data(), (unsigned int)datagram.size());
  uint32_t publicip = 0, localip = 0, nline = 0;
  uint8_t level = 0;
  XDATETIME datetime;
  XSTRING line;
  // ParsePacket takes the packet out of the buffer, empty afterwards, and gives back addresses,
  // level, line number, time and text; nline is 1 for the first line.
  ASSERT_TRUE(XDEBUGCTRL::ParsePacket(buffer, publicip, localip, level, nline, &datetime, line));
  EXPECT_EQ(publicip, 0x01020304u);
  EXPECT_EQ(localip, 0x7F000001u);
  EXPECT_EQ(level, 0x24);
  EXPECT_EQ(nline, 1u);
  EXPECT_EQ(std::u16string(line.Get()), Wide(kPrefix) + u"over the wire 99");
  EXPECT_GE(datetime.GetYear(), 2020);
  EXPECT_TRUE(datetime.GetMonth() >= 1 && datetime.GetMonth() <= 12);
  EXPECT_TRUE(buffer.IsEmpty());

  // The same datagram with one byte flipped is refused.
  datagram[datagram.size() / 2] ^= 0x40;
  buffer.Add(datagram.data(), (unsigned int)datagram.size());
  EXPECT_FALSE(XDEBUGCTRL::ParsePacket(buffer, publicip, localip, level, nline, &datetime, line));
}

TEST(XWindowsDebugCtrl, ClosedOrRefusedNetworkTargetsSendNothing)
{
  RECEIVER receiver;
  ASSERT_NE(receiver.port, 0);

  TRACE trace;
  XDEBUGCTRLTARGET* target = trace.GetTarget(0);
  target->SetType(XDEBUGCTRLTYPE_NET);
  target->SetPort(receiver.port);

  // CloseNet fails on a target never opened, and OpenNet fails while no IP is set, leaving the
  // handle at NOHANDLE.
  EXPECT_FALSE(trace.CloseNet(target));  // never opened
  EXPECT_FALSE(trace.OpenNet(target));   // no address
  EXPECT_EQ(target->GetNetHandle(), XDEBUGCTRLTARGET::NOHANDLE);

  // Off this machine: not without permission.
  target->SetIP("10.1.2.3");
  EXPECT_FALSE(trace.OpenNet(target));
  EXPECT_FALSE(target->IsNetOpen());

  target->SetIP("127.0.0.1");
  ASSERT_TRUE(trace.OpenNet(target));
  EXPECT_TRUE(trace.CloseNet(target));
  EXPECT_FALSE(trace.CloseNet(target));
  // Once closed, the target sends nothing and its count stays 0; the receiver waits only 200 ms
  // for that.
  trace.Print(0, u"nobody gets this");
  EXPECT_TRUE(receiver.Receive(200).empty());
  EXPECT_EQ(target->GetNSendings(), 0u);

  // Without a data-I/O layer a host name cannot be resolved: not opened.
  EXPECT_TRUE(trace.SetTarget(0, XDEBUGCTRLTYPE_NET, u"localhost:10225"));
  EXPECT_FALSE(target->IsNetOpen());
}

TEST(XWindowsDebugCtrl, EightThreadsNeverMixInsideALine)
{
  TempFolder folder;
  std::string path = folder / "threads.log";
  constexpr int kThreads = 8;
  constexpr int kLines = 100;
  {
    TRACE trace;
    trace.SetTarget(0, XDEBUGCTRLTYPE_FILE, Wide(path).c_str());
    std::vector<std::thread> threads;
    for(int t = 0; t < kThreads; t++)
    {
      threads.emplace_back([&trace, t] {
        // Each thread prints at level 0x20 plus its own number, so a line's "0t: " prefix must
        // name the same thread as its text.
        for(int i = 0; i < kLines; i++) trace.Print(0x20 | (t & 0x0F), u"thread %d line %d %s", t, i, u"payload");
      });
    }
    for(std::thread& thread : threads) thread.join();
    // Every call reached the file: 8 threads times 100 lines gives 800 lines and 800 sendings.
    EXPECT_EQ(trace.GetNLines(), (uint32_t)(kThreads * kLines));
    EXPECT_EQ(trace.GetTarget(0)->GetNSendings(), (uint32_t)(kThreads * kLines));
  }

  std::string text = TempFolder::ReadText(path);
  // Staying below 65536 bytes rules out the file starting afresh at its largest size, which would
  // drop earlier lines.
  ASSERT_LT(text.size(), 65536u);
  // getline cuts at the newline and leaves the carriage return, which the pattern expects at the
  // end.
  std::regex pattern("0([0-7]): App                 0\\.2\\.0     thread ([0-7]) line ([0-9]+) payload\r");
  std::vector<std::vector<bool>> seen(kThreads, std::vector<bool>(kLines, false));
  std::istringstream lines(text);
  std::string line;
  int count = 0;
  while(std::getline(lines, line))
  {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, pattern)) << line;
    // The prefix number and the text's thread number must agree, so no line mixes two threads.
    EXPECT_EQ(match[1], match[2]);
    int t = std::stoi(match[2]);
    int i = std::stoi(match[3]);
    ASSERT_LT(i, kLines);
    // seen fails on a duplicate line, and the final count shows none is missing.
    EXPECT_FALSE(seen[t][i]);
    seen[t][i] = true;
    count++;
  }
  EXPECT_EQ(count, kThreads * kLines);
}
