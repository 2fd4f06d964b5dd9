// The stream base: line reading, counters, waits and the buffer cap, on a
// stream without a transport.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "NetFixture.h"
#include "dataio/DIOStream.h"

namespace
{

class BAREDIOSTREAM : public DIOSTREAM
{
 public:
  DIOSTREAMCONFIG* GetConfig() override { return nullptr; }
  bool SetConfig(DIOSTREAMCONFIG*) override { return false; }
  bool Open() override { return false; }
  bool Close() override { return false; }
  void Status(DIOSTREAMSTATUS value) { SetStatus(value); }
  void Receive(const std::string& bytes) { inbuffer->Add((const uint8_t*)bytes.data(), (unsigned)bytes.size()); }
};

std::string Text(const XSTRING& text)
{
  std::string out;
  for(uint32_t i = 0; i < text.GetSize(); i++) out += (char)text.Get()[i];
  return out;
}

}  // namespace

class DIOStreamBase : public NetFixture
{
};

TEST_F(DIOStreamBase, ReadStrSplitsLinesAtAnyLineEndPair)
{
  struct CASE
  {
    std::string input;
    std::vector<std::string> lines;
    std::string left;
  } cases[] = {
      {"abc\r\ndef\n", {"abc", "def"}, ""},
      {"abc", {}, "abc"},
      {"a\n\nb\n", {"a", "b"}, ""},
      {"x\n\ry\r\rz", {"x", "y"}, "z"},
      {"\n\nq\n", {"", "q"}, ""},
  };
  for(const CASE& one : cases)
  {
    BAREDIOSTREAM stream;
    stream.Receive(one.input);
    XSTRING line;
    std::vector<std::string> got;
    while(stream.ReadStr(line)) got.push_back(Text(line));
    EXPECT_EQ(got, one.lines) << one.input;
    std::string left((const char*)stream.GetInXBuffer()->Get(), stream.GetInXBuffer()->GetSize());
    EXPECT_EQ(left, one.left) << one.input;
  }
}

TEST_F(DIOStreamBase, CountersAddWhatMoved)
{
  BAREDIOSTREAM stream;
  stream.Receive("abcd");
  uint8_t bytes[10];
  EXPECT_EQ(stream.Read(bytes, 10), 4u);
  EXPECT_EQ(stream.GetNBytesRead(), 4u);
  EXPECT_EQ(stream.Read(bytes, 10), 0u);
  EXPECT_EQ(stream.GetNBytesRead(), 4u);

  EXPECT_EQ(stream.Write(bytes, 0), 0u);
  EXPECT_EQ(stream.Write(bytes, 3), 3u);
  EXPECT_EQ(stream.GetNBytesWrite(), 3u);

  XBUFFER buffer;
  buffer.Resize(8);
  stream.Receive("xyz");
  EXPECT_EQ(stream.Read(buffer), 3);
  EXPECT_EQ(buffer.GetSize(), 3u);
}

TEST_F(DIOStreamBase, WritesPastTheCapAreRefused)
{
  BAREDIOSTREAM stream;
  stream.SetMaxBufferSize(8);
  uint8_t bytes[8] = {0};
  EXPECT_EQ(stream.Write(bytes, 6), 6u);
  EXPECT_EQ(stream.Write(bytes, 3), 0u);
  EXPECT_EQ(stream.GetOutXBuffer()->GetSize(), 6u);
  EXPECT_EQ(stream.GetInXBufferRoom(), 8u);
}

TEST_F(DIOStreamBase, WaitsEndOnTheirConditionOrTimeOut)
{
  BAREDIOSTREAM stream;
  stream.Status(DIOSTREAMSTATUS_DISCONNECTED);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(stream.WaitToConnected(5));
  EXPECT_TRUE(stream.WaitToDisconnected(5));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

  stream.Receive("123456789");
  EXPECT_TRUE(stream.WaitToFilledReadingBuffer(-1, -1));
  EXPECT_FALSE(stream.WaitToFilledReadingBuffer(10, 1));
  EXPECT_EQ(stream.GetInXBuffer()->GetSize(), 9u);

  // No worker sends: the unsent bytes are dropped at the time-out.
  stream.WriteStr("pending");
  EXPECT_FALSE(stream.WaitToFlushOutXBuffer(1));
  EXPECT_TRUE(stream.IsFlushOutXBuffer());

  XSTRING line;
  EXPECT_FALSE(stream.ReadStr(line, 1));
}
