// Acknowledged UDP datagrams over loopback: a good exchange, a receiver
// that answers with another CRC, and answers from the wrong peer.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "NetFixture.h"
#include "XStringText.h"
#include "TraceRecorder.h"
#include "dataio/DIOStreamUDPAcknowledge.h"
#include "dataio/HashCRC32.h"

namespace
{

// A loopback UDP socket answering each datagram once, through answer().
class FAKERECEIVER
{
 public:
  explicit FAKERECEIVER(std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> answer, bool otherport)
      : answer(answer)
  {
    fd = socket(AF_INET, SOCK_DGRAM, 0);
    other = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, (sockaddr*)&address, sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(fd, (sockaddr*)&address, &length);
    port = ntohs(address.sin_port);
    timeval wait{0, 100000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    worker = std::thread([this, otherport] {
      while(!stop)
      {
        uint8_t bytes[2048];
        sockaddr_in from{};
        socklen_t fromlength = sizeof(from);
        ssize_t got = recvfrom(fd, bytes, sizeof(bytes), 0, (sockaddr*)&from, &fromlength);
        if(got <= 0) continue;
        std::vector<uint8_t> reply = this->answer(std::vector<uint8_t>(bytes, bytes + got));
        sendto(otherport ? other : fd, reply.data(), reply.size(), 0, (sockaddr*)&from, sizeof(from));
      }
    });
  }
  ~FAKERECEIVER()
  {
    stop = true;
    worker.join();
    close(fd);
    close(other);
  }
  int port = 0;

 private:
  std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> answer;
  int fd = -1;
  int other = -1;
  std::atomic<bool> stop{false};
  std::thread worker;
};

std::vector<uint8_t> CRCBytes(const std::vector<uint8_t>& data)
{
  HASHCRC32 crc;
  crc.Do(data.data(), (int)data.size());
  uint32_t value = crc.GetResultCRC32();
  return {(uint8_t)value, (uint8_t)(value >> 8), (uint8_t)(value >> 16), (uint8_t)(value >> 24)};
}

}  // namespace

class DIOStreamUDPAcknowledgeTest : public NetFixture
{
 protected:
  void SetUp() override
  {
    NetFixture::SetUp();
    clientconfig.SetMode(DIOSTREAMMODE_CLIENT);
    clientconfig.GetRemoteURL()->Set(u"127.0.0.1");
  }
  DIOSTREAMUDPCONFIG clientconfig;
  TRACERECORDER trace;
};

TEST_F(DIOStreamUDPAcknowledgeTest, ReceiverAnswersAndKeepsTheDatagram)
{
  int port = FreePort(SOCK_DGRAM);
  DIOSTREAMUDPCONFIG serverconfig;
  serverconfig.SetMode(DIOSTREAMMODE_SERVER);
  serverconfig.GetLocalIP()->Set("127.0.0.1");
  serverconfig.SetPort(port);
  clientconfig.SetPort(port);

  DIOSTREAMUDPACKNOWLEDGE server(&serverconfig);
  DIOSTREAMUDPACKNOWLEDGE client(&clientconfig);
  const uint8_t bytes[] = "acknowledge me";
  EXPECT_EQ(client.Write(bytes, sizeof(bytes)), 0u);

  ASSERT_TRUE(server.Open());
  ASSERT_TRUE(client.Open());
  ASSERT_TRUE(server.WaitToConnected(5));
  ASSERT_TRUE(client.WaitToConnected(5));
  EXPECT_EQ(client.Write(bytes, 0), 0u);
  EXPECT_TRUE(trace.lines.empty());
  EXPECT_EQ(client.Write(bytes, sizeof(bytes)), sizeof(bytes));
  EXPECT_TRUE(trace.Has(u"Write UDP 127.0.0.1:" + std::u16string(Text(XSTRING(std::to_string(port).c_str()))) + u" : Ok"));

  XSTRING from;
  uint16_t fromport = 0;
  XBUFFER data;
  ASSERT_TRUE(WaitFor([&] { return server.ReadDatagram(from, fromport, data); }));
  EXPECT_EQ(std::string((const char*)data.Get(), data.GetSize()), std::string((const char*)bytes, sizeof(bytes)));
  EXPECT_EQ(from.Compare(u"127.0.0.1"), 0);

  // To another peer: the remote one stays.
  XSTRING self(u"127.0.0.1");
  EXPECT_TRUE(client.WriteDatagram(self, (uint16_t)port, bytes, 3));
  EXPECT_EQ(client.Write(bytes, 2), 2u);

  EXPECT_TRUE(client.Close());
  EXPECT_TRUE(server.Close());
  EXPECT_TRUE(server.SetConfig(nullptr));
  EXPECT_FALSE(server.Open());
  EXPECT_FALSE(server.Close());
}

TEST_F(DIOStreamUDPAcknowledgeTest, WrongAnswersFailTheWrite)
{
  // A receiver answering with the CRC of other bytes.
  {
    FAKERECEIVER liar([](const std::vector<uint8_t>&) { return CRCBytes({1, 2, 3}); }, false);
    clientconfig.SetPort(liar.port);
    DIOSTREAMUDPACKNOWLEDGE client(&clientconfig);
    client.SetTimeout(1);
    ASSERT_TRUE(client.Open());
    ASSERT_TRUE(client.WaitToConnected(5));
    const uint8_t bytes[] = {9, 9};
    EXPECT_EQ(client.Write(bytes, 2), 0u);
    uint32_t expected = 0, told = 0;
    {
      HASHCRC32 crc;
      crc.Do(bytes, 2);
      expected = crc.GetResultCRC32();
      HASHCRC32 other;
      const uint8_t lie[] = {1, 2, 3};
      other.Do(lie, 3);
      told = other.GetResultCRC32();
    }
    XSTRING line;
    line.Format(u"Write received bad CRC!! %08X <> %08X", told, expected);
    EXPECT_TRUE(trace.Has(Text(line)));
    client.Close();
  }
  // The right CRC, but from another port: no answer at all.
  {
    FAKERECEIVER elsewhere([](const std::vector<uint8_t>& data) { return CRCBytes(data); }, true);
    clientconfig.SetPort(elsewhere.port);
    DIOSTREAMUDPACKNOWLEDGE client(&clientconfig);
    client.SetTimeout(1);
    ASSERT_TRUE(client.Open());
    ASSERT_TRUE(client.WaitToConnected(5));
    const uint8_t bytes[] = {7};
    EXPECT_EQ(client.Write(bytes, 1), 0u);
    EXPECT_TRUE(trace.Has(u"Write received NOT read"));
    client.Close();
  }
  // The same receiver answering from its own port is believed.
  {
    FAKERECEIVER honest([](const std::vector<uint8_t>& data) { return CRCBytes(data); }, false);
    clientconfig.SetPort(honest.port);
    DIOSTREAMUDPACKNOWLEDGE client(&clientconfig);
    ASSERT_TRUE(client.Open());
    ASSERT_TRUE(client.WaitToConnected(5));
    const uint8_t bytes[] = {7, 8};
    EXPECT_EQ(client.Write(bytes, 2), 2u);
    client.Close();
  }
}
