// Server discovery: the signal's bytes against Python's zlib, its checks,
// and searches over the loopback broadcast address, also with a TCP server
// announcing itself.
#include <gtest/gtest.h>

#include <string>

#include "NetFixture.h"
#include "Platforms/TempFolder.h"
#include "Platforms/files/Python.h"
#include "dataio/DIOStreamTCPIP.h"
#include "dataio/DIOStreamUDP.h"
#include "dataio/DIOStreamUDPLocalEnumServers.h"

namespace
{

std::string Hex(const uint8_t* data, size_t size)
{
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for(size_t i = 0; i < size; i++)
  {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

}  // namespace

class DIOStreamUDPLocalEnumServersTest : public NetFixture
{
 protected:
  // A search or announcement on the loopback broadcast address.
  void Local(DIOSTREAMUDPLOCALENUMSERVERS& servers, uint32_t id, int port)
  {
    servers.SetID(id);
    servers.SetPort(port);
    servers.GetConfig()->GetBroadcastAddress()->Set(u"127.255.255.255");
  }
  // Announces until the search is over (at most 5 s).
  void AnnounceWhileSearching(DIOSTREAMUDPLOCALENUMSERVERS& search, std::vector<DIOSTREAMUDPLOCALENUMSERVERS*> announcers)
  {
    WaitFor([&] {
      for(auto* announcer : announcers) announcer->SendSignal();
      return !search.IsSearching();
    });
  }
};

TEST_F(DIOStreamUDPLocalEnumServersTest, SignalBytesAndChecks)
{
  uint8_t signal[DIOSTREAMUDPLOCALENUMSERVERS_SIGNALSIZE];
  DIOSTREAMUDPLOCALENUMSERVERS::BuildSignal(0x00ABCDEF, signal);
  ASSERT_EQ(sizeof(signal), 76u);
  if(HavePython())
  {
    TempFolder folder;
    std::string expected = RunPython(folder.path,
                                     "import struct, zlib\n"
                                     "t = 'QOR Broadcast message ID [00ABCDEF]'.encode('utf-16-le')\n"
                                     "print((struct.pack('>I', zlib.crc32(t)) + t + b'\\0\\0').hex())\n",
                                     "");
    EXPECT_EQ(Hex(signal, sizeof(signal)) + "\n", expected);
  }
  EXPECT_TRUE(DIOSTREAMUDPLOCALENUMSERVERS::CheckSignal(signal, 76, 0x00ABCDEF));
  EXPECT_FALSE(DIOSTREAMUDPLOCALENUMSERVERS::CheckSignal(signal, 76, 0x00ABCDEE));
  EXPECT_FALSE(DIOSTREAMUDPLOCALENUMSERVERS::CheckSignal(signal, 75, 0x00ABCDEF));
  uint8_t longer[77] = {0};
  memcpy(longer, signal, 76);
  EXPECT_FALSE(DIOSTREAMUDPLOCALENUMSERVERS::CheckSignal(longer, 77, 0x00ABCDEF));
  signal[1] ^= 1;
  EXPECT_FALSE(DIOSTREAMUDPLOCALENUMSERVERS::CheckSignal(signal, 76, 0x00ABCDEF));
}

TEST_F(DIOStreamUDPLocalEnumServersTest, SearchListsEachServerOnce)
{
  int port = FreePort(SOCK_DGRAM);
  DIOSTREAMUDPLOCALENUMSERVERS search, server, stranger;
  Local(search, 0x1234, port);
  Local(server, 0x1234, port);
  Local(stranger, 0x9999, port);
  EXPECT_FALSE(search.StopSearch(true));

  // With a time-out the search collects for its whole time.
  ASSERT_TRUE(search.Search(1));
  EXPECT_FALSE(search.Search(1));
  AnnounceWhileSearching(search, {&server, &stranger});
  EXPECT_FALSE(search.IsSearching());
  ASSERT_EQ(search.GetDevices()->GetSize(), 1u);
  EXPECT_TRUE(search.IsDeviceAvailable(u"127.0.0.1"));

  // Without one it ends at the first server.
  ASSERT_TRUE(search.Search(0));
  AnnounceWhileSearching(search, {&server});
  EXPECT_FALSE(search.IsSearching());
  EXPECT_EQ(search.GetDevices()->GetSize(), 1u);
}

TEST_F(DIOStreamUDPLocalEnumServersTest, TCPServerAnnouncesWhileItWaits)
{
  int port = FreePort(SOCK_DGRAM);
  DIOSTREAMUDPLOCALENUMSERVERS search, announcer;
  Local(search, 0xC0FFEE, port);
  Local(announcer, 0xC0FFEE, port);
  ASSERT_TRUE(search.Search(0));

  DIOSTREAMTCPIPCONFIG config;
  config.SetMode(DIOSTREAMMODE_SERVER);
  config.SetPort(FreePort(SOCK_STREAM));
  config.GetLocalIP()->Set("127.0.0.1");
  DIOSTREAMTCPIP* server = static_cast<DIOSTREAMTCPIP*>(DIOFACTORY::GetInstance()->CreateStreamIO(&config));
  server->SetEnumServers(&announcer);
  ASSERT_TRUE(server->Open());
  // The first signal goes at the first accept attempt, then every 3 s.
  EXPECT_TRUE(WaitFor([&] { return !search.IsSearching(); }, 8000));
  EXPECT_TRUE(search.IsDeviceAvailable(u"127.0.0.1"));
  search.StopSearch(true);
  server->Close();
  DIOFACTORY::GetInstance()->DeleteStreamIO(server);
}
