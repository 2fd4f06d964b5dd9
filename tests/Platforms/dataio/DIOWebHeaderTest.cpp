// HTTP headers: the response writer with its tables, field values, and
// status and request lines read from a stream's input.
#include <gtest/gtest.h>

#include <string>

#include "NetFixture.h"
#include "base/XTimer.h"
#include "dataio/DIOStream.h"
#include "dataio/DIOWebHeader.h"

namespace
{

class INPUTSTREAM : public DIOSTREAM
{
 public:
  INPUTSTREAM() { SetStatus(DIOSTREAMSTATUS_DISCONNECTED); }
  DIOSTREAMCONFIG* GetConfig() override { return nullptr; }
  bool SetConfig(DIOSTREAMCONFIG*) override { return false; }
  bool Open() override { return false; }
  bool Close() override { return false; }
  void Receive(const std::string& bytes) { inbuffer->Add((const uint8_t*)bytes.data(), (unsigned)bytes.size()); }
};

std::vector<std::string> Lines(DIOWEBHEADER& header)
{
  std::vector<std::string> out;
  for(uint32_t i = 0; i < header.GetLines()->GetSize(); i++)
  {
    std::string line;
    XSTRING* text = header.GetLines()->Get(i);
    for(uint32_t c = 0; c < text->GetSize(); c++) line += (char)text->Get()[c];
    out.push_back(line);
  }
  return out;
}

}  // namespace

class DIOWebHeaderTest : public NetFixture
{
};

TEST_F(DIOWebHeaderTest, ResponseWriterLines)
{
  DIOWEBHEADERSERVER ok;
  XSTRING resource(u"index.html");
  ok.Create(&resource, 1, 0, 200, 10, nullptr, false);
  EXPECT_EQ(Lines(ok), (std::vector<std::string>{"HTTP/1.0 200 OK", "Server: QOR Web Server v1.5",
                                                  "Content-Type: text/html", "Content-Length: 10", "Pragma: no-cache",
                                                  "Accept-Ranges: bytes"}));

  DIOWEBHEADERSERVER missing;
  XSTRING etag(u"v1");
  missing.Create(&resource, 1, 1, 404, 10, &etag, true);
  EXPECT_EQ(Lines(missing),
            (std::vector<std::string>{"HTTP/1.1 404 Unauthorised", "WWW-Authenticate: Basic",
                                      "Server: QOR Web Server v1.5", "ETag: \"v1\"", "Cache-Control: no-cache",
                                      "Pragma: cache", "Accept-Ranges: bytes"}));

  struct CASE
  {
    const XCHAR* resource;
    const XCHAR* type;
  } types[] = {{u"data.tar.gz", u"application/x-gzip"}, {u"noextension", u"text/html"},
               {u"photo.JPG", u"image/jpeg"},        {u"a.bin", u"application/octet-stream"},
               {u"x.json", u"application/json"}};
  for(const CASE& one : types) EXPECT_EQ(XSTRING(DIOWEBHEADERSERVER::GetMIMEType(XSTRING(one.resource))).Compare(one.type), 0);

  XSTRING reason;
  EXPECT_TRUE(DIOWEBHEADERSERVER::GetReasonPhrase(416, reason));
  EXPECT_EQ(reason.Compare(u"Requested Range Not Satisfiable"), 0);
  EXPECT_FALSE(DIOWEBHEADERSERVER::GetReasonPhrase(299, reason));
}

TEST_F(DIOWebHeaderTest, ReadsStatusAndFields)
{
  INPUTSTREAM stream;
  XTIMER* timer = xfactory->CreateTimer();
  stream.Receive("HTTP/1.0 200 OK fine\r\nContent-Length: 42\r\nContent-Length\r\n\r\nbody");
  DIOWEBHEADERSERVER header;
  ASSERT_TRUE(header.Read(&stream, timer, 1));
  EXPECT_EQ(header.GetResult(), 200);
  EXPECT_EQ(header.GetMajorVersion(), 1);
  EXPECT_EQ(header.GetMinorVersion(), 0);
  XSTRING rest;
  EXPECT_TRUE(header.GetResultString(rest));
  EXPECT_EQ(rest.Compare(u"OK fine"), 0);
  EXPECT_EQ(XSTRING(header.GetFieldValue(u"content-length")).Compare(u" 42"), 0);
  EXPECT_EQ(header.GetFieldValue(u"Location"), nullptr);
  EXPECT_EQ(stream.GetInXBuffer()->GetSize(), 4u);

  // A peer that sends one endless line is refused.
  INPUTSTREAM flood;
  flood.Receive(std::string(DIOWEBHEADER_MAXLINESIZE + 10, 'x'));
  EXPECT_FALSE(header.Read(&flood, timer, 1));

  DIOWEBHEADERCLIENT request;
  request.AddLine(u"GET /x HTTP/1.1");
  XSTRING method, resource;
  EXPECT_TRUE(request.GetMethod(method));
  EXPECT_TRUE(request.GetResource(resource));
  EXPECT_EQ(method.Compare(u"GET"), 0);
  EXPECT_EQ(resource.Compare(u"/x"), 0);
  EXPECT_EQ(request.GetMajorVersion(), 1);
  EXPECT_EQ(request.GetMinorVersion(), 1);
  DIOWEBHEADERCLIENT none;
  EXPECT_FALSE(none.GetMethod(method));
  xfactory->DeleteTimer(timer);
}
