// Damaged documents: a fixed-seed series of cuts, insertions and
// replacements in small valid texts must never crash a reader or a writer
// (the test programs run under the address and undefined-behaviour checks).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "FileFixture.h"
#include "base/XBuffer.h"
#include "base/XFileINI.h"
#include "base/XFileJSON.h"
#include "base/XFileXML.h"

namespace
{

std::string Mutate(std::string text, std::mt19937& rng)
{
  static const char letters[] = "<>\"/!-[]?=ab{}:,\\ \n\r\t09.eE+\xC3\xA9\xFF\xFE\xEF\xBB\xBF\0";
  // Subtracting one drops only the literal's own terminator, so the explicit trailing NUL stays in
  // the alphabet as a damage byte.
  static const std::string alphabet(letters, sizeof(letters) - 1);
  int count = 1 + (int)(rng() % 6);
  for (int m = 0; m < count; m++)
  {
    // A position may equal the size, so an insertion can append. Empty text always gets 0.
    size_t at = text.empty() ? 0 : rng() % (text.size() + 1);
    char ch = alphabet[rng() % alphabet.size()];
    switch (rng() % 4)
    {
      case 0:
        // Erasing or replacing needs a byte at the position. Erasing 1 to 4 bytes stops at the end
        // of the text.
        if (at < text.size())
          text.erase(at, 1 + rng() % 4);
        break;
      case 1: text.insert(at, 1, ch); break;
      case 2:
        if (at < text.size())
          text[at] = ch;
        break;
      // This cuts the text at the position. When the position equals the size, nothing changes.
      default: text.resize(at); break;
    }
  }
  return text;
}

}  // namespace

class XFileMutationTest : public FileTest
{
};

TEST_F(XFileMutationTest, DamagedDocumentsNeverCrash)
{
  const std::string xml =
      "<?xml version=\"1.0\"?><!-- c --><r a=\"1\" b=\"x>y\"><c>t</c><![CDATA[a<b>c]]><d/><e k=\"v\">w</e></r>";
  const std::string json = "{\"a\": [1, 2.5e3, \"s\\\"x\", true, null, {\"b\": {}}], \"c\": -1, \"d\": [[]]}";
  const std::string ini = "[a]\nk=v\n[b c]\nx = y\n";
  // The fixed seed makes the 300 rounds repeatable, and one generator is shared, so each round's
  // damage depends on every earlier draw.
  std::mt19937 rng(20261214);
  for (int round = 0; round < 300; round++)
  {
    std::string text = Mutate(xml, rng);
    {
      XFILEXML lines;
      // The whole damaged text goes in as one line. Return values are ignored, since only
      // surviving the decode and encode matters.
      lines.AddLine(XSTRING(text.c_str()));
      lines.DecodeAllLines();
      lines.EncodeAllLines(true);
      WriteBytes("m.xml", text);
      XFILEXML2 whole;
      if (whole.Open(Path("m.xml")))
      {
        whole.ReadAndDecodeAllLines();
        int index = 0;
        whole.SearchElement(u"c", index);
      }
    }

    text = Mutate(json, rng);
    {
      XFILEJSON decoded;
      XBUFFER buffer;
      buffer.Add((const unsigned char*)text.data(), (unsigned int)text.size());
      // The same bytes are read as a randomly chosen format from 1 to 4.
      decoded.AddBufferLines(1 + (int)(rng() % 4), buffer);
      decoded.DecodeAllLines();
      decoded.EncodeAllLines(true);
      decoded.FindValue(u"b");
    }

    text = Mutate(ini, rng);
    {
      WriteBytes("m.ini", text);
      XFILEINI file;
      if (file.Open(Path("m.ini"), false))
      {
        file.WriteValue(u"z", u"k", u"v");
        // Writing a value into a damaged file must still close successfully.
        EXPECT_TRUE(file.Close());
      }
    }
  }
}
