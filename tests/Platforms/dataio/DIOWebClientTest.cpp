// The HTTP/1.0 client against Python's http.server on loopback: the request
// as the server reads it, statuses, bodies with and without a length, a
// silent server, and answers written to files.
#include <gtest/gtest.h>

#include <string>

#include "NetFixture.h"
#include "PythonHTTPServer.h"
#include "Platforms/TempFolder.h"
#include "base/XPath.h"
#include "dataio/DIOWebClient.h"

namespace
{

std::string Body(XBUFFER& buffer)
{
  return std::string((const char*)buffer.Get(), buffer.GetSize());
}

XSTRING URL(int port, const char* path)
{
  XSTRING url;
  url.Format(u"127.0.0.1:%d%s", port, XSTRING(path).Get());
  return url;
}

}  // namespace

class DIOWebClientTest : public NetFixture
{
 protected:
  void SetUp() override
  {
    NetFixture::SetUp();
    if(!server.Running()) GTEST_SKIP() << "python3 with http.server is not available";
  }
  PythonHTTPServer server;
};

TEST_F(DIOWebClientTest, RequestsReadByTheServer)
{
  DIOWEBCLIENT client;
  EVENTRECORDER events(&client, {0x7001, 0x7002, 0x7003, 0x7004, 0x7005, 0x7006, 0x7007});

  // GET without the prefix: the caller's URL gains it.
  DIOURL url(URL(server.port, "/path/page"));
  XBUFFER page;
  ASSERT_TRUE(client.Get(url, page, u"X-Extra: yes\r\n", 5));
  EXPECT_TRUE(url.HasHTTPPrefix());
  std::string body = Body(page);
  EXPECT_NE(body.find("method=GET\npath=/path/page\nversion=HTTP/1.0\n"), std::string::npos) << body;
  EXPECT_NE(body.find("host=127.0.0.1:" + std::to_string(server.port) + "\n"), std::string::npos) << body;
  EXPECT_NE(body.find("connection=close\n"), std::string::npos);
  EXPECT_NE(body.find("x-extra=yes\n"), std::string::npos);
  EXPECT_NE(body.find("authorization=None\n"), std::string::npos);
  EXPECT_EQ(client.GetHeader()->GetResult(), 200);
  std::vector<unsigned int> seen = events.Seen();
  ASSERT_GE(seen.size(), 5u);
  EXPECT_EQ(seen.front(), 0x7001u);
  EXPECT_EQ(seen[1], 0x7002u);
  EXPECT_EQ(seen[2], 0x7005u);
  EXPECT_EQ(seen.back(), 0x7007u);

  // POST with credentials.
  XSTRING withuser;
  withuser.Format(u"http://ana:s3cret@127.0.0.1:%d/form", server.port);
  XBUFFER post;
  post.Add((const uint8_t*)"a=1", 3);
  ASSERT_TRUE(client.Post(withuser.Get(), page, &post, nullptr, 5));
  body = Body(page);
  EXPECT_NE(body.find("method=POST\n"), std::string::npos) << body;
  EXPECT_NE(body.find("content-length=3\n"), std::string::npos);
  EXPECT_NE(body.find("credentials=ana:s3cret\n"), std::string::npos);
  EXPECT_NE(body.find("body=a=1\n"), std::string::npos);
  EXPECT_TRUE(events.Has(0x7003));

  // A login without a password sends no credentials.
  XSTRING loginonly;
  loginonly.Format(u"http://ana@127.0.0.1:%d/x", server.port);
  ASSERT_TRUE(client.Get(loginonly.Get(), page, nullptr, 5));
  EXPECT_NE(Body(page).find("authorization=None\n"), std::string::npos);
}

TEST_F(DIOWebClientTest, StatusesAndBodies)
{
  DIOWEBCLIENT client;
  EVENTRECORDER events(&client, {0x7004, 0x7005, 0x7007});
  XBUFFER page;
  page.Add((const uint8_t*)"keep", 4);

  EXPECT_FALSE(client.Get(URL(server.port, "/missing").Get(), page, nullptr, 5));
  EXPECT_TRUE(events.Has(0x7004));
  EXPECT_FALSE(events.Has(0x7005));
  EXPECT_EQ(Body(page), "keep");

  EXPECT_TRUE(client.Get(URL(server.port, "/redirect").Get(), page, nullptr, 5));
  EXPECT_EQ(Body(page), "moved here");

  // A length the server does not keep: short is a failure, long is cut.
  EXPECT_FALSE(client.Get(URL(server.port, "/short").Get(), page, nullptr, 5));
  EXPECT_TRUE(client.Get(URL(server.port, "/long").Get(), page, nullptr, 5));
  EXPECT_EQ(Body(page), "abcde");

  // Without a length the body runs to the close, over several chunks.
  ASSERT_TRUE(client.Get(URL(server.port, "/big").Get(), page, nullptr, 5));
  ASSERT_EQ(page.GetSize(), 300000u);
  bool same = true;
  for(unsigned i = 0; i < 300000u; i++) same = same && page.Get()[i] == (uint8_t)((i * 31 + i / 97) % 256);
  EXPECT_TRUE(same);
}

TEST_F(DIOWebClientTest, SilentServerTimesOut)
{
  DIOWEBCLIENT client;
  EVENTRECORDER events(&client, {0x7005, 0x7007});
  XBUFFER page;
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(client.Get(URL(server.port, "/silent").Get(), page, nullptr, 1));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  EXPECT_TRUE(events.Has(0x7005));
  EXPECT_TRUE(events.Has(0x7007));
}

TEST_F(DIOWebClientTest, AnswersWrittenToFiles)
{
  TempFolder folder;
  DIOWEBCLIENT client;
  XPATH got;
  got.Set((folder / "got.txt").c_str());
  ASSERT_TRUE(client.Get(URL(server.port, "/redirect").Get(), got, nullptr, 5));
  EXPECT_EQ(TempFolder::ReadText(folder / "got.txt"), "moved here");

  // A failed POST leaves the earlier file as it was.
  XPATH posted;
  posted.Set((folder / "posted.txt").c_str());
  TempFolder::WriteText(folder / "posted.txt", "earlier");
  XBUFFER data;
  data.Add((const uint8_t*)"z", 1);
  EXPECT_FALSE(client.Post(URL(server.port, "/missing").Get(), posted, &data, nullptr, 5));
  EXPECT_EQ(TempFolder::ReadText(folder / "posted.txt"), "earlier");
  EXPECT_TRUE(client.Post(URL(server.port, "/form").Get(), posted, &data, nullptr, 5));
  EXPECT_NE(TempFolder::ReadText(folder / "posted.txt").find("body=z\n"), std::string::npos);
}
