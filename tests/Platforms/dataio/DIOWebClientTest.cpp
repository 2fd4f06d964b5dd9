// The HTTP/1.0 client against Python's http.server on loopback: the request
// as the server reads it, statuses, bodies with and without a length, a
// silent server, and answers written to files. Then against a scripted peer
// that answers oddly: misleading length lines, line ends split across
// packets, headers cut by a reset, a close or the time, and statuses out of
// range.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "NetFixture.h"
#include "PythonHTTPServer.h"
#include "ScriptedPeer.h"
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

namespace
{

using STEPS = std::vector<SCRIPTEDPEER::STEP>;

STEPS Answer(const std::string& bytes)
{
  return {SCRIPTEDPEER::Send(bytes)};
}

STEPS Join(STEPS first, const STEPS& second)
{
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

struct ODDANSWER
{
  const char* what;
  STEPS script;
  bool ok;
  std::string body;
};

}  // namespace

class DIOWebClientOddServerTest : public NetFixture
{
};

TEST_F(DIOWebClientOddServerTest, AnswersReadAsTheirBytesSay)
{
  using P = SCRIPTEDPEER;
  const ODDANSWER answers[] = {
      {"a longer name that ends in the length's words names no length",
       Answer("HTTP/1.0 200 OK\r\nX-Original-Content-Length: 3\r\n\r\n0123456789"), true, "0123456789"},
      {"the length's name in any case cuts the body",
       Answer("HTTP/1.0 200 OK\r\ncontent-length: 4\r\n\r\n0123456789"), true, "0123"},
      {"a blank before the colon makes no length line",
       Answer("HTTP/1.0 200 OK\r\nContent-Length : 3\r\n\r\n0123456789"), true, "0123456789"},
      {"a length past 32 bits is that many bytes, not ten",
       Answer("HTTP/1.0 200 OK\r\nContent-Length: 4294967306\r\n\r\n0123456789"), false, ""},
      {"a CR that arrives alone waits for its LF",
       {P::Send("HTTP/1.0 200 OK\r"), P::Pause(300), P::Send("\nX-A: 1\r\n\r\nbody")}, true, "body"},
      {"a header sent one byte at a time",
       Join(P::SendByteByByte("HTTP/1.0 200 OK\r\nX-A: 1\r\n\r\n", 15), Answer("body")), true, "body"},
      {"bare line feeds end lines and the header", Answer("HTTP/1.0 200 OK\nX-A: 1\n\nbody"), true, "body"},
      {"a reset after a header line", {P::Send("HTTP/1.0 200 OK\r\nX-A: 1\r\n"), P::Pause(200), P::Reset()},
       false, ""},
      {"a reset inside a header line", {P::Send("HTTP/1.0 200 OK\r\nX-A: 1"), P::Pause(200), P::Reset()}, false,
       ""},
      {"a reset cuts a body that has no length", {P::Send("HTTP/1.0 200 OK\r\n\r\npart"), P::Pause(200), P::Reset()},
       false, ""},
      {"an orderly close ends the header with its last line, and no body",
       {P::Send("HTTP/1.0 204 No Content\r\nX-A: 1"), P::Pause(200)}, true, ""},
      {"no empty line within the time", {P::Send("HTTP/1.0 200 OK\r\n"), P::Pause(3500)}, false, ""},
      {"a negative status", Answer("HTTP/1.0 -1 Odd\r\n\r\nbody"), false, ""},
      {"a status that wraps to 200 in 32 bits", Answer("HTTP/1.0 4294967496 Odd\r\n\r\nbody"), false, ""},
      {"a status past 599", Answer("HTTP/1.0 600 Odd\r\n\r\nbody"), false, ""},
      {"a status below 100", Answer("HTTP/1.0 99 Odd\r\n\r\nbody"), false, ""},
      {"a status with letters", Answer("HTTP/1.0 2OO OK\r\n\r\nbody"), false, ""},
      {"the highest status below the errors", Answer("HTTP/1.1 399 Odd\r\n\r\nbody"), true, "body"},
  };
  for(const ODDANSWER& answer : answers)
  {
    SCOPED_TRACE(answer.what);
    SCRIPTEDPEER peer(answer.script);
    ASSERT_NE(peer.port, 0);
    DIOWEBCLIENT client;
    XBUFFER page;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.Get(URL(peer.port, "/").Get(), page, nullptr, 1), answer.ok);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    if(answer.ok)
    {
      EXPECT_EQ(Body(page), answer.body);
    }
  }
}

TEST_F(DIOWebClientOddServerTest, FailedDownloadLeavesNoPartialFile)
{
  using P = SCRIPTEDPEER;
  TempFolder folder;
  const STEPS failures[] = {
      Answer("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n0123456789"),
      {P::Send("HTTP/1.0 200 OK\r\nX-A: 1"), P::Pause(200), P::Reset()},
      {P::Send("HTTP/1.0 200 OK\r\n\r\npartial"), P::Pause(200), P::Reset()},
      Answer("HTTP/1.0 500 Odd\r\n\r\nbody"),
  };
  for(const STEPS& script : failures)
  {
    for(bool earlier : {false, true})
    {
      std::string path = folder / (earlier ? "earlier.txt" : "fresh.txt");
      std::remove(path.c_str());
      if(earlier) TempFolder::WriteText(path, "earlier");
      SCRIPTEDPEER peer(script);
      DIOWEBCLIENT client;
      XPATH target;
      target.Set(path.c_str());
      EXPECT_FALSE(client.Get(URL(peer.port, "/").Get(), target, nullptr, 1));
      EXPECT_EQ(access(path.c_str(), F_OK) == 0, earlier) << path;
      if(earlier)
      {
        EXPECT_EQ(TempFolder::ReadText(path), "earlier");
      }
      EXPECT_NE(access((path + ".part").c_str(), F_OK), 0);
    }
  }

  SCRIPTEDPEER peer(Answer("HTTP/1.0 200 OK\r\n\r\nwhole"));
  DIOWEBCLIENT client;
  XPATH target;
  target.Set((folder / "earlier.txt").c_str());
  EXPECT_TRUE(client.Get(URL(peer.port, "/").Get(), target, nullptr, 1));
  EXPECT_EQ(TempFolder::ReadText(folder / "earlier.txt"), "whole");
  EXPECT_NE(access((folder / "earlier.txt.part").c_str(), F_OK), 0);
}
