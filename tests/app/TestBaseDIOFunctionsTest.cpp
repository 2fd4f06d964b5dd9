// The data-I/O test's worker over the real platform streams: it streams
// 200-byte blocks to the server of its settings, and ending its thread
// stops the stream at the next block.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Platforms/dataio/NetFixture.h"
#include "TestBaseDIOFunctions.h"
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

}  // namespace

class TestBaseDIOFunctionsTest : public NetFixture
{
 protected:
  void TearDown() override
  {
    unsetenv(TESTBASEDIOFUNCTIONS_PORTSETTING);
    NetFixture::TearDown();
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
