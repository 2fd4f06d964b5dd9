// UDP streams over loopback: byte-stream and datagram modes, broadcast to
// the loopback broadcast address, and the datagrams a worker must drop.
#include <gtest/gtest.h>

#include "NetFixture.h"
#include "Platforms/host/HostNet.h"
#include "dataio/DIOStreamUDP.h"

namespace
{


// Copies the buffer by its size, so embedded zero bytes are kept.
std::string Bytes(XBUFFER& buffer)
{
  return std::string((const char*)buffer.Get(), buffer.GetSize());
}

}  // namespace

class DIOWindowsStreamUDPTest : public NetFixture
{
 protected:
  // The cast relies on the factory returning a UDP stream for a UDP configuration.
  DIOSTREAMUDP* Make(DIOSTREAMUDPCONFIG& config)
  {
    return static_cast<DIOSTREAMUDP*>(DIOFACTORY::GetInstance()->CreateStreamIO(&config));
  }
  // Unlike the TCP fixture, Drop does not accept a null stream.
  void Drop(DIOSTREAM* stream)
  {
    stream->Close();
    DIOFACTORY::GetInstance()->DeleteStreamIO(stream);
  }
};

TEST_F(DIOWindowsStreamUDPTest, ByteStreamAndDatagramModes)
{
  int port = FreePort(SOCK_DGRAM);
  DIOSTREAMUDPCONFIG serverconfig;
  serverconfig.SetMode(DIOSTREAMMODE_SERVER);
  serverconfig.SetPort(port);
  serverconfig.GetLocalIP()->Set("127.0.0.1");
  // Only the server keeps datagrams with their senders; the client stays in byte-stream mode.
  serverconfig.SetIsUsingDatagrams(true);
  DIOSTREAMUDPCONFIG clientconfig;
  clientconfig.SetMode(DIOSTREAMMODE_CLIENT);
  clientconfig.SetPort(port);
  clientconfig.GetRemoteURL()->Set(u"127.0.0.1");

  DIOSTREAMUDP* server = Make(serverconfig);
  DIOSTREAMUDP* client = Make(clientconfig);
  EXPECT_EQ(client->GetConnectStatus(), DIOSTREAMSTATUS_DISCONNECTED);
  ASSERT_TRUE(server->Open());
  ASSERT_TRUE(client->Open());
  ASSERT_TRUE(server->WaitToConnected(5));
  ASSERT_TRUE(client->WaitToConnected(5));

  // The client writes bytes; the server keeps each datagram with its sender.
  client->WriteStr("first");
  // Waiting for the flush after each write, the test expects each string to arrive as its own
  // datagram.
  ASSERT_TRUE(client->WaitToFlushOutXBuffer(5));
  client->WriteStr("second");
  ASSERT_TRUE(client->WaitToFlushOutXBuffer(5));

  XSTRING address;
  uint16_t sender = 0;
  XBUFFER data;
  std::vector<std::string> got;
  ASSERT_TRUE(WaitFor([&] {
    while(server->ReadDatagram(address, sender, data)) got.push_back(Bytes(data));
    return got.size() >= 2;
  }));
  EXPECT_EQ(got, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(address.Compare(u"127.0.0.1"), 0);
  EXPECT_NE(sender, 0);
  // In datagram mode nothing received goes into the byte input buffer.
  EXPECT_TRUE(server->GetInXBuffer()->IsEmpty());

  // The server answers to that sender; the byte-stream client joins what
  // arrives in its input buffer.
  const uint8_t answer[] = {'o', 'k'};
  EXPECT_TRUE(server->WriteDatagram(address, sender, answer, 2));
  EXPECT_TRUE(server->WriteDatagram(address, sender, answer, 2));
  ASSERT_TRUE(server->WaitToFlushOutXBuffer(5));
  // After the flush no outgoing datagram is left in the queue.
  EXPECT_EQ(server->GetFirstDatagram(true), -1);
  // The byte-stream client joins the two 2-byte answers into one 4-byte run, "okok".
  EXPECT_TRUE(client->WaitToFilledReadingBuffer(4, 5));
  uint8_t back[8] = {0};
  EXPECT_EQ(client->Read(back, 8), 4u);
  EXPECT_EQ(std::string((char*)back, 4), "okok");

  // An empty and a truncated datagram change nothing and keep the stream.
  int raw = host::UDPSocketOpen();
  ASSERT_TRUE(host::UDPSocketConnect(raw, "127.0.0.1", (uint16_t)port));
  // A zero-length datagram is sent straight through the socket call, followed by a 20000-byte one.
  send(raw, "", 0, 0);
  std::vector<uint8_t> huge(20000, 'h');
  send(raw, huge.data(), huge.size(), 0);
  host::UDPSocketSend(raw, (const uint8_t*)"after", 5);
  // The first datagram the server reads is "after", so neither of the two before it left anything
  // in the queue.
  ASSERT_TRUE(WaitFor([&] { return server->ReadDatagram(address, sender, data); }));
  EXPECT_EQ(Bytes(data), "after");
  EXPECT_TRUE(server->IsConnected());
  host::SocketClose(raw);

  EXPECT_TRUE(client->Disconnect());
  EXPECT_TRUE(client->IsDisconnected());
  Drop(client);
  Drop(server);
}

TEST_F(DIOWindowsStreamUDPTest, BroadcastReachesAListenerOnTheMachine)
{
  int port = FreePort(SOCK_DGRAM);
  DIOSTREAMUDPCONFIG listenconfig;
  listenconfig.SetMode(DIOSTREAMMODE_SERVER);
  listenconfig.SetPort(port);
  listenconfig.SetIsUsingDatagrams(true);
  DIOSTREAMUDPCONFIG sendconfig;
  sendconfig.SetMode(DIOSTREAMMODE_CLIENT);
  sendconfig.SetPort(port);
  sendconfig.SetBroadcastModeActive(true);
  sendconfig.GetBroadcastAddress()->Set(u"127.255.255.255");
  // The remote host is not used in broadcast mode.
  sendconfig.GetRemoteURL()->Set(u"192.0.2.1");

  DIOSTREAMUDP* listener = Make(listenconfig);
  DIOSTREAMUDP* sender = Make(sendconfig);
  ASSERT_TRUE(listener->Open() && sender->Open());
  ASSERT_TRUE(listener->WaitToConnected(5) && sender->WaitToConnected(5));
  sender->WriteStr("hello all");
  ASSERT_TRUE(sender->WaitToFlushOutXBuffer(5));
  XSTRING address;
  uint16_t from = 0;
  XBUFFER data;
  ASSERT_TRUE(WaitFor([&] { return listener->ReadDatagram(address, from, data); }));
  EXPECT_EQ(Bytes(data), "hello all");
  Drop(sender);
  Drop(listener);
}

// The stream is never opened; the queue calls work on it directly.
TEST_F(DIOWindowsStreamUDPTest, QueueOperations)
{
  DIOSTREAMUDPCONFIG config;
  config.SetIsUsingDatagrams(true);
  DIOSTREAMUDP* stream = Make(config);
  XSTRING empty, address(u"10.0.0.1");
  const uint8_t bytes[] = {1, 2, 3};
  // An empty address is refused, and nothing is queued.
  EXPECT_FALSE(stream->WriteDatagram(empty, 9, bytes, 3));
  EXPECT_EQ(stream->GetFirstDatagram(true), -1);
  EXPECT_TRUE(stream->WriteDatagram(address, 9, bytes, 3));
  // The written datagram's three payload bytes go into the output buffer.
  EXPECT_EQ(stream->GetOutXBuffer()->GetSize(), 3u);
  XSTRING got;
  uint16_t port;
  XBUFFER data;
  // Only an outgoing entry is queued, so there is nothing to read.
  EXPECT_FALSE(stream->ReadDatagram(got, port, data));
  EXPECT_TRUE(stream->AddDatagram(false, u"10.0.0.2", 7, bytes, 3));
  EXPECT_TRUE(stream->AddDatagram(false, u"10.0.0.3", 8, bytes, 2));
  // The outgoing datagram written above holds index 0, so the first incoming one comes at index 1;
  // the queue indexes both kinds together, which is also why index 3 does not exist.
  EXPECT_EQ(stream->GetFirstDatagram(false), 1);
  EXPECT_FALSE(stream->DeleteDatagram(3));
  EXPECT_TRUE(stream->ReadDatagram(got, port, data));
  EXPECT_EQ(port, 7);
  // Reading takes the oldest incoming entry (port 7) and counts its three bytes as read.
  EXPECT_EQ(stream->GetNBytesRead(), 3u);
  EXPECT_FALSE(stream->SetConfig(nullptr));

  // The queue holds at most its cap of datagrams.
  stream->GetDatagramQueue()->SetMaxSize(2);
  EXPECT_FALSE(stream->AddDatagram(false, u"10.0.0.4", 1, bytes, 1));
  EXPECT_TRUE(stream->DeleteAllDatagrams());
  // A second clear of the already empty queue returns false.
  EXPECT_FALSE(stream->DeleteAllDatagrams());
  // The stream was never opened, so it is deleted without Close.
  DIOFACTORY::GetInstance()->DeleteStreamIO(stream);
}
