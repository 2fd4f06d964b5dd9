// Text files: encodings recognised by their marks, the four line ends,
// round trips in every encoding, the line writer and the line list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileFixture.h"
#include "base/XBuffer.h"
#include "base/XFileTXT.h"

namespace
{

std::vector<std::u16string> Lines(XFILETXT& txt)
{
  std::vector<std::u16string> out;
  for (int c = 0; c < txt.GetNLines(); c++)
    out.push_back(U16(txt.GetLineText(c)));
  return out;
}

using LINES = std::vector<std::u16string>;

// Reaches the line encoder the file writes with.
class LINEENCODER : public XFILETXT
{
 public:
  using XFILETXT::EncodeLine;
};

}  // namespace

class XFileTXTTest : public FileTest
{
 protected:
  // Reads a file made of the given bytes through a fresh object.
  void ReadFile(const std::string& bytes, XFILETXT& txt)
  {
    WriteBytes("in.txt", bytes);
    ASSERT_TRUE(txt.Open(Path("in.txt")));
    ASSERT_TRUE(txt.ReadAllFile());
  }
};

TEST_F(XFileTXTTest, ReadsEncodingsAndLineEndsByTheirBytes)
{
  struct CASE
  {
    std::string bytes;
    int format;
    int lineend;  // as found; 4 when the file has none
    LINES lines;
  } cases[] = {
      {"a\r\nb", 1, 4, {u"a", u"b"}},
      {"a\n\rb", 1, 3, {u"a", u"b"}},
      {"a\r\n", 1, 4, {u"a"}},
      {"a\rb\r", 1, 2, {u"a", u"b"}},
      {"a\n\nb\n", 1, 1, {u"a", u"", u"b"}},
      {"\n", 1, 1, {u""}},
      {"", 1, 4, {}},
      {"plain", 1, 4, {u"plain"}},
      // Shorter than three bytes: no mark; 8-bit text that is no UTF-8 is
      // read a byte a character.
      {"\xFF\xFE", 1, 4, {u"\u00FF\u00FE"}},
      {"caf\xE9\n", 1, 1, {u"caf\u00E9"}},
      {"\xEF\xBB\xBF" "caf\xC3\xA9\r\n\xE2\x82\xAC", 2, 4, {u"caf\u00E9", u"\u20AC"}},
      // A character beyond 16 bits becomes its surrogate pair; a cut one is
      // a question mark.
      {"\xEF\xBB\xBF" "a\xF0\x9F\x98\x80z\n\xF0\x9F\x98", 2, 1, {u"a\U0001F600z", u"?"}},
      {std::string("\xFF\xFE" "a\0\r\0\n\0\xA9\x03", 10), 4, 4, {u"a", u"\u03A9"}},
      {std::string("\xFE\xFF\0a\0\n\x03\xA9\0\n", 10), 3, 1, {u"a", u"\u03A9"}},
      // A line end unit split across a 16-bit pair is no line end.
      {std::string("\xFF\xFE\x0A\x41", 4), 4, 4, {u"\u410A"}},
  };
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(c.bytes);
    XFILETXT txt;
    ReadFile(c.bytes, txt);
    EXPECT_EQ(txt.GetFormat(), c.format);
    EXPECT_EQ(txt.GetLineEndType(), c.lineend);
    EXPECT_EQ(Lines(txt), c.lines);
    int mark = -1;
    EXPECT_EQ(txt.DetectFormat(mark), c.format);
  }
}

TEST_F(XFileTXTTest, FindLineEndTellsTypeLengthAndIndex)
{
  struct CASE
  {
    int format;
    std::string bytes;
    bool found;
    int type, length, index;
  } cases[] = {
      {1, "ab\r\ncd", true, 4, 2, 2},
      {1, "ab\n\rcd", true, 3, 2, 2},
      {1, "ab\r", true, 2, 1, 2},
      {1, "ab\n", true, 1, 1, 2},
      {1, "abc", false, 0, 0, 0},
      {4, std::string("a\0\r\0\n\0", 6), true, 4, 2, 1},
      {3, std::string("\0a\0\n\0\r", 6), true, 3, 2, 1},
      // The CR's partner lies beyond the data: a CR alone.
      {4, std::string("a\0\r\0\n", 5), true, 2, 1, 1},
      {7, "a\n", false, 0, 0, 0},
  };
  for (const CASE& c : cases)
  {
    int type = -1, length = -1, index = -1;
    EXPECT_EQ(XFILETXT::FindLineEnd(c.format, (const uint8_t*)c.bytes.data(), type, length, index, (int)c.bytes.size()),
              c.found);
    if (c.found)
    {
      EXPECT_EQ(type, c.type);
      EXPECT_EQ(length, c.length);
      EXPECT_EQ(index, c.index);
    }
  }
}

TEST_F(XFileTXTTest, WritesMarksAndLineEndsByte_for_byte)
{
  struct CASE
  {
    int format, lineend;
    std::string bytes;
  } cases[] = {
      {2, 4, "\xEF\xBB\xBFx\r\ny\r\n"},
      {1, 3, "x\n\ry\n\r"},
      {1, 1, "x\ny\n"},
      {1, 2, "x\ry\r"},
      {3, 1, std::string("\xFE\xFF\0x\0\n\0y\0\n", 10)},
      {4, 4, std::string("\xFF\xFEx\0\r\0\n\0y\0\r\0\n\0", 14)},
  };
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(c.format * 10 + c.lineend);
    XFILETXT txt;
    ASSERT_TRUE(txt.Create(Path("out.txt"), c.format, c.lineend));
    txt.AddLine(u"x");
    txt.AddLine(u"y");
    EXPECT_TRUE(txt.WriteAllFile());
    txt.Close();
    EXPECT_EQ(ReadBytes("out.txt"), c.bytes);
  }
}

TEST_F(XFileTXTTest, EveryEncodingAndLineEndRoundTrips)
{
  const LINES wide = {u"caf\u00E9 \u20AC \u03A9", u"", u"  tab\there", u"\u00FF last \U0001F600"};
  const LINES latin = {u"caf\u00E9 \u00FF", u"", u"  tab\there", u"last"};
  for (int format = 1; format <= 4; format++)
  {
    for (int lineend = 1; lineend <= 4; lineend++)
    {
      SCOPED_TRACE(format * 10 + lineend);
      const LINES& lines = format == 1 ? latin : wide;
      {
        XFILETXT txt;
        ASSERT_TRUE(txt.Create(Path("rt.txt"), format, lineend));
        for (const std::u16string& l : lines)
          txt.AddLine(l.c_str());
        ASSERT_TRUE(txt.WriteAllFile());
        txt.Close();
      }
      std::string written = ReadBytes("rt.txt");

      XFILETXT txt;
      ASSERT_TRUE(txt.Open(Path("rt.txt"), false));
      ASSERT_TRUE(txt.ReadAllFile());
      EXPECT_EQ(Lines(txt), lines);
      EXPECT_EQ(txt.GetFormat(), format);
      EXPECT_EQ(txt.GetLineEndType(), lineend);
      // Written back as read: the same bytes, mark and line ends included.
      ASSERT_TRUE(txt.WriteAllFile());
      txt.Close();
      EXPECT_EQ(ReadBytes("rt.txt"), written);
    }
  }
}

TEST_F(XFileTXTTest, UTF8WithoutMarkIsWrittenBackWithoutMark)
{
  WriteBytes("u.txt", "k=caf\xC3\xA9\n\xF0\x9F\x98\x80\n");
  XFILETXT txt;
  ASSERT_TRUE(txt.Open(Path("u.txt"), false));
  ASSERT_TRUE(txt.ReadAllFile());
  EXPECT_EQ(Lines(txt), (LINES{u"k=caf\u00E9", u"\U0001F600"}));
  EXPECT_EQ(txt.GetFormat(), 2);
  ASSERT_TRUE(txt.WriteAllFile());
  txt.Close();
  // Characters beyond 16 bits go back as the four bytes they came from.
  EXPECT_EQ(ReadBytes("u.txt"), "k=caf\xC3\xA9\n\xF0\x9F\x98\x80\n");

  // So they are read again as they were written.
  XFILETXT again;
  ASSERT_TRUE(again.Open(Path("u.txt")));
  ASSERT_TRUE(again.ReadAllFile());
  EXPECT_EQ(Lines(again), (LINES{u"k=caf\u00E9", u"\U0001F600"}));
}

TEST_F(XFileTXTTest, ShorterTextCutsTheOldTail)
{
  WriteBytes("cut.txt", "a very long first line\r\nand more\r\n");
  XFILETXT txt;
  ASSERT_TRUE(txt.Open(Path("cut.txt"), false));
  ASSERT_TRUE(txt.ReadAllFile());
  txt.DeleteAllLines();
  txt.AddLine(u"z");
  ASSERT_TRUE(txt.WriteAllFile());
  txt.Close();
  EXPECT_EQ(ReadBytes("cut.txt"), "z\r\n");
}

TEST_F(XFileTXTTest, WritingFailsCleanly)
{
  XFILETXT txt;
  EXPECT_FALSE(txt.WriteAllFile());  // not open
  EXPECT_FALSE(txt.ReadAllFile());
  EXPECT_FALSE(txt.WriteLine(u"x"));
  EXPECT_FALSE(txt.Open(Path("missing.txt")));

  WriteBytes("ro.txt", "old\n");
  ASSERT_TRUE(txt.Open(Path("ro.txt"), true));
  EXPECT_FALSE(txt.WriteAllFile());  // no lines
  txt.AddLine(u"new");
  EXPECT_FALSE(txt.WriteAllFile());  // read-only
  txt.Close();
  EXPECT_EQ(ReadBytes("ro.txt"), "old\n");
}

TEST_F(XFileTXTTest, BlockSizedFilesKeepTheirLastLineAndStraddlingLineEnds)
{
  // Exactly one block, no line end at the end.
  std::string block(XFILETXT_MAXBUFFER, 'a');
  block[10] = '\n';
  {
    XFILETXT txt;
    ReadFile(block, txt);
    ASSERT_EQ(txt.GetNLines(), 2);
    EXPECT_EQ(txt.GetLine(1)->GetSize(), (uint32_t)(XFILETXT_MAXBUFFER - 11));
  }
  // A CR LF pair split by the block boundary is one line end.
  std::string split(XFILETXT_MAXBUFFER - 1, 'b');
  split += "\r\nc";
  {
    XFILETXT txt;
    ReadFile(split, txt);
    ASSERT_EQ(txt.GetNLines(), 2);
    EXPECT_EQ(U16(txt.GetLineText(1)), u"c");
  }
}

TEST_F(XFileTXTTest, WriteLineAppendsWithoutMark)
{
  XFILETXT txt;
  ASSERT_TRUE(txt.Create(Path("log.txt"), 2, 4));
  int textsize = -1, endsize = -1;
  EXPECT_TRUE(txt.WriteLine(u"\u00E9t\u00E9", &textsize, &endsize));
  EXPECT_EQ(textsize, 5);
  EXPECT_EQ(endsize, 2);
  EXPECT_TRUE(txt.WriteLine(u"", &textsize, &endsize));  // writes nothing
  EXPECT_EQ(textsize, 0);
  EXPECT_TRUE(txt.WriteLine(XSTRING(u"b")));
  txt.Close();
  EXPECT_EQ(ReadBytes("log.txt"), "\xC3\xA9t\xC3\xA9\r\nb\r\n");
}

TEST_F(XFileTXTTest, LineListOperations)
{
  XFILETXT txt;
  EXPECT_FALSE(txt.DeleteAllLines());
  txt.AddLine(u"a");
  txt.AddLine(XSTRING(u"c"));
  EXPECT_TRUE(txt.InsertLine(1, u"b"));
  EXPECT_TRUE(txt.InsertLine(99, u"d"));  // beyond the count: appended
  EXPECT_TRUE(txt.InsertLine(0, u"0"));
  EXPECT_EQ(Lines(txt), (LINES{u"0", u"a", u"b", u"c", u"d"}));
  EXPECT_FALSE(txt.DeleteLine(-1));
  EXPECT_FALSE(txt.DeleteLine(5));
  EXPECT_EQ(txt.GetLine(5), nullptr);
  EXPECT_EQ(txt.GetLineText(-1), nullptr);
  EXPECT_TRUE(txt.DeleteLine(0));

  XSTRING all;
  EXPECT_TRUE(txt.GetAllLinesText(all));
  EXPECT_EQ(U16(all.Get()), u"abcd");
  EXPECT_TRUE(txt.GetAllLinesText(all, 1, 3));
  EXPECT_EQ(U16(all.Get()), u"bc");
  EXPECT_FALSE(txt.GetAllLinesText(all, 2, 2));

  XBUFFER buffer;
  EXPECT_TRUE(txt.GetAllLinesBuffer(buffer, 0, 2));
  EXPECT_GT(buffer.GetSize(), 0u);
  EXPECT_TRUE(txt.DeleteAllLines());
  EXPECT_EQ(txt.GetNLines(), 0);
}

TEST_F(XFileTXTTest, BufferLinesAndLineEndHelpers)
{
  XFILETXT txt;
  XBUFFER empty;
  EXPECT_FALSE(txt.AddBufferLines(1, empty));

  XBUFFER buffer;
  const char* text = "one\r\ntwo\rthree";
  buffer.Add((const unsigned char*)text, 14);
  EXPECT_TRUE(txt.AddBufferLines(1, buffer));
  EXPECT_EQ(Lines(txt), (LINES{u"one", u"two", u"three"}));
  EXPECT_EQ(txt.GetLineEndType(), 4);
  EXPECT_EQ(U16(txt.GetLineEndText().Get()), u"\r\n");

  XBUFFER wide;
  const char utf16[] = {'a', 0, '\n', 0, 'b', 0, 'c'};  // odd tail byte dropped
  wide.Add((const unsigned char*)utf16, sizeof(utf16));
  XFILETXT other;
  EXPECT_TRUE(other.AddBufferLines(4, wide));
  EXPECT_EQ(Lines(other), (LINES{u"a", u"b"}));

  XBUFFER ends;
  other.SetLineEndType(3);
  EXPECT_TRUE(other.AddLineEnd(ends));
  EXPECT_TRUE(ends.Compare((const unsigned char*)"\n\r", 2));
  other.SetLineEndType(0);
  EXPECT_FALSE(other.AddLineEnd(ends));
  EXPECT_TRUE(other.GetLineEndText().IsEmpty());

  uint8_t bytes[4];
  int length = -1;
  XFILETXT::GetLineEnd(3, 3, bytes, length);
  EXPECT_EQ(length, 4);
  EXPECT_EQ(std::string((char*)bytes, 4), std::string("\0\n\0\r", 4));
  XFILETXT::GetLineEnd(0, 4, bytes, length);
  EXPECT_EQ(length, 0);
  EXPECT_FALSE(XFILETXT::GetBOM(1, bytes, length));
  EXPECT_TRUE(XFILETXT::GetBOM(4, bytes, length));
  EXPECT_EQ(length, 2);
  EXPECT_EQ(XFILETXT::SizeOfCharacter(3), 2);
  EXPECT_EQ(XFILETXT::SizeOfCharacter(9), 0);
}

TEST_F(XFileTXTTest, MalformedTextNeverCrashes)
{
  const std::string inputs[] = {
      "\xEF\xBB\xBF\xE2\x82",              // cut multi-byte sequence after a mark
      "\xEF\xBB\xBF\x80\x80\x80\n\xC3",    // continuation bytes only
      "\xE2\x82\n\xF0\x9F\x98",            // cut sequences without a mark
      std::string("\xFE\xFF\0", 3),        // odd UTF-16
      std::string("\xFF\xFE\0\xD8\r", 5),  // lone surrogate, odd tail
      "\xF8\xFF\xFE\xFD",
  };
  for (const std::string& bytes : inputs)
  {
    XFILETXT txt;
    ReadFile(bytes, txt);
    EXPECT_LE(txt.GetNLines(), 3);
  }
}

// Unmarked 8-bit text reads as UTF-8 only when it is well-formed throughout;
// one fault anywhere (also where it straddles the 16-byte steps in which the
// bytes are looked over) makes every byte one character.
TEST_F(XFileTXTTest, UnmarkedTextIsUTF8OnlyWhenWellFormed)
{
  struct CASE
  {
    std::string bytes;
    std::u16string utf8;  // the characters when well-formed, else empty
  };
  const CASE cases[] = {
      {"\xC3\xA9", u"\u00E9"},
      {"\xDF\xBF", u"\u07FF"},
      {"\xE0\xA0\x80", u"\u0800"},
      {"\xED\x9F\xBF", u"\uD7FF"},
      {"\xEE\x80\x80", u"\uE000"},
      {"\xEF\xBF\xBF", u"\uFFFF"},
      {"\xF0\x90\x80\x80", u"\U00010000"},
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"\xC0\xAF", u""},              // overlong two bytes
      {"\xC1\xBF", u""},
      {"\xE0\x9F\xBF", u""},          // overlong three bytes
      {"\xED\xA0\x80", u""},          // surrogates
      {"\xED\xBF\xBF", u""},
      {"\xF0\x8F\xBF\xBF", u""},      // overlong four bytes
      {"\xF4\x90\x80\x80", u""},      // beyond U+10FFFF
      {"\xF5\x80\x80\x80", u""},
      {"\xFF", u""},
      {"\x80", u""},                  // a stray continuation
      {"\xC3\xA9\xA9", u""},
      {"\xC3" "a", u""},              // a lead cut short
      {"\xE2\x82" "a", u""},
      {"\xF0\x9F\x98" "a", u""},
      {"\xE2\x82", u""},             // cut by the end of the text
      {"\xF0\x9F\x98", u""},
  };
  for (const CASE& item : cases)
  {
    for (size_t pad : {0, 1, 12, 13, 14, 15, 16, 17, 31})
    {
      std::string bytes = std::string(pad, 'p') + item.bytes;
      SCOPED_TRACE(bytes);
      std::u16string expected(pad, u'p');
      if (!item.utf8.empty())
        expected += item.utf8;
      else
      {
        for (unsigned char b : item.bytes)
          expected += (char16_t)b;
      }
      XFILETXT txt;
      XBUFFER buffer;
      buffer.Add((const unsigned char*)bytes.data(), (unsigned)bytes.size());
      ASSERT_TRUE(txt.AddBufferLines(XFILETXTFORMAT_ASCII, buffer));
      EXPECT_EQ(Lines(txt), LINES{expected});
    }
  }
}

// Malformed UTF-8 never lends a byte to two characters nor decodes an
// overlong form into a line end: each such lead byte reads as '?', so the
// lines written back read the same again.
TEST_F(XFileTXTTest, MalformedUTF8ReadsAsQuestionMarksAndRoundTrips)
{
  struct CASE
  {
    std::string bytes;
    LINES lines;
  };
  const CASE cases[] = {
      {"\xCA\xC0\xCA" "a", {u"???a"}},          // leads without continuation: C0 CA is no "\n"
      {"\xC0\x8D" "b", {u"?b"}},                // overlong carriage return
      {"\xE0\x80\x8A" "c\xC3\xA9", {u"?c\u00E9"}},  // overlong line feed, then a real é
      {"\xED\xA0\x80" "d", {u"?d"}},            // encoded surrogate
      {"\xF0\x9F\x98\x80" "e", {u"\U0001F600e"}},
      {"x\xC3", {u"x?"}},                       // cut at the end
  };
  // Each case also stands after ASCII that puts it across the 16-byte steps
  // in which the bytes are looked over.
  std::vector<CASE> placed;
  for (const CASE& item : cases)
  {
    for (size_t pad : {0, 13, 14, 15, 16, 31})
      placed.push_back({std::string(pad, 'p') + item.bytes, {std::u16string(pad, u'p') + item.lines[0]}});
  }
  for (const CASE& item : placed)
  {
    SCOPED_TRACE(item.bytes);
    XFILETXT txt;
    XBUFFER buffer;
    buffer.Add((const unsigned char*)item.bytes.data(), (unsigned)item.bytes.size());
    ASSERT_TRUE(txt.AddBufferLines(XFILETXTFORMAT_UTF8, buffer));
    EXPECT_EQ(Lines(txt), item.lines);

    XBUFFER again;
    for (const std::u16string& line : Lines(txt))
    {
      XSTRING text;
      text.Set(line.data(), (int)line.size());
      std::vector<uint8_t> bytes;
      ASSERT_TRUE(LINEENCODER::EncodeLine(XFILETXTFORMAT_UTF8, text, bytes));
      bytes.push_back('\r');
      again.Add(bytes.data(), (unsigned)bytes.size());
    }
    XFILETXT reread;
    ASSERT_TRUE(reread.AddBufferLines(XFILETXTFORMAT_UTF8, again));
    EXPECT_EQ(Lines(reread), item.lines);
  }
}

TEST_F(XFileTXTTest, AllLinesGoIntoOneBufferAsBufferStrings)
{
  XFILETXT txt;
  txt.AddLine(u"ab");
  txt.AddLine(u"");
  txt.AddLine(u"\u00E9z");
  XBUFFER expected;
  XSTRING first(u"ab"), third(u"\u00E9z");
  expected.Add(first);
  expected.Add(third);
  XBUFFER got;
  got.Add((const unsigned char*)"old", 3);
  ASSERT_TRUE(txt.GetAllLinesBuffer(got));
  ASSERT_EQ(got.GetSize(), expected.GetSize());
  EXPECT_TRUE(got.Compare(expected.Get(), expected.GetSize()));
  EXPECT_FALSE(txt.GetAllLinesBuffer(got, 1, 2));  // only the empty line
  EXPECT_EQ(got.GetSize(), 0u);

  // A long file goes in at once, not line after line.
  XFILETXT many;
  for (int c = 0; c < 100000; c++)
    many.AddLine(u"0123456789");
  ASSERT_TRUE(many.GetAllLinesBuffer(got));
  EXPECT_EQ(got.GetSize(), 100000u * 10 * 4);
}
