// TCP streams over loopback: events, an echo in order, the peer closing,
// the connection errors and a listening socket shared by two servers.
#include <gtest/gtest.h>

#include "NetFixture.h"
#include "dataio/DIOStreamTCPIP.h"

// Make hands the configuration to the factory, and the stream keeps a pointer to it, so the
// configuration must outlive the stream. Drop accepts null, and closes the stream before deleting
// it.
class DIOWindowsStreamTCPIPTest : public NetFixture
{
 protected:
  DIOSTREAM* Make(DIOSTREAMTCPIPCONFIG& config) { return DIOFACTORY::GetInstance()->CreateStreamIO(&config); }
  void Drop(DIOSTREAM* stream)
  {
    if(!stream) return;
    stream->Close();
    DIOFACTORY::GetInstance()->DeleteStreamIO(stream);
  }
};

TEST_F(DIOWindowsStreamTCPIPTest, EchoesInOrderAndKeepsBytesAfterThePeerCloses)
{
  int port = FreePort(SOCK_STREAM);
  DIOSTREAMTCPIPCONFIG serverconfig;
  serverconfig.SetMode(DIOSTREAMMODE_SERVER);
  serverconfig.SetPort(port);
  serverconfig.GetLocalIP()->Set("127.0.0.1");
  DIOSTREAMTCPIPCONFIG clientconfig;
  clientconfig.SetMode(DIOSTREAMMODE_CLIENT);
  clientconfig.SetPort(port);
  clientconfig.GetRemoteURL()->Set(u"127.0.0.1");

  DIOSTREAM* server = Make(serverconfig);
  DIOSTREAM* client = Make(clientconfig);
  ASSERT_TRUE(server && client);
  EXPECT_EQ(server->GetType(), DIOSTREAMTYPE_TCPIP);
  EXPECT_EQ(server->GetConfig(), &serverconfig);
  // Each recorder keeps only the event types it is given; the expected sequence below shows that
  // the client's first two recorded events arrive in order.
  EVENTRECORDER clientevents(client, {DIOSTREAMXEVENTTYPE_GETTINGCONNECTION, DIOSTREAMXEVENTTYPE_CONNECTED,
                                      DIOSTREAMXEVENTTYPE_DISCONNECTED});
  EVENTRECORDER serverevents(server, {DIOSTREAMXEVENTTYPE_CONNECTED, DIOSTREAMXEVENTTYPE_DISCONNECTED});

  ASSERT_TRUE(server->Open());
  // The client opens only once the server holds a listening handle; -1 means it has none, as the
  // last test shows after both servers close.
  ASSERT_TRUE(WaitFor([&] { return serverconfig.GetHandleServer() != -1; }));
  ASSERT_TRUE(client->Open());
  ASSERT_TRUE(client->WaitToConnected(5));
  ASSERT_TRUE(server->WaitToConnected(5));
  XSTRING peer;
  // On the server stream the client address is the peer's, here the loopback.
  static_cast<DIOSTREAMTCPIP*>(server)->GetClientIP()->GetXString(peer);
  EXPECT_EQ(peer.Compare(u"127.0.0.1"), 0);
  EXPECT_TRUE(WaitFor([&] { return clientevents.Seen().size() >= 2; }));
  EXPECT_EQ(clientevents.Seen(), (std::vector<unsigned int>{0x3001, 0x3002}));

  // 20 KB one way, echoed back by the test through the server stream.
  std::vector<uint8_t> data(20 * 1024);
  // i * 7 + i / 251 wraps into one byte and shifts by one every 251 bytes (i = 251 gives 1758 mod
  // 256 = 222), so a reordered or dropped block changes the comparison.
  for(size_t i = 0; i < data.size(); i++) data[i] = (uint8_t)(i * 7 + i / 251);
  EXPECT_EQ(client->Write(data.data(), (unsigned)data.size()), data.size());
  std::vector<uint8_t> echoed;
  // Each poll moves up to 4096 bytes from the server back through its own Write and collects
  // whatever the client has received, stopping once the full 20 KB is back; comparing with the
  // data checks that the order is kept.
  ASSERT_TRUE(WaitFor([&] {
    uint8_t block[4096];
    unsigned got = server->Read(block, sizeof(block));
    server->Write(block, got);
    std::vector<uint8_t> none;
    unsigned back = client->Read(block, sizeof(block));
    echoed.insert(echoed.end(), block, block + back);
    return echoed.size() >= data.size();
  }));
  EXPECT_EQ(echoed, data);

  // The server says goodbye and closes: the client keeps what came.
  server->WriteStr("bye\n");
  // Waiting for the flush before Close makes sure "bye\n" has left before the connection goes
  // down.
  EXPECT_TRUE(server->WaitToFlushOutXBuffer(5));
  server->Close();
  EXPECT_TRUE(client->WaitToDisconnected(5));
  EXPECT_TRUE(WaitFor([&] { return clientevents.Has(0x3003); }));
  XSTRING line;
  // Bytes that arrived before the disconnect remain readable, and ReadStr returns the line without
  // its "\n".
  EXPECT_TRUE(client->ReadStr(line));
  EXPECT_EQ(line.Compare(u"bye"), 0);
  EXPECT_TRUE(client->Disconnect());

  Drop(client);
  Drop(server);
}

TEST_F(DIOWindowsStreamTCPIPTest, ConnectionFailuresCarryTheirError)
{
  int port = FreePort(SOCK_STREAM);
  struct CASE
  {
    const XCHAR* host;
    DIOSTREAMERROR error;
  } cases[] = {{u"", DIOSTREAMERROR_NONE}, {u"no-such-host.invalid", DIOSTREAMERROR_URLNOTVALID}};
  for(const CASE& one : cases)
  {
    DIOSTREAMTCPIPCONFIG config;
    config.SetMode(DIOSTREAMMODE_CLIENT);
    config.SetPort(port);
    config.GetRemoteURL()->Set(one.host);
    DIOSTREAM* client = Make(config);
    EVENTRECORDER events(client, {DIOSTREAMXEVENTTYPE_DISCONNECTED});
    ASSERT_TRUE(client->Open());
    EXPECT_FALSE(client->WaitToConnected(5));
    EXPECT_TRUE(client->IsDisconnected());
    EXPECT_EQ(client->GetLastDIOError(), one.error);
    EXPECT_TRUE(WaitFor([&] { return events.Has(0x3003); }));
    Drop(client);
  }

  // Nobody listens: the refused connection ends in status 0.
  DIOSTREAMTCPIPCONFIG refused;
  refused.SetMode(DIOSTREAMMODE_CLIENT);
  refused.SetPort(port);
  refused.GetRemoteURL()->Set(u"127.0.0.1");
  DIOSTREAM* client = Make(refused);
  ASSERT_TRUE(client->Open());
  EXPECT_FALSE(client->WaitToConnected(5));
  Drop(client);
}

TEST_F(DIOWindowsStreamTCPIPTest, PortInUseAndSharedListener)
{
  int port = FreePort(SOCK_STREAM);
  // Both server streams use this one configuration, which counts its servers and holds their
  // single listening handle.
  DIOSTREAMTCPIPCONFIG shared;
  shared.SetMode(DIOSTREAMMODE_SERVER);
  shared.SetPort(port);
  DIOSTREAM* first = Make(shared);
  DIOSTREAM* second = Make(shared);
  ASSERT_TRUE(first->Open());
  ASSERT_TRUE(second->Open());
  ASSERT_TRUE(WaitFor([&] { return shared.GetCounterMultiServer() == 2 && shared.GetHandleServer() != -1; }));
  int listener = shared.GetHandleServer();

  // Another configuration on the same port: address in use.
  DIOSTREAMTCPIPCONFIG other;
  other.SetMode(DIOSTREAMMODE_SERVER);
  other.SetPort(port);
  DIOSTREAM* third = Make(other);
  ASSERT_TRUE(third->Open());
  EXPECT_FALSE(third->WaitToConnected(5));
  // A separate configuration on the same port also opens, and only reports
  // DIOSTREAMERROR_ADDRINUSE once connecting fails.
  EXPECT_EQ(third->GetLastDIOError(), DIOSTREAMERROR_ADDRINUSE);
  Drop(third);

  // Two clients reach the two servers through the one socket.
  DIOSTREAMTCPIPCONFIG clientconfig;
  clientconfig.SetMode(DIOSTREAMMODE_CLIENT);
  clientconfig.SetPort(port);
  clientconfig.GetRemoteURL()->Set(u"127.0.0.1");
  DIOSTREAM* a = Make(clientconfig);
  DIOSTREAM* b = Make(clientconfig);
  ASSERT_TRUE(a->Open() && b->Open());
  EXPECT_TRUE(first->WaitToConnected(5));
  EXPECT_TRUE(second->WaitToConnected(5));
  // Accepting both clients leaves the shared listening handle unchanged.
  EXPECT_EQ(shared.GetHandleServer(), listener);

  first->Close();
  // Closing one server keeps the listener for the other; only the second close releases it to -1.
  EXPECT_EQ(shared.GetHandleServer(), listener);
  second->Close();
  EXPECT_EQ(shared.GetHandleServer(), -1);
  Drop(a);
  Drop(b);
  Drop(first);
  Drop(second);
}
