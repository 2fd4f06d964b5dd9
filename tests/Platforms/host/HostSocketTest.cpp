// Host UDP sockets: loopback exchange, closed handles and bad addresses.
#include <gtest/gtest.h>

#include <cstring>

#include "Platforms/host/HostSocket.h"

TEST(HostSocket, DatagramOverLoopback)
{
  int receiver = host::UDPSocketOpen();
  int sender = host::UDPSocketOpen();
  ASSERT_NE(receiver, host::kNoSocket);
  ASSERT_NE(sender, host::kNoSocket);
  // Port 0 lets the system choose a free port, which SocketLocalPort reads back so the sender can
  // connect to it; a zero from SocketLocalPort would mean no port was learned.
  ASSERT_TRUE(host::UDPSocketBind(receiver, "127.0.0.1", 0));
  uint16_t port = host::SocketLocalPort(receiver);
  ASSERT_NE(port, 0);
  ASSERT_TRUE(host::UDPSocketConnect(sender, "127.0.0.1", port));

  // sizeof includes the string's closing zero, so nine bytes are sent and the receive must report
  // exactly nine, showing the datagram arrives whole.
  const uint8_t message[] = "datagram";
  EXPECT_TRUE(host::UDPSocketSend(sender, message, sizeof(message)));
  uint8_t buffer[64] = {0};
  ASSERT_EQ(host::UDPSocketReceive(receiver, buffer, sizeof(buffer), 2000), (int)sizeof(message));
  EXPECT_EQ(std::memcmp(buffer, message, sizeof(message)), 0);

  // Nothing more: the wait ends empty.
  EXPECT_EQ(host::UDPSocketReceive(receiver, buffer, sizeof(buffer), 50), 0);

  EXPECT_TRUE(host::SocketClose(sender));
  EXPECT_TRUE(host::SocketClose(receiver));
}

TEST(HostSocket, ClosedHandlesAndBadAddressesAreRefused)
{
  const uint8_t byte = 1;
  uint8_t buffer[4];
  // Each call on kNoSocket reports failure in its own form: false for the boolean calls, -1 for a
  // receive and 0 for the local port, so an error stays distinct from a receive that simply timed
  // out with 0.
  EXPECT_FALSE(host::SocketClose(host::kNoSocket));
  EXPECT_FALSE(host::UDPSocketSend(host::kNoSocket, &byte, 1));
  EXPECT_FALSE(host::UDPSocketConnect(host::kNoSocket, "127.0.0.1", 1));
  EXPECT_EQ(host::UDPSocketReceive(host::kNoSocket, buffer, sizeof(buffer), 0), -1);
  EXPECT_EQ(host::SocketLocalPort(host::kNoSocket), 0);

  int socket = host::UDPSocketOpen();
  ASSERT_NE(socket, host::kNoSocket);
  // Each string breaks the dotted four-number form: empty, a host name, three parts, a part above
  // 255 and a trailing space; the failing text is printed with the expectation.
  for(const char* bad : {"", "localhost", "1.2.3", "256.1.1.1", "127.0.0.1 "})
    EXPECT_FALSE(host::UDPSocketConnect(socket, bad, 1)) << bad;
  EXPECT_FALSE(host::UDPSocketConnect(socket, nullptr, 1));
  // Not connected: there is no peer to send to.
  EXPECT_FALSE(host::UDPSocketSend(socket, &byte, 1));
  host::SocketClose(socket);
}
