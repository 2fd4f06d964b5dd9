// The data-I/O test's worker over the real platform streams: it streams
// 200-byte blocks to the server of its settings, and ending its thread
// stops the stream at the next block. Its other exercises over loopback and
// fake devices: the TCP exchange with server discovery, the ping series and
// the USB reader, each ending with its worker.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platforms/TempFolder.h"
#include "Platforms/Windows/DIOWindowsStreamUSBLocalEnumDevices.h"
#include "Platforms/dataio/FakeDevices.h"
#include "Platforms/dataio/NetFixture.h"
#include "Platforms/host/HostNet.h"
#include "TestBaseDIOFunctions.h"
#include "TraceRecorder.h"
#include "base/XThread.h"

namespace
{

// A loopback UDP listener on a free port.
struct LISTENER
{
  LISTENER()
  {
    fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, (sockaddr*)&address, sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(fd, (sockaddr*)&address, &length);
    port = ntohs(address.sin_port);
  }
  ~LISTENER() { close(fd); }

  // The size of the next datagram and its sender, -1 after milliseconds
  // without one.
  long Receive(int milliseconds, std::string* sender = nullptr)
  {
    pollfd wait{fd, POLLIN, 0};
    if (poll(&wait, 1, milliseconds) <= 0) return -1;
    uint8_t data[2048];
    sockaddr_in from{};
    socklen_t length = sizeof(from);
    long got = recvfrom(fd, data, sizeof(data), 0, (sockaddr*)&from, &length);
    char text[INET_ADDRSTRLEN] = {0};
    inet_ntop(AF_INET, &from.sin_addr, text, sizeof(text));
    if (sender) *sender = text;
    return got;
  }

  int fd = -1;
  int port = 0;
};

// The trace lines so far, taken under the recorder's lock.
std::vector<std::u16string> Lines(TRACERECORDER& trace)
{
  std::lock_guard<std::mutex> guard(trace.lock);
  return trace.lines;
}

// How many lines end with the text.
int Count(TRACERECORDER& trace, const std::u16string& end)
{
  int count = 0;
  for(const std::u16string& line : Lines(trace))
    count += line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0;
  return count;
}

bool Has(TRACERECORDER& trace, const std::u16string& end)
{
  return Count(trace, end) > 0;
}

// A data-I/O factory whose USB enumerator reads a fake sysfs tree.
class FAKEUSBFACTORY : public DIOWINDOWSFACTORY
{
 public:
  DIOSTREAMENUMDEVICES* CreateStreamEnumDevices(DIOSTREAMENUMTYPE type) override
  {
    DIOSTREAMENUMDEVICES* made = DIOWINDOWSFACTORY::CreateStreamEnumDevices(type);
    if(made && type == DIOSTREAMENUMTYPE_USB_LOCAL)
      static_cast<DIOWINDOWSSTREAMUSBLOCALENUMDEVICES*>(made)->SetRoots(sysfs.c_str(), dev.c_str());
    return made;
  }
  std::string sysfs;
  std::string dev;
};


}  // namespace

class TestBaseDIOFunctionsTest : public NetFixture
{
 protected:
  void TearDown() override
  {
    unsetenv(TESTBASEDIOFUNCTIONS_PORTSETTING);
    NetFixture::TearDown();
  }

  // Whether the worker has left its exercise (it pauses itself then).
  static bool Finished(TESTBASEDIOFUNCTIONS& test, int milliseconds)
  {
    return WaitFor([&] { return test.GetThread()->GetStatus() != XTHREADSTATUS_RUN; }, milliseconds);
  }

  // A test whose worker runs the exercise, the discovery on the port.
  static std::unique_ptr<TESTBASEDIOFUNCTIONS> Exercise(TESTBASEDIOFUNCTIONS_EXERCISE exercise, int discoveryport = 0)
  {
    auto test = std::make_unique<TESTBASEDIOFUNCTIONS>(nullptr);
    test->SetExercise(exercise);
    if(discoveryport) test->SetDiscoveryPort(discoveryport);
    return test;
  }
};

TEST_F(TestBaseDIOFunctionsTest, WorkerStreamsBlocksUntilItsThreadEnds)
{
  LISTENER listener;
  setenv(TESTBASEDIOFUNCTIONS_PORTSETTING, std::to_string(listener.port).c_str(), 1);
  auto test = std::make_unique<TESTBASEDIOFUNCTIONS>(nullptr);
  ASSERT_NE(test->GetThread(), nullptr);
  EXPECT_EQ(test->GetServerPort(), listener.port);
  ASSERT_TRUE(test->GetThread()->Ini(true));

  for (int c = 0; c < 10; c++)
  {
    std::string sender;
    ASSERT_EQ(listener.Receive(5000, &sender), TESTBASEDIOFUNCTIONS_BLOCKSIZE) << "block " << c;
    EXPECT_EQ(sender, "127.0.0.1");
  }

  // The worker leaves its exchange at the next block: End does not give up
  // on it, and nothing more is sent.
  EXPECT_TRUE(test->GetThread()->End());
  EXPECT_EQ(test->GetThread()->GetStatus(), XTHREADSTATUS_END);
  const uint32_t sent = test->GetBlocksSent();
  EXPECT_GE(sent, 10u);
  while (listener.Receive(100) > 0)
  {
  }
  EXPECT_EQ(listener.Receive(200), -1);
  EXPECT_EQ(test->GetBlocksSent(), sent);
  test.reset();
}

TEST_F(TestBaseDIOFunctionsTest, DeletingTheTestEndsARunningWorker)
{
  LISTENER listener;
  setenv(TESTBASEDIOFUNCTIONS_PORTSETTING, std::to_string(listener.port).c_str(), 1);
  auto test = std::make_unique<TESTBASEDIOFUNCTIONS>(nullptr);
  ASSERT_TRUE(test->GetThread()->Ini(true));
  ASSERT_EQ(listener.Receive(5000), TESTBASEDIOFUNCTIONS_BLOCKSIZE);
  test.reset();
  while (listener.Receive(100) > 0)
  {
  }
  EXPECT_EQ(listener.Receive(200), -1);
}

TEST_F(TestBaseDIOFunctionsTest, TCPClientFindsTheServerAndSendsItsLine)
{
  TRACERECORDER trace;
  const int discovery = FreePort(SOCK_DGRAM);
  setenv(TESTBASEDIOFUNCTIONS_PORTSETTING, std::to_string(FreePort(SOCK_STREAM)).c_str(), 1);
  auto client = Exercise(TESTBASEDIOFUNCTIONS_EXERCISE_TCPCLIENT, discovery);
  auto server = Exercise(TESTBASEDIOFUNCTIONS_EXERCISE_TCPSERVER, discovery);
  EXPECT_EQ(client->GetDiscoveryPort(), discovery);
  EXPECT_EQ(client->GetBroadcastAddress().Compare(u"127.255.255.255"), 0) << "discovery stays on the machine";

  // The client listens first; the server announces itself while it waits.
  ASSERT_TRUE(client->GetThread()->Ini(true));
  ASSERT_TRUE(server->GetThread()->Ini(true));
  ASSERT_TRUE(Finished(*server, 12000)) << "the server got its line and left";
  ASSERT_TRUE(Finished(*client, 5000));

  EXPECT_TRUE(Has(trace, u"Modo Servidor: Si\n"));
  EXPECT_TRUE(Has(trace, u"Modo Servidor: No\n"));
  EXPECT_TRUE(Has(trace, u"Found Server in: 127.0.0.1 "));
  EXPECT_TRUE(Has(trace, u"Open Client..."));
  EXPECT_TRUE(Has(trace, u"> Line: Hola radiola\n "));
  EXPECT_TRUE(Has(trace, u"Open Server..."));
  EXPECT_TRUE(Has(trace, u"< Line: Hola radiola "));
  EXPECT_EQ(Count(trace, u"Close..."), 2);
}

TEST_F(TestBaseDIOFunctionsTest, WaitingTCPRolesEndWithTheirWorker)
{
  TRACERECORDER trace;
  setenv(TESTBASEDIOFUNCTIONS_PORTSETTING, std::to_string(FreePort(SOCK_STREAM)).c_str(), 1);
  // Each on a discovery port of its own: the server waits for a client that
  // never comes, the client searches for a server it never finds.
  auto server = Exercise(TESTBASEDIOFUNCTIONS_EXERCISE_TCPSERVER, FreePort(SOCK_DGRAM));
  auto client = Exercise(TESTBASEDIOFUNCTIONS_EXERCISE_TCPCLIENT, FreePort(SOCK_DGRAM));
  ASSERT_TRUE(server->GetThread()->Ini(true));
  ASSERT_TRUE(client->GetThread()->Ini(true));
  EXPECT_FALSE(Finished(*server, 300));
  EXPECT_FALSE(Finished(*client, 0));

  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(server->GetThread()->End());
  EXPECT_TRUE(client->GetThread()->End());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_TRUE(Has(trace, u"Close...")) << "the server closes its stream";
  EXPECT_FALSE(Has(trace, u"< Line: "));
  EXPECT_FALSE(Has(trace, u"Found Server in: "));
  server.reset();
  client.reset();
}

TEST_F(TestBaseDIOFunctionsTest, TCPServerOnAPortInUseLeaves)
{
  // Something else listens on the data port.
  int holder = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  ASSERT_EQ(bind(holder, (sockaddr*)&address, sizeof(address)), 0);
  ASSERT_EQ(listen(holder, 1), 0);
  socklen_t length = sizeof(address);
  getsockname(holder, (sockaddr*)&address, &length);
  setenv(TESTBASEDIOFUNCTIONS_PORTSETTING, std::to_string(ntohs(address.sin_port)).c_str(), 1);

  TRACERECORDER trace;
  auto server = Exercise(TESTBASEDIOFUNCTIONS_EXERCISE_TCPSERVER, FreePort(SOCK_DGRAM));
  ASSERT_TRUE(server->GetThread()->Ini(true));
  EXPECT_TRUE(Finished(*server, 5000)) << "the server does not wait for ever";
  EXPECT_TRUE(Has(trace, u"Close..."));
  EXPECT_FALSE(Has(trace, u"< Line: "));
  server.reset();
  close(holder);
}

TEST_F(TestBaseDIOFunctionsTest, PingSeriesTracesEachReply)
{
  bool pingsocket = false;
  int probe = host::ICMPSocketOpen(pingsocket);
  if(probe == host::kNoSocket) GTEST_SKIP() << "no ICMP socket may be opened here";
  host::SocketClose(probe);

  TRACERECORDER trace;
  auto test = Exercise(TESTBASEDIOFUNCTIONS_EXERCISE_PING);
  ASSERT_TRUE(test->GetThread()->Ini(true));
  // The first series, then the worker is ended: the series stop there.
  ASSERT_TRUE(WaitFor([&] { return Has(trace, u"Respuestas 3 "); }, 8000));
  EXPECT_TRUE(test->GetThread()->End());
  EXPECT_TRUE(Has(trace, u"do..."));
  const int series = Count(trace, u"Respuestas 3 ");
  EXPECT_GE(series, 1);
  EXPECT_LE(series, 2);

  int replies = 0;
  for(const std::u16string& line : Lines(trace))
  {
    const std::u16string head = u"Respuesta desde 127.0.0.1: bytes=32 tiempo=";
    size_t at = line.find(head);
    if(at == std::u16string::npos) continue;
    replies++;
    std::u16string rest = line.substr(at + head.size());
    size_t ms = rest.find(u"ms TTL=");
    ASSERT_NE(ms, std::u16string::npos) << std::string(rest.begin(), rest.end());
    for(size_t c = 0; c < ms; c++) EXPECT_TRUE(rest[c] >= u'0' && rest[c] <= u'9');
    EXPECT_EQ(rest.substr(ms), u"ms TTL=64 ");
  }
  EXPECT_EQ(replies, 3 * series);
}

TEST_F(TestBaseDIOFunctionsTest, USBReaderTracesWhatTheDeviceSends)
{
  // A fake sysfs tree: a hub and a device of vendor and product 0 whose
  // HID node is a pseudo-terminal.
  PTY pty;
  ASSERT_FALSE(pty.path.empty());
  TempFolder tree;
  FAKEUSBFACTORY factory;
  factory.sysfs = tree / "sys";
  factory.dev = tree / "dev";
  WriteAttributes(factory.sysfs + "/1-1", {{"idVendor", "05e3"}, {"idProduct", "0608"}, {"bDeviceClass", "09"},
                                           {"bNumInterfaces", " 1"}, {"busnum", "1"}, {"devnum", "2"}});
  WriteAttributes(factory.sysfs + "/1-2", {{"idVendor", "0000"}, {"idProduct", "0000"}, {"bDeviceClass", "00"},
                                           {"bNumInterfaces", " 1"}, {"busnum", "1"}, {"devnum", "3"}});
  WriteAttributes(factory.sysfs + "/1-2:1.0", {{"bInterfaceClass", "03"}, {"bInterfaceNumber", "00"}});
  WriteAttributes(factory.sysfs + "/1-2:1.0/0003:0000:0000.0001/hidraw/hidraw4", {{"dev", "243:4"}});
  std::filesystem::create_directories(factory.dev);
  std::filesystem::create_symlink(pty.path, factory.dev + "/hidraw4");
  DIOFACTORY* previous = DIOFACTORY::GetInstance();
  DIOFACTORY::SetInstance(&factory);

  TRACERECORDER trace;
  auto test = Exercise(TESTBASEDIOFUNCTIONS_EXERCISE_USBREADER);
  ASSERT_TRUE(test->GetThread()->Ini(true));
  ASSERT_TRUE(WaitFor([&] { return Has(trace, u"Open USB Stream"); }));
  EXPECT_TRUE(Has(trace, u"Search USB device: Product ID 00000000, Vendor ID 00000000"));
  EXPECT_TRUE(Has(trace, std::u16string(53, u'-')));
  EXPECT_TRUE(Has(trace, u"USB enum:"));
  EXPECT_TRUE(Has(trace, u"Create USB CFG"));
  EXPECT_TRUE(Has(trace, u"Create USB Stream"));
  EXPECT_FALSE(Has(trace, u"Device not found!"));

  // Each character becomes one line, in order: the lines after the open,
  // each a blank (the end of the trace's prefix) and the character.
  ASSERT_EQ(write(pty.master, "Qz!", 3), 3);
  auto characters = [&] {
    std::u16string got;
    bool open = false;
    for(const std::u16string& line : Lines(trace))
    {
      if(open && line.size() >= 2 && line[line.size() - 2] == u' ') got += line.back();
      open = open || line.ends_with(u"Open USB Stream");
    }
    return got;
  };
  ASSERT_TRUE(WaitFor([&] { return characters().size() >= 3; }));
  EXPECT_EQ(characters(), u"Qz!");

  // The device goes away: the reader leaves by itself.
  pty.HangUp();
  EXPECT_TRUE(Finished(*test, 7000));
  test.reset();
  DIOFACTORY::SetInstance(previous);
}

TEST_F(TestBaseDIOFunctionsTest, USBReaderWithoutTheDeviceStops)
{
  TempFolder tree;
  FAKEUSBFACTORY factory;
  factory.sysfs = tree / "sys";
  factory.dev = tree / "dev";
  WriteAttributes(factory.sysfs + "/1-3", {{"idVendor", "046d"}, {"idProduct", "c077"}, {"bDeviceClass", "00"},
                                           {"bNumInterfaces", " 1"}, {"busnum", "1"}, {"devnum", "3"}});
  DIOFACTORY* previous = DIOFACTORY::GetInstance();
  DIOFACTORY::SetInstance(&factory);

  TRACERECORDER trace;
  auto test = Exercise(TESTBASEDIOFUNCTIONS_EXERCISE_USBREADER);
  ASSERT_TRUE(test->GetThread()->Ini(true));
  EXPECT_TRUE(Finished(*test, 5000));
  EXPECT_TRUE(Has(trace, u"\nDevice not found!"));
  EXPECT_FALSE(Has(trace, u"Create USB CFG"));
  test.reset();
  DIOFACTORY::SetInstance(previous);
}
