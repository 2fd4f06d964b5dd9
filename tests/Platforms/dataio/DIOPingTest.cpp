// Ping: the echo request layout, reply matching, and a real ping of the
// loopback address where the process may open an ICMP socket.
#include <gtest/gtest.h>

#include <cstring>

#include "NetFixture.h"
#include "Platforms/host/HostNet.h"
#include "dataio/DIOPing.h"
#include "dataio/DIOStreamICMP.h"
#include "dataio/HashCRC32.h"

namespace
{

// A reply as a raw socket gives it: a 20-byte IPv4 header, then the echo
// of the request with type 0 and the checksum made anew.
std::vector<uint8_t> Reply(const uint8_t* request, uint8_t ttl)
{
  std::vector<uint8_t> reply(DIOPING_REPLYSIZE, 0);
  reply[0] = 0x45;
  reply[8] = ttl;
  reply[12] = 127;
  reply[15] = 1;
  memcpy(reply.data() + 20, request, DIOPING_REQUESTSIZE);
  reply[20] = 0;
  reply[22] = reply[23] = 0;
  uint16_t sum = DIOPING::CalculateCheckSum(reply.data() + 20, DIOPING_REQUESTSIZE);
  reply[22] = (uint8_t)(sum & 0xFF);
  reply[23] = (uint8_t)(sum >> 8);
  return reply;
}

}  // namespace

class DIOPingTest : public NetFixture
{
};

TEST_F(DIOPingTest, RequestLayoutAndReplyChecks)
{
  uint8_t data[DIOPING_DATASIZE];
  for(int i = 0; i < DIOPING_DATASIZE; i++) data[i] = (uint8_t)(i * 3);
  uint8_t request[DIOPING_REQUESTSIZE];
  DIOPING::BuildRequest(request, 2, 0x11223344, 0xA1B2C3D4, data);
  const uint8_t head[] = {8, 0, request[2], request[3], 0xFE, 0xCA, 2, 0, 0, 0, 0, 0, 0x44, 0x33, 0x22, 0x11,
                          0xD4, 0xC3, 0xB2, 0xA1};
  EXPECT_EQ(memcmp(request, head, sizeof(head)), 0);
  EXPECT_EQ(memcmp(request + 20, data, DIOPING_DATASIZE), 0);
  EXPECT_EQ(DIOPING::CalculateCheckSum(request, DIOPING_REQUESTSIZE), 0);

  // An odd byte counts as a low byte.
  const uint8_t odd[] = {0x01, 0x02, 0x03};
  EXPECT_EQ(DIOPING::CalculateCheckSum(odd, 3), (uint16_t)~(0x0201 + 0x03));

  HASHCRC32 crc;
  crc.Do(data, DIOPING_DATASIZE);
  uint32_t datacrc = crc.GetResultCRC32();
  std::vector<uint8_t> reply = Reply(request, 64);
  DIOPINGREPLYCHECK check;
  ASSERT_TRUE(DIOPING::CheckReply(reply.data(), (unsigned)reply.size(), 0x11223344, datacrc, check));
  EXPECT_EQ(check.ttl, 64);
  EXPECT_EQ(check.sendtime, 0xA1B2C3D4u);

  EXPECT_FALSE(DIOPING::CheckReply(reply.data(), 71, 0x11223344, datacrc, check));
  EXPECT_FALSE(DIOPING::CheckReply(reply.data(), 72, 0x11223345, datacrc, check));
  EXPECT_FALSE(DIOPING::CheckReply(reply.data(), 72, 0x11223344, datacrc ^ 1, check));
  std::vector<uint8_t> damaged = reply;
  damaged[50] ^= 0xFF;
  EXPECT_FALSE(DIOPING::CheckReply(damaged.data(), 72, 0x11223344, datacrc, check));
  std::vector<uint8_t> request8(reply);
  request8[20] = 8;
  EXPECT_FALSE(DIOPING::CheckReply(request8.data(), 72, 0x11223344, datacrc, check));

  DIOPING ping;
  EXPECT_EQ(ping.CalculateMeanTime(), 0u);
  EXPECT_FALSE(ping.DeleteAllReplies());
}

TEST_F(DIOPingTest, PingsTheLoopback)
{
  bool pingsocket = false;
  int probe = host::ICMPSocketOpen(pingsocket);
  if(probe == host::kNoSocket) GTEST_SKIP() << "no ICMP socket may be opened here";
  host::SocketClose(probe);

  DIOPING ping;
  EVENTRECORDER events(&ping, {DIOPINGXEVENTTYPE_DOREPLY});
  ping.Set(u"127.0.0.1");
  ASSERT_TRUE(ping.Do(3, 0, false));
  XVECTOR<DIOPINGREPLY*>* replies = ping.GetReplies();
  ASSERT_EQ(replies->GetSize(), 3u);
  uint64_t sum = 0;
  for(uint32_t i = 0; i < 3; i++)
  {
    DIOPINGREPLY* reply = replies->Get(i);
    EXPECT_EQ(reply->GetNumber(), 4 - i);
    EXPECT_EQ(reply->GetIP()->Compare(u"127.0.0.1"), 0);
    EXPECT_EQ(reply->GetSize(), 32);
    EXPECT_GT(reply->GetTTL(), 0);
    sum += reply->GetTimeElapsed();
  }
  EXPECT_EQ(ping.CalculateMeanTime(), sum / 3);
  EXPECT_EQ(events.Seen().size(), 3u);

  ASSERT_TRUE(ping.Do(3, 0, true));
  EXPECT_EQ(ping.GetReplies()->GetSize(), 1u);
}

// The kernel's ping socket (what a process without raw sockets gets) gives
// the echo reply alone, with the kernel's own identifier: the host layer
// turns it into the datagram a raw socket gives, which the ping's reply
// check accepts. Root takes the raw socket in the stream, so the ping socket
// is opened here directly.
TEST_F(DIOPingTest, PingSocketRepliesLookLikeRawOnes)
{
  int socket = host::ICMPPingSocketOpen();
  if(socket == host::kNoSocket)
    GTEST_SKIP() << "this system allows no ping sockets (net.ipv4.ping_group_range excludes our group)";

  uint8_t data[DIOPING_DATASIZE];
  for(int i = 0; i < DIOPING_DATASIZE; i++) data[i] = (uint8_t)(0xA0 + i);
  HASHCRC32 crc;
  crc.Do(data, DIOPING_DATASIZE);
  const uint32_t datacrc = crc.GetResultCRC32();

  // Two requests: the second reply must be told apart by its sequence.
  for(uint16_t sequence : {7, 8})
  {
    uint8_t request[DIOPING_REQUESTSIZE];
    DIOPING::BuildRequest(request, sequence, 0x5A5A0000u + sequence, 0x01020304u, data);
    ASSERT_EQ(host::SocketSendTo(socket, request, sizeof(request), "127.0.0.1", 0), (long)sizeof(request));

    uint8_t reply[1024];
    char ip[16] = {0};
    bool truncated = false;
    long got = -2;
    for(int turn = 0; turn < 200 && got == -2; turn++)
    {
      bool readable = false, writable = false, exception = false;
      ASSERT_TRUE(host::SocketPoll(socket, true, false, 10000, readable, writable, exception));
      if(readable) got = host::ICMPSocketReceive(socket, true, request + 4, reply, sizeof(reply), ip, truncated);
    }
    ASSERT_EQ(got, DIOPING_REPLYSIZE) << "sequence " << sequence;
    EXPECT_FALSE(truncated);
    EXPECT_STREQ(ip, "127.0.0.1");
    EXPECT_EQ(reply[0], 0x45);
    EXPECT_EQ((reply[2] << 8) | reply[3], DIOPING_REPLYSIZE);
    EXPECT_EQ(reply[9], 1);  // ICMP
    EXPECT_EQ(memcmp(reply + 12, "\x7F\x00\x00\x01", 4), 0);
    // The reply: type 0, our identifier and sequence, checksum over it 0.
    EXPECT_EQ(reply[20], 0);
    EXPECT_EQ(reply[24], 0xFE);
    EXPECT_EQ(reply[25], 0xCA);
    EXPECT_EQ(reply[26] | (reply[27] << 8), sequence);
    EXPECT_EQ(DIOPING::CalculateCheckSum(reply + 20, DIOPING_REQUESTSIZE), 0);

    DIOPINGREPLYCHECK check;
    ASSERT_TRUE(DIOPING::CheckReply(reply, (unsigned)got, 0x5A5A0000u + sequence, datacrc, check));
    EXPECT_GT(check.ttl, 0);
    EXPECT_EQ(check.sendtime, 0x01020304u);
  }
  host::SocketClose(socket);
}

TEST_F(DIOPingTest, ICMPQueueMirrorsTheInputBuffer)
{
  DIOSTREAMICMPCONFIG config;
  DIOSTREAMICMP* stream = static_cast<DIOSTREAMICMP*>(DIOFACTORY::GetInstance()->CreateStreamIO(&config));
  uint8_t bytes[100] = {0};
  EXPECT_EQ(stream->Write(bytes, 52), 52u);
  EXPECT_EQ(stream->GetOutXBuffer()->GetSize(), 52u);
  EXPECT_EQ(stream->GetNBytesWrite(), 52u);
  XSTRING empty;
  EXPECT_FALSE(stream->WriteDatagram(empty, bytes, 4));
  EXPECT_TRUE(stream->AddDatagram(false, u"10.0.0.1", bytes, 72));
  EXPECT_TRUE(stream->AddDatagram(false, u"10.0.0.2", bytes, 28));
  stream->GetInXBuffer()->Add(bytes, 100);
  uint8_t out[100];
  EXPECT_EQ(stream->Read(out, 20), 20u);
  EXPECT_EQ(stream->GetInXBuffer()->GetSize(), 80u);
  // More than the next datagram holds: nothing moves.
  EXPECT_EQ(stream->Read(out, 40), 0u);
  XSTRING address;
  XBUFFER data;
  EXPECT_TRUE(stream->ReadDatagram(address, data));
  EXPECT_EQ(data.GetSize(), 28u);
  EXPECT_FALSE(stream->ReadDatagram(address, data));
  EXPECT_TRUE(stream->ResetXBuffers());
  EXPECT_EQ(stream->GetFirstDatagram(true), -1);
  DIOFACTORY::GetInstance()->DeleteStreamIO(stream);
}
