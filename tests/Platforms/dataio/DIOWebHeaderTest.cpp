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

// Copies each XCHAR into a char by plain truncation, stopping at the terminator; a null pointer
// gives an empty string. It only labels failure messages.
std::string Narrow(const XCHAR* text)
{
  std::string out;
  for(; text && *text; text++) out += (char)*text;
  return out;
}

// Turns every line the header holds into a std::string, one truncated char per XCHAR, so the tests
// can compare the lines with plain literals in the order they were stored.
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
  // The expected lines show the order the writer emits them: the status line with its reason
  // phrase, the server name, a content type taken from the resource's extension, the given length,
  // then the cache and range lines.
  ok.Create(&resource, 1, 0, 200, 10, nullptr, false);
  EXPECT_EQ(Lines(ok), (std::vector<std::string>{"HTTP/1.0 200 OK", "Server: QOR Web Server v1.5",
                                                  "Content-Type: text/html", "Content-Length: 10", "Pragma: no-cache",
                                                  "Accept-Ranges: bytes"}));

  DIOWEBHEADERSERVER missing;
  XSTRING etag(u"v1");
  // With a 404, an ETag and the last flag set, the expected list has an authenticate line, the
  // ETag in quotes and the other pair of cache lines, and it has no Content-Type or Content-Length
  // line even though a length of 10 is passed.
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
  // Only the last extension decides ("data.tar.gz" gives the gzip type), the extension is matched
  // without regard to case ("JPG"), and a name without an extension falls back to text/html.
  for(const CASE& one : types) EXPECT_EQ(XSTRING(DIOWEBHEADERSERVER::GetMIMEType(XSTRING(one.resource))).Compare(one.type), 0);

  XSTRING reason;
  // The same output string is reused; a code with no known phrase, such as 299, makes the call
  // return false.
  EXPECT_TRUE(DIOWEBHEADERSERVER::GetReasonPhrase(416, reason));
  EXPECT_EQ(reason.Compare(u"Requested Range Not Satisfiable"), 0);
  EXPECT_FALSE(DIOWEBHEADERSERVER::GetReasonPhrase(299, reason));
}

TEST_F(DIOWebHeaderTest, ReadsStatusAndFields)
{
  INPUTSTREAM stream;
  XTIMER* timer = xfactory->CreateTimer();
  // The input holds a status line, a field with a value, a field name with no colon, the empty
  // line that ends the header, and four body bytes that must stay unread.
  stream.Receive("HTTP/1.0 200 OK fine\r\nContent-Length: 42\r\nContent-Length\r\n\r\nbody");
  DIOWEBHEADERSERVER header;
  ASSERT_TRUE(header.Read(&stream, timer, 1));
  EXPECT_EQ(header.GetResult(), 200);
  EXPECT_EQ(header.GetMajorVersion(), 1);
  EXPECT_EQ(header.GetMinorVersion(), 0);
  XSTRING rest;
  // The result string is everything after the code, with its inner space kept ("OK fine").
  EXPECT_TRUE(header.GetResultString(rest));
  EXPECT_EQ(rest.Compare(u"OK fine"), 0);
  // The field name is matched without regard to case, and this getter keeps the space after the
  // colon, so the value is " 42"; the named getter at the end of the next test trims it.
  EXPECT_EQ(XSTRING(header.GetFieldValue(u"content-length")).Compare(u" 42"), 0);
  EXPECT_EQ(header.GetFieldValue(u"Location"), nullptr);
  // Read stopped right after the empty line, so only "body" is left in the stream's input buffer.
  EXPECT_EQ(stream.GetInXBuffer()->GetSize(), 4u);

  // A peer that sends one endless line is refused.
  INPUTSTREAM flood;
  // One line longer than DIOWEBHEADER_MAXLINESIZE with no line end makes Read return false; the
  // same header object is reused here.
  flood.Receive(std::string(DIOWEBHEADER_MAXLINESIZE + 10, 'x'));
  EXPECT_FALSE(header.Read(&flood, timer, 1));

  DIOWEBHEADERCLIENT request;
  // A request line added straight to the line list, with no stream: method, resource and version
  // are split out of it.
  request.AddLine(u"GET /x HTTP/1.1");
  XSTRING method, resource;
  EXPECT_TRUE(request.GetMethod(method));
  EXPECT_TRUE(request.GetResource(resource));
  EXPECT_EQ(method.Compare(u"GET"), 0);
  EXPECT_EQ(resource.Compare(u"/x"), 0);
  EXPECT_EQ(request.GetMajorVersion(), 1);
  EXPECT_EQ(request.GetMinorVersion(), 1);
  DIOWEBHEADERCLIENT none;
  // With no lines at all there is no method to return.
  EXPECT_FALSE(none.GetMethod(method));
  xfactory->DeleteTimer(timer);
}

TEST_F(DIOWebHeaderTest, HeaderEndsAtItsEmptyLineOrAnOrderlyClose)
{
  // Each case gives the input, whether an error is set on the stream before reading, the expected
  // result, the lines kept and the bytes left unread. CRLF, a lone LF and a lone CR each end a
  // line, and "\n\r\n" is one line end followed by the empty line. A header that runs out without
  // its empty line is accepted when no error is set, but fails and keeps no lines once an error is
  // set. A complete header succeeds even with the error set. A leading empty line makes Read fail
  // after consuming only that line end.
  struct CASE
  {
    const char* input;
    bool reset;
    bool ok;
    std::vector<std::string> lines;
    std::string left;
  } cases[] = {
      {"HTTP/1.0 200 OK\r\nA: 1\r\n\r\nrest", false, true, {"HTTP/1.0 200 OK", "A: 1"}, "rest"},
      {"HTTP/1.0 200 OK\nA: 1\n\nrest", false, true, {"HTTP/1.0 200 OK", "A: 1"}, "rest"},
      {"HTTP/1.0 200 OK\rA: 1\r\rrest", false, true, {"HTTP/1.0 200 OK", "A: 1"}, "rest"},
      {"HTTP/1.0 200 OK\n\r\n", false, true, {"HTTP/1.0 200 OK"}, ""},
      {"HTTP/1.0 200 OK\r\nA: 1", false, true, {"HTTP/1.0 200 OK", "A: 1"}, ""},
      {"HTTP/1.0 200 OK\r", false, true, {"HTTP/1.0 200 OK"}, ""},
      {"HTTP/1.0 200 OK\r\nA: 1", true, false, {}, ""},
      {"HTTP/1.0 200 OK\r\n\r\nrest", true, true, {"HTTP/1.0 200 OK"}, "rest"},
      {"\r\nHTTP/1.0 200 OK\r\n\r\n", false, false, {}, "HTTP/1.0 200 OK\r\n\r\n"},
  };
  XTIMER* timer = xfactory->CreateTimer();
  for(const CASE& one : cases)
  {
    SCOPED_TRACE(one.input);
    INPUTSTREAM stream;
    stream.Receive(one.input);
    // The stream is already disconnected, so setting an error is what turns running out of bytes
    // from an orderly close into a failure.
    if(one.reset) stream.SetLastDIOError(DIOSTREAMERROR_UNKNOWN);
    DIOWEBHEADERSERVER header;
    EXPECT_EQ(header.Read(&stream, timer, 1), one.ok);
    EXPECT_EQ(Lines(header), one.lines);
    XBUFFER* left = stream.GetInXBuffer();
    // What is left unread is only checked in the cases without the error.
    if(!one.reset)
    {
      EXPECT_EQ(std::string((const char*)left->Get(), left->GetSize()), one.left);
    }
  }
  xfactory->DeleteTimer(timer);
}

TEST_F(DIOWebHeaderTest, StatusCodesAndLengthsReadWhole)
{
  // Only whole decimal codes from 100 to 599 count; anything else gives 0. 4294967496 is 2^32 +
  // 200 and 18446744073709551816 is 2^64 + 200, so a parse that wrapped around in 32 or 64 bits
  // would wrongly yield 200. "2OO" uses the letter O.
  struct STATUS
  {
    const XCHAR* line;
    int status;
  } statuses[] = {{u"HTTP/1.0 200 OK", 200},         {u"HTTP/1.1 599", 599},
                  {u"HTTP/1.0 100 Continue", 100},   {u"HTTP/1.0 -1 Odd", 0},
                  {u"HTTP/1.0 4294967496 Odd", 0},   {u"HTTP/1.0 600 Odd", 0},
                  {u"HTTP/1.0 99 Odd", 0},           {u"HTTP/1.0 2OO OK", 0},
                  {u"HTTP/1.0 18446744073709551816 Odd", 0}};
  for(const STATUS& one : statuses)
  {
    DIOWEBHEADERSERVER header;
    header.AddLine(one.line);
    EXPECT_EQ(header.GetResult(), one.status) << Narrow(one.line);
  }

  // The name must match whole, without regard to case, and end at the colon: a space before the
  // colon rejects it. Trailing spaces after the number are allowed. A number beyond 64 bits
  // saturates to UINT64_MAX, while a negative number, two numbers or an empty value count as not
  // found.
  struct LENGTH
  {
    const XCHAR* line;
    bool found;
    uint64_t length;
  } lengths[] = {{u"Content-Length: 42", true, 42},
                 {u"content-LENGTH:7  ", true, 7},
                 {u"Content-Length: 4294967306", true, 4294967306ull},
                 {u"Content-Length: 99999999999999999999999", true, UINT64_MAX},
                 {u"X-Original-Content-Length: 3", false, 0},
                 {u"Content-Length-Extra: 3", false, 0},
                 {u"Content-Length : 3", false, 0},
                 {u"Content-Length: -1", false, 0},
                 {u"Content-Length: 1 2", false, 0},
                 {u"Content-Length:", false, 0}};
  for(const LENGTH& one : lengths)
  {
    DIOWEBHEADERSERVER header;
    header.AddLine(u"HTTP/1.0 200 OK");
    header.AddLine(one.line);
    // The length starts at 1 so the cases show that a miss writes 0 into it.
    uint64_t length = 1;
    EXPECT_EQ(header.GetContentLength(length), one.found) << Narrow(one.line);
    EXPECT_EQ(length, one.length) << Narrow(one.line);
  }

  // The first line of the name counts; a longer name holding it does not.
  DIOWEBHEADERSERVER header;
  header.AddLine(u"HTTP/1.0 200 OK");
  header.AddLine(u"X-Original-Content-Length: 3");
  header.AddLine(u"Content-Length:   10");
  header.AddLine(u"Content-Length: 11");
  // Of the two matching lines the first wins (10, not 11), and the leading spaces of its value are
  // trimmed.
  EXPECT_EQ(Narrow(header.GetNamedFieldValue(u"content-length")), "10");
  EXPECT_EQ(header.GetNamedFieldValue(u"Location"), nullptr);
}
