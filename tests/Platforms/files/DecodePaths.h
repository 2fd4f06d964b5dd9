// The two ways a decoder reads bytes, through lines and straight from the
// bytes, compared: the same answer, format, line-end type and tree (the tree
// as the lines it writes).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileFixture.h"
#include "base/XBuffer.h"
#include "base/XFileTXT.h"

inline std::vector<std::u16string> WrittenLines(XFILETXT& file)
{
  std::vector<std::u16string> lines;
  for (int c = 0; c < file.GetNLines(); c++)
    lines.emplace_back(file.GetLine(c)->Get(), file.GetLine(c)->GetSize());
  return lines;
}

// From a buffer in format, and from a file (read with the codes its mark
// tells) at path, which the caller wrote with the same bytes.
template <class FILE>
void ExpectSameAsLines(const std::string& bytes, int format, const XPATH& path, const std::string& what)
{
  SCOPED_TRACE(what);
  XBUFFER buffer;
  buffer.Add((const unsigned char*)bytes.data(), (unsigned)bytes.size());
  FILE lines;
  FILE direct;
  bool fromlines = lines.AddBufferLines(format, buffer) && lines.DecodeAllLines();
  EXPECT_EQ(fromlines, direct.DecodeBuffer(format, buffer));
  EXPECT_EQ(lines.GetFormat(), direct.GetFormat());
  EXPECT_EQ(lines.GetLineEndType(), direct.GetLineEndType());
  lines.EncodeAllLines(false);
  direct.EncodeAllLines(false);
  EXPECT_EQ(WrittenLines(lines), WrittenLines(direct));

  FILE read;
  FILE whole;
  ASSERT_TRUE(read.Open(path));
  ASSERT_TRUE(whole.Open(path));
  bool fromread = read.ReadAllFile() && read.DecodeAllLines();
  EXPECT_EQ(fromread, whole.ReadAndDecodeAllLines());
  EXPECT_EQ(read.GetFormat(), whole.GetFormat());
  EXPECT_EQ(read.GetLineEndType(), whole.GetLineEndType());
  read.EncodeAllLines(false);
  whole.EncodeAllLines(false);
  EXPECT_EQ(WrittenLines(read), WrittenLines(whole));
  read.Close();
  whole.Close();
}

// Bytes that reach every rule of the line splitter: the four line ends and
// mixes of them, zero bytes, 8-bit text that is no UTF-8 beside lines that
// are, marks of the three encodings, characters beyond U+FFFF, malformed
// UTF-8, and a document longer
// than one piece of the straight reader with tokens across its joins.
inline std::vector<std::pair<std::string, std::string>> LineRuleTexts(const std::string& document,
                                                                      const std::string& longhead,
                                                                      const std::string& longitem,
                                                                      const std::string& longtail)
{
  std::vector<std::pair<std::string, std::string>> texts;
  auto with = [&](const std::string& name, const std::string& lineend) {
    std::string text = document;
    std::string out;
    for (char c : text)
    {
      if (c == '\n')
        out += lineend;
      else
        out += c;
    }
    texts.emplace_back(name, out);
  };
  with("LF", "\n");
  with("CR", "\r");
  with("CR LF", "\r\n");
  with("LF CR", "\n\r");
  with("mixed", "\r\n\n\r\r\n");
  texts.emplace_back("UTF-8 mark", "\xEF\xBB\xBF" + document);
  texts.emplace_back("zero bytes", std::string("\0", 1) + document + std::string("\0\n", 2) + document);
  texts.emplace_back("Latin-1 line", "\xE1\xE9\n" + document + "\n\xC3\xA1\xC3\xA9");
  // Characters beyond U+FFFF (surrogate pairs once read) inside the texts.
  std::string wide;
  for (size_t at = 0; at < document.size(); at++)
  {
    if (document.compare(at, 3, "\xE2\x82\xAC") == 0)
      wide += "\xF0\x9F\x98\x80";
    wide += document[at];
  }
  texts.emplace_back("beyond U+FFFF", wide);
  texts.emplace_back("malformed UTF-8", "\xC3\n\xF8\x80\xE2\x82" + document + "\xF0\x9F\x98\x80\xED\xA0\x80");
  std::string utf16le = "\xFF\xFE", utf16be = "\xFE\xFF";
  for (char c : document)
  {
    utf16le += c;
    utf16le += '\0';
    utf16be += '\0';
    utf16be += c;
  }
  texts.emplace_back("UTF-16 LE", utf16le);
  texts.emplace_back("UTF-16 BE", utf16be);
  std::string longtext = longhead;
  while (longtext.size() < 280000)
    longtext += longitem;
  texts.emplace_back("long", longtext + longtail);
  return texts;
}
