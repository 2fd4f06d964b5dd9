// XML files: the forgiving reader's rules, the indented writer, files
// exchanged with Python's xml.etree both ways, and malformed or deep input.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "DecodePaths.h"
#include "FileFixture.h"
#include "Python.h"
#include "base/XBuffer.h"
#include "base/XFileXML.h"

namespace
{

// One line per element, depth first: depth|name|attributes|trimmed value.
// Comments and character data are left out, as other tools drop them.
void Canonical(XFILEXMLELEMENT* element, int depth, std::string& out)
{
  if (!element || element->GetType() != XFILEXMLELEMENTTYPE_NORMAL)
    return;
  std::string attributes;
  for (int c = 0; c < element->GetNAttributes(); c++)
  {
    if (c)
      attributes += ";";
    attributes += UTF8(element->GetAttribute(c)->GetName()) + "=" + UTF8(element->GetAttribute(c)->GetValue());
  }
  std::string value = UTF8(element->GetValue());
  size_t first = value.find_first_not_of(" \t\r\n");
  value = first == std::string::npos ? "" : value.substr(first, value.find_last_not_of(" \t\r\n") - first + 1);
  out += std::to_string(depth) + "|" + UTF8(element->GetName()) + "|" + attributes + "|" + value + "\n";
  for (int c = 0; c < element->GetNElements(); c++)
    Canonical(element->GetElement(c), depth + 1, out);
}

const char* kPythonXML = R"PY(
import sys
import xml.etree.ElementTree as ET

def dump(e, d, out):
    attrs = ";".join(k + "=" + v for k, v in e.attrib.items())
    out.append("%d|%s|%s|%s" % (d, e.tag, attrs, (e.text or "").strip()))
    for c in e:
        dump(c, d + 1, out)

if sys.argv[1] == "write":
    root = ET.Element("library", {"version": "2", "name": "St\u00e4dte"})
    b = ET.SubElement(root, "book", {"id": "1", "lang": "es"})
    b.text = "Cien a\u00f1os"
    ET.SubElement(root, "empty")
    ET.SubElement(root, "note", {"k": "v w"}).text = "x \u20ac y"
    deep = root
    for i in range(6):
        deep = ET.SubElement(deep, "level%d" % i, {"n": str(i)})
    deep.text = "bottom"
    ET.indent(root)
    ET.ElementTree(root).write(sys.argv[2], encoding=sys.argv[3], xml_declaration=True)
out = []
dump(ET.parse(sys.argv[2]).getroot(), 0, out)
sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))
)PY";

}  // namespace

class XFileXMLTest : public FileTest
{
 protected:
  // Decodes a text given as lines with the line-form reader.
  bool DecodeLines(XFILEXML& xml, const std::vector<std::u16string>& lines)
  {
    for (const std::u16string& l : lines)
      xml.AddLine(l.c_str());
    return xml.DecodeAllLines();
  }
  // Decodes a text through a file with the whole-text reader.
  bool DecodeWhole(XFILEXML2& xml, const std::string& bytes)
  {
    WriteBytes("whole.xml", bytes);
    if (!xml.Open(Path("whole.xml")))
      return false;
    bool status = xml.ReadAndDecodeAllLines();
    xml.Close();
    return status;
  }
};

TEST_F(XFileXMLTest, ReaderRulesOfTheLineForm)
{
  XFILEXML xml;
  ASSERT_TRUE(DecodeLines(xml, {u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                                u"<!-- dropped: no element yet -->",
                                u"<root a=\"x>y\" n=\"7\" f=\"2.5\" b=\"yes\" bad=\"7x\">",
                                u"  <mixed>first<br/>second<br />  </mixed>",
                                u"  <split ",
                                u"k=\"1\"/>",
                                u"  <joined",
                                u"k=\"1\"/>",
                                u"  <!-- inside -->",
                                u"  <c><![CDATA[x<y>z]]></c>",
                                u"  <d><![CDATA[a>b]]></d>",
                                u"</root>"}));
  ASSERT_EQ(xml.GetHeaderAttributes().GetSize(), 2u);
  EXPECT_EQ(U16(xml.GetHeaderAttributes().Get(1)->GetValue().Get()), u"UTF-8");

  XFILEXMLELEMENT* root = xml.GetRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(U16(root->GetName().Get()), u"root");
  EXPECT_EQ(U16(root->GetValueAttribute(u"a")), u"x>y");
  EXPECT_EQ(root->GetIntValueAttribute(u"n"), 7);
  EXPECT_EQ(root->GetIntValueAttribute(u"bad"), 0);
  EXPECT_EQ(root->GetIntValueAttribute(u"absent"), 0);
  EXPECT_FLOAT_EQ(root->GetFloatValueAttribute(u"f"), 2.5f);
  EXPECT_TRUE(root->GetBoolValueAttribute(u"b"));
  EXPECT_FALSE(root->GetBoolValueAttribute(u"absent"));
  XSTRING value(u"keep");
  EXPECT_FALSE(root->GetValueAttribute(u"A", value));  // case counts
  EXPECT_EQ(U16(value.Get()), u"keep");

  ASSERT_EQ(root->GetNElements(), 6);
  XFILEXMLELEMENT* mixed = root->GetElement(0);
  EXPECT_EQ(U16(mixed->GetValue().Get()), u"second");  // the last text wins
  ASSERT_EQ(mixed->GetNElements(), 2);
  // The slash of a self-closing tag is no part of the name, blank or not.
  EXPECT_EQ(U16(mixed->GetElement(0)->GetName().Get()), u"br");
  EXPECT_EQ(U16(mixed->GetElement(1)->GetName().Get()), u"br");
  EXPECT_EQ(U16(root->GetElement(1)->GetName().Get()), u"split");
  EXPECT_EQ(U16(root->GetElement(1)->GetValueAttribute(u"k")), u"1");
  EXPECT_EQ(U16(root->GetElement(2)->GetName().Get()), u"joinedk=\"1\"");
  EXPECT_EQ(root->GetElement(3)->GetType(), XFILEXMLELEMENTTYPE_COMMENT);
  EXPECT_EQ(U16(root->GetElement(3)->GetValue().Get()), u" inside ");
  XFILEXMLELEMENT* c = root->GetElement(4)->GetElement(0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetType(), XFILEXMLELEMENTTYPE_CDATA);
  EXPECT_EQ(U16(c->GetValue().Get()), u"x<y>z");
  ASSERT_NE(root->GetElement(5)->GetElement(0), nullptr);
  EXPECT_EQ(U16(root->GetElement(5)->GetElement(0)->GetValue().Get()), u"a");
  EXPECT_EQ(xml.GetNLines(), 0);  // the lines are consumed
}

TEST_F(XFileXMLTest, WholeTextReaderSkipsComments)
{
  XFILEXML2 xml;
  ASSERT_TRUE(DecodeWhole(xml, "\xEF\xBB\xBF<!-- head --><r>\r\n<!--c--><a/><!-- x > y --><b\r\nk=\"2\">t\xC3\xA9</b></r>"));
  XFILEXMLELEMENT* root = xml.GetRoot();
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->GetNElements(), 2);
  EXPECT_EQ(U16(root->GetElement(0)->GetName().Get()), u"a");
  // Line ends are characters of the text here, so the attribute survives.
  EXPECT_EQ(U16(root->GetElement(1)->GetName().Get()), u"b\r\nk=\"2\"");
  EXPECT_EQ(U16(root->GetElement(1)->GetValue().Get()), u"t\u00E9");

  // UTF-8 without a mark is written back as UTF-8 without a mark.
  WriteBytes("nomark.xml", "<r>\xC3\xA9</r>");
  XFILEXML2 nomark;
  ASSERT_TRUE(nomark.Open(Path("nomark.xml"), false));
  ASSERT_TRUE(nomark.ReadAndDecodeAllLines());
  ASSERT_TRUE(nomark.EncodeAndWriteAllLines(false));
  nomark.Close();
  EXPECT_EQ(ReadBytes("nomark.xml"), "<?xml version=\"1.0\" ?>\r\n<r>\r\n\xC3\xA9\r\n</r>\r\n");

  XFILEXML2 empty;
  EXPECT_FALSE(DecodeWhole(empty, ""));
  EXPECT_FALSE(empty.ReadAndDecodeAllLines());  // closed
}

// Values may be quoted with single quotes, as XML allows and Python writes
// its declaration; an apostrophe in text or a comment stays an apostrophe.
TEST_F(XFileXMLTest, SingleQuotedValuesReadLikeDoubleQuotedOnes)
{
  const std::string text =
      "<?xml version='1.0' encoding='utf-8'?>\n"
      "<r a='x>y' b = 'say \"hi\"' c=\"it's\">\n"
      "<!-- don't -->\n"
      "<t>don't</t><u k='1'/></r>\n";
  XFILEXML2 whole;
  ASSERT_TRUE(DecodeWhole(whole, text));
  XFILEXML lines;
  ASSERT_TRUE(lines.Open(Path("whole.xml")));
  ASSERT_TRUE(lines.ReadAndDecodeAllLines());
  lines.Close();
  for (XFILEXML* xml : {(XFILEXML*)&whole, &lines})
  {
    ASSERT_EQ(xml->GetHeaderAttributes().GetSize(), 2u);
    EXPECT_EQ(U16(xml->GetHeaderAttributes().Get(0)->GetValue().Get()), u"1.0");
    EXPECT_EQ(U16(xml->GetHeaderAttributes().Get(1)->GetName().Get()), u"encoding");
    EXPECT_EQ(U16(xml->GetHeaderAttributes().Get(1)->GetValue().Get()), u"utf-8");
    XFILEXMLELEMENT* root = xml->GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(U16(root->GetValueAttribute(u"a")), u"x>y");
    EXPECT_EQ(U16(root->GetValueAttribute(u"b")), u"say \"hi\"");
    EXPECT_EQ(U16(root->GetValueAttribute(u"c")), u"it's");
    int index = 0;
    XFILEXMLELEMENT* t = xml->SearchElement(XSTRING(u"t"), index);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(U16(t->GetValue().Get()), u"don't");
    index = 0;
    XFILEXMLELEMENT* u = xml->SearchElement(XSTRING(u"u"), index);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(U16(u->GetValueAttribute(u"k")), u"1");
  }

  // Written back, the encoding stays and the value with double quotes is
  // quoted so that Python reads it.
  ASSERT_TRUE(whole.Create(Path("back.xml")));
  ASSERT_TRUE(whole.EncodeAndWriteAllLines(false));
  whole.Close();
  std::string back = ReadBytes("back.xml");
  EXPECT_NE(back.find("<?xml version=\"1.0\" encoding=\"utf-8\" ?>"), std::string::npos) << back;
  if (!HavePython())
    GTEST_SKIP() << "python3 is not installed";
  EXPECT_EQ(RunPython(folder.path,
                      "import sys, xml.etree.ElementTree as ET\n"
                      "r = ET.parse(sys.argv[1]).getroot()\n"
                      "print(r.get('a') + '|' + r.get('b') + '|' + r.get('c'))\n",
                      "'" + Native("back.xml") + "'"),
            "x>y|say \"hi\"|it's\n");
}

TEST_F(XFileXMLTest, SearchesByNameDepthFirst)
{
  XFILEXML xml;
  ASSERT_TRUE(DecodeLines(xml, {u"<r><a><x/><b id=\"1\"/></a><b id=\"2\"/><c><b id=\"3\"/></c></r>"}));
  EXPECT_EQ(U16(xml.FindElement(u"b")->GetValueAttribute(u"id")), u"2");
  EXPECT_EQ(xml.FindRootChild(u"x"), nullptr);

  int index = 0;
  XFILEXMLELEMENT* found = xml.SearchElement(u"b", index);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(U16(found->GetValueAttribute(u"id")), u"1");
  EXPECT_EQ(index, 1);
  index = 0;
  found = xml.SearchElement(u"b", index, XSTRING(u"c"));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(U16(found->GetValueAttribute(u"id")), u"3");
  index = 0;
  EXPECT_EQ(xml.SearchElement(u"zz", index), nullptr);
  EXPECT_EQ(index, 0);
  XSTRING id;
  EXPECT_TRUE(xml.SearchAttributeValue(found, u"id", id));
  EXPECT_FALSE(xml.SearchAttributeValue(nullptr, u"id", id));
}

TEST_F(XFileXMLTest, WritesIndentedLines)
{
  XFILEXML xml;
  XFILEXMLELEMENT* root = new XFILEXMLELEMENT(u"root", XFILEXMLELEMENTTYPE_NORMAL);
  ASSERT_TRUE(xml.SetRoot(root));
  EXPECT_FALSE(xml.SetRoot(nullptr));
  XFILEXMLELEMENT* child = root->AddElement(u"child", u"text");
  child->AddAttribute(u"k", u"v");
  child->AddAttribute(u"l", u"w");
  root->AddElement(u"leaf");
  root->AddElement();  // type 0: written as nothing
  XFILEXMLELEMENT* note = root->AddElement(u"", u"");
  note->SetType(XFILEXMLELEMENTTYPE_COMMENT);
  note->SetValue(u"c");
  ASSERT_TRUE(xml.Create(Path("w.xml"), 2, 1));
  ASSERT_TRUE(xml.EncodeAndWriteAllLines(true));
  xml.Close();
  EXPECT_EQ(ReadBytes("w.xml"),
            "\xEF\xBB\xBF<?xml version=\"1.0\" ?>\n"
            "<root>\n"
            "  <child k=\"v\" l=\"w\">\n"
            "    text\n"
            "  </child>\n"
            "  <leaf/>\n"
            "  <!--c-->\n"
            "</root>\n");

  xml.AddHeaderAttribute(u"version", u"1.1");
  ASSERT_TRUE(xml.EncodeAllLines(false));
  EXPECT_EQ(U16(xml.GetLineText(0)), u"<?xml version=\"1.1\" ?>");
  EXPECT_EQ(U16(xml.GetLineText(2)), u"<child k=\"v\" l=\"w\">");
}

TEST_F(XFileXMLTest, FilesWrittenByPythonDecodeToTheSameTree)
{
  if (!HavePython())
    GTEST_SKIP() << "python3 is not installed";
  for (const char* encoding : {"utf-8", "utf-16"})
  {
    SCOPED_TRACE(encoding);
    std::string expected = RunPython(folder.path, kPythonXML, "write '" + Native("py.xml") + "' " + encoding);
    ASSERT_EQ(expected.find("<failed>"), std::string::npos) << expected;

    XFILEXML lines;
    ASSERT_TRUE(lines.Open(Path("py.xml")));
    ASSERT_TRUE(lines.ReadAndDecodeAllLines());
    std::string got;
    Canonical(lines.GetRoot(), 0, got);
    EXPECT_EQ(got, expected);

    XFILEXML2 whole;
    ASSERT_TRUE(whole.Open(Path("py.xml")));
    ASSERT_TRUE(whole.ReadAndDecodeAllLines());
    got.clear();
    Canonical(whole.GetRoot(), 0, got);
    EXPECT_EQ(got, expected);
  }
}

TEST_F(XFileXMLTest, FilesWrittenHereDecodeTheSameInPython)
{
  if (!HavePython())
    GTEST_SKIP() << "python3 is not installed";
  struct CASE
  {
    int format, lineend;
    bool indent;
  } cases[] = {{2, 4, true}, {4, 1, false}, {3, 2, true}, {1, 1, true}};
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(c.format);
    XFILEXML xml;
    XFILEXMLELEMENT* root = new XFILEXMLELEMENT(u"scene", XFILEXMLELEMENTTYPE_NORMAL);
    xml.SetRoot(root);
    root->AddAttribute(u"name", c.format == 1 ? u"plain" : u"\u00C1rbol \u20AC");
    XFILEXMLELEMENT* node = root->AddElement(u"node", u"some text");
    node->AddAttribute(u"id", u"7");
    node->AddElement(u"empty");
    XFILEXMLELEMENT* deep = node;
    for (int d = 0; d < 5; d++)
      deep = deep->AddElement(u"n");
    deep->SetValue(u"bottom");
    ASSERT_TRUE(xml.Create(Path("ours.xml")));
    if (c.format == 1)
      xml.AddHeaderAttribute(u"encoding", u"ISO-8859-1");
    ASSERT_TRUE(xml.EncodeAndWriteAllLines(c.format, c.lineend, c.indent));
    xml.Close();

    std::string ours;
    Canonical(root, 0, ours);
    EXPECT_EQ(RunPython(folder.path, kPythonXML, "read '" + Native("ours.xml") + "'"), ours);

    // And back here: the same tree again.
    XFILEXML again;
    ASSERT_TRUE(again.Open(Path("ours.xml")));
    ASSERT_TRUE(again.ReadAndDecodeAllLines());
    std::string back;
    Canonical(again.GetRoot(), 0, back);
    EXPECT_EQ(back, ours);
  }
}

TEST_F(XFileXMLTest, MalformedInputAnswersFalse)
{
  const char* inputs[] = {
      "",
      "no markup at all",
      "<",
      "<a",
      "<a><b>",
      "<a b=\"unterminated></a>",
      "<a><![CDATA[never closed</a>",
      "<a><!-- never closed",
      "<?xml version=\"1.0\"?>",
      "</a></b>",
      ">>>>",
  };
  for (const char* text : inputs)
  {
    SCOPED_TRACE(text);
    XFILEXML xml;
    std::string bytes(text);
    std::u16string wide(bytes.begin(), bytes.end());
    EXPECT_FALSE(DecodeLines(xml, {wide}));
    XFILEXML2 whole;
    EXPECT_FALSE(DecodeWhole(whole, bytes));
  }
  // Sound documents with stray closings and text after the root still read.
  XFILEXML xml;
  EXPECT_TRUE(DecodeLines(xml, {u"<a></a></a> trailing"}));
}

TEST_F(XFileXMLTest, NestingIsCapped)
{
  auto nest = [](int levels) {
    std::string text;
    for (int c = 0; c < levels; c++)
      text += "<e>";
    for (int c = 0; c < levels; c++)
      text += "</e>";
    return text;
  };
  XFILEXML2 fits;
  EXPECT_TRUE(DecodeWhole(fits, nest(XFILEXML_MAXDEPTH)));
  ASSERT_TRUE(fits.Create(Path("deep.xml"), 1, 1));
  EXPECT_TRUE(fits.EncodeAndWriteAllLines(true));

  XFILEXML2 deep;
  EXPECT_FALSE(DecodeWhole(deep, nest(XFILEXML_MAXDEPTH + 1)));
  XFILEXML2 huge;
  EXPECT_FALSE(DecodeWhole(huge, nest(20000)));

  // A tree built by hand deeper than the limit is refused by the writer and
  // deleted without recursion.
  XFILEXML built;
  XFILEXMLELEMENT* element = new XFILEXMLELEMENT(u"e", XFILEXMLELEMENTTYPE_NORMAL);
  built.SetRoot(element);
  for (int c = 0; c < 20000; c++)
    element = element->AddElement(u"e");
  EXPECT_FALSE(built.EncodeAllLines(true));
}

TEST_F(XFileXMLTest, LongDocumentsAndUnendedCommentsReadInOnePass)
{
  // Comment openers without an end: each skips only its "<" and the rest is
  // read as text, without searching the rest of the document again.
  std::string openers = "<r>";
  for (int c = 0; c < 100000; c++)
    openers += "<!--";
  openers += "</r>";
  XFILEXML2 comments;
  ASSERT_TRUE(DecodeWhole(comments, openers));
  EXPECT_EQ(comments.GetRoot()->GetValue().GetSize(), 3u * 100000);
  EXPECT_EQ(comments.GetRoot()->GetNElements(), 0);

  // Many attributes and many siblings.
  std::string flat = "<r";
  for (int c = 0; c < 50000; c++)
    flat += " a" + std::to_string(c) + "=\"" + std::to_string(c) + "\"";
  flat += ">";
  for (int c = 0; c < 100000; c++)
    flat += "<e/>";
  flat += "</r>";
  XFILEXML2 whole;
  ASSERT_TRUE(DecodeWhole(whole, flat));
  XFILEXMLELEMENT* root = whole.GetRoot();
  ASSERT_EQ(root->GetNAttributes(), 50000);
  EXPECT_EQ(root->GetIntValueAttribute(u"a49999"), 49999);
  ASSERT_EQ(root->GetNElements(), 100000);
  EXPECT_EQ(U16(root->GetElement(99999)->GetName().Get()), u"e");

  // And written back: the opening tag with every attribute on one line.
  ASSERT_TRUE(whole.EncodeAllLines(false));
  ASSERT_EQ(whole.GetNLines(), 1 + 1 + 100000 + 1);
  std::u16string tag = U16(whole.GetLineText(1));
  EXPECT_EQ(tag.substr(0, 10), u"<r a0=\"0\" ");
  EXPECT_EQ(tag.substr(tag.size() - 16), u" a49999=\"49999\">");
}

TEST_F(XFileXMLTest, AnElementOfTheTreeCanBecomeTheRoot)
{
  XFILEXML xml;
  ASSERT_TRUE(DecodeLines(xml, {u"<r><a k=\"1\"><b/></a><c/></r>"}));
  XFILEXMLELEMENT* a = xml.GetRoot()->GetElement(0);
  ASSERT_NE(a, nullptr);
  // The element leaves its father; the rest of the old tree goes.
  ASSERT_TRUE(xml.SetRoot(a));
  EXPECT_EQ(xml.GetRoot(), a);
  EXPECT_EQ(a->GetFather(), nullptr);
  ASSERT_EQ(a->GetNElements(), 1);
  EXPECT_EQ(U16(a->GetElement(0)->GetName().Get()), u"b");
  EXPECT_TRUE(xml.SetRoot(a));  // the root again: nothing changes
  ASSERT_TRUE(xml.EncodeAllLines(false));
  EXPECT_EQ(U16(xml.GetLineText(1)), u"<a k=\"1\">");
  EXPECT_EQ(U16(xml.GetLineText(2)), u"<b/>");
}

TEST_F(XFileXMLTest, AddingAnElementMovesItAndNeverNestsATreeInItself)
{
  XFILEXML xml;
  ASSERT_TRUE(DecodeLines(xml, {u"<r><a><b/></a><c/></r>"}));
  XFILEXMLELEMENT* root = xml.GetRoot();
  XFILEXMLELEMENT* a = root->GetElement(0);
  XFILEXMLELEMENT* b = a->GetElement(0);
  XFILEXMLELEMENT* c = root->GetElement(1);
  // b moves from a to c: one father, one owner.
  ASSERT_TRUE(c->AddElement(b));
  EXPECT_EQ(b->GetFather(), c);
  EXPECT_EQ(a->GetNElements(), 0);
  ASSERT_EQ(c->GetNElements(), 1);
  // A child added again to its own father moves to the end.
  ASSERT_TRUE(root->AddElement(a));
  ASSERT_EQ(root->GetNElements(), 2);
  EXPECT_EQ(root->GetElement(0), c);
  EXPECT_EQ(root->GetElement(1), a);
  // An element cannot go below itself or below one of its own children.
  EXPECT_FALSE(b->AddElement(b));
  EXPECT_FALSE(b->AddElement(root));
  EXPECT_FALSE(c->AddElement(c));
  EXPECT_EQ(b->GetFather(), c);
  EXPECT_EQ(root->GetFather(), nullptr);
}

TEST_F(XFileXMLTest, SearchingADeepTreeBuiltByHand)
{
  // Deeper than any decode makes: the search walks it without recursion.
  XFILEXML xml;
  XFILEXMLELEMENT* element = new XFILEXMLELEMENT(u"e", XFILEXMLELEMENTTYPE_NORMAL);
  xml.SetRoot(element);
  for (int c = 0; c < 200000; c++)
    element = element->AddElement(u"e");
  element->AddElement(u"x");
  element->AddElement(u"bottom");
  int index = 0;
  XFILEXMLELEMENT* found = xml.SearchElement(u"bottom", index);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetFather(), element);
  EXPECT_EQ(index, 1);
  index = 0;
  EXPECT_EQ(xml.SearchElement(u"absent", index), nullptr);
  // The index given applies at every level: from 1 on, only the last
  // children are looked at, and the chain of first children is not entered.
  index = 1;
  EXPECT_EQ(xml.SearchElement(u"bottom", index), nullptr);
}

// Names and values of every length and width, set by hand and read from
// bytes, come back whole and are found by name (texts are held compactly
// until asked for: 8-bit, 16-bit and packed, in place or in a block).
TEST_F(XFileXMLTest, NamesAndValuesOfEveryLengthAndWidthComeBackWhole)
{
  struct TEXT
  {
    std::u16string text;
    bool asbytes;  // also read from UTF-8 bytes
  };
  const TEXT texts[] = {{u"a", true},
                        {u"abcdefgh", true},
                        {u"abcdefghi", true},
                        {u"\u00ff\u00f1", true},
                        {std::u16string(9, u'\u00e9'), true},
                        {u"\u20ac", true},
                        {u"a\u20acb\u6771", true},
                        {u"a\u20acb\u6771c", true},
                        {u"\u6771\u6771\u6771\u6771\u6771", true},
                        {std::u16string(40, u'z') + u"\u03b8", true},
                        {u"\U0001F600-\u20ac\u20ac-\U0001F600", true},
                        {std::u16string(300, u'\u00e9'), true},
                        {std::u16string(300, u'\u6771') + u"x", true},
                        // Units UTF-8 has no bytes for: only set by hand.
                        {std::u16string(u"\xD800\u20ac\u20ac\xDC00\u20ac-") + std::u16string(1, u'\0') + u"z", false}};
  for (const TEXT& entry : texts)
  {
    const std::u16string& text = entry.text;
    XSTRING string(text.data(), (int)text.size());
    SCOPED_TRACE(UTF8(string));
    XFILEXML byhand;
    XFILEXMLELEMENT* top = new XFILEXMLELEMENT(XSTRING(u"r"), XFILEXMLELEMENTTYPE_NORMAL);
    ASSERT_TRUE(byhand.SetRoot(top));
    ASSERT_NE(top->AddElement(string, string), nullptr);
    ASSERT_NE(top->AddAttribute(string, string), nullptr);
    XFILEXML read;
    std::vector<XFILEXML*> trees = {&byhand};
    if (entry.asbytes)
    {
      // UTF-8, a surrogate pair as the one character it stands for.
      std::string utf8;
      for (size_t c = 0; c < text.size(); c++)
      {
        uint32_t ch = text[c];
        if (ch >= 0xD800 && ch < 0xDC00 && c + 1 < text.size())
        {
          ch = 0x10000 + ((ch - 0xD800) << 10) + (text[++c] - 0xDC00);
          utf8 += (char)(0xF0 | (ch >> 18));
          utf8 += (char)(0x80 | ((ch >> 12) & 0x3F));
          utf8 += (char)(0x80 | ((ch >> 6) & 0x3F));
          utf8 += (char)(0x80 | (ch & 0x3F));
        }
        else
          utf8 += UTF8(XSTRING(text.substr(c, 1).c_str()));
      }
      std::string bytes = "<r " + utf8 + "=\"" + utf8 + "\"><" + utf8 + ">" + utf8 + "</" + utf8 + "></r>";
      XBUFFER buffer;
      buffer.Add((const unsigned char*)bytes.data(), (unsigned)bytes.size());
      ASSERT_TRUE(read.DecodeBuffer(XFILETXTFORMAT_UTF8, buffer));
      trees.push_back(&read);
    }
    for (XFILEXML* tree : trees)
    {
      XFILEXMLELEMENT* found = tree->FindElement(string);
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(std::u16string(found->GetName().Get(), found->GetName().GetSize()), text);
      EXPECT_EQ(std::u16string(found->GetValue().Get(), found->GetValue().GetSize()), text);
      XSTRING value;
      ASSERT_TRUE(tree->GetRoot()->GetValueAttribute(string, value));
      EXPECT_EQ(std::u16string(value.Get(), value.GetSize()), text.substr(0, text.find(u'\0')));
      EXPECT_EQ(tree->FindElement(XSTRING((text + u"x").c_str())), nullptr);
      EXPECT_EQ(tree->FindElement(XSTRING(text.substr(0, text.size() - 1).c_str())), nullptr);
    }
  }
}

// Decoding straight from the bytes (a buffer, or a whole file read at once)
// makes what splitting them into lines and decoding the lines makes.
TEST_F(XFileXMLTest, BytesDecodeStraightAsThroughLines)
{
  const std::string document =
      "<?xml version='1.0' encoding=\"UTF-8\"?>\n<!-- a comment\nover lines -->\n"
      "<root a=\"1\" b='two words'>\n  <name>Se\xC3\xB1" "al \xE2\x82\xAC</name>\n"
      "  <text>first line\nsecond line</text>\n  <empty/>\n  <d><![CDATA[ <raw> \n ]]></d>\n"
      "  <it's>don't</it's>\n"
      // Line ends inside tags, values, closing tags and sections, and
      // sections the first "]]" or ">" cuts short.
      "  <split\n    a=\"1\"\n    b='two\nlines' c\n=\"3\"/>\n  <open>x</open\n>\n"
      "  <s><![CDATA[a]]b]]></s><s><![CDATA[a>b]]></s><s><![CDATA[\"q\"]]></s><s><![CDATA[]]></s>\n"
      "  <s><![CDATA[over\nlines]]></s>\n</root>\n";
  auto texts = LineRuleTexts(document, "<list>\n",
                             "  <item id=\"7\" kind='caf\xC3\xA9'>a few words of text</item><!-- c -->\n",
                             "</list>\n");
  texts.emplace_back("unfinished", "<a><b x=\"1\">text");
  texts.emplace_back("unended section", "<a><s><![CDATA[no end</s>\n</a>\n");
  texts.emplace_back("empty", "");
  for (const auto& [name, bytes] : texts)
  {
    WriteBytes("same.xml", bytes);
    for (int format : {XFILETXTFORMAT_ASCII, XFILETXTFORMAT_UTF8, XFILETXTFORMAT_UTF16_LE})
    {
      // The long text taken as 16-bit units says nothing the short ones
      // do not.
      if (name == "long" && format == XFILETXTFORMAT_UTF16_LE)
        continue;
      ExpectSameAsLines<XFILEXML>(bytes, format, Path("same.xml"),
                            name + " in format " + std::to_string(format));
    }
  }
}

// An element of a class made from the element's, counting its deletions.
namespace
{
std::atomic<int> countedgone{0};
struct COUNTEDELEMENT : XFILEXMLELEMENT
{
  COUNTEDELEMENT() : XFILEXMLELEMENT(XSTRING(u"counted element name"), XFILEXMLELEMENTTYPE_NORMAL) {}
  ~COUNTEDELEMENT() override { countedgone++; }
};
}  // namespace

// A large element's trees are deleted by several threads at once (the
// sanitized builds check for leaks and races): every element below it goes,
// whatever its class, however deep, and a small one is deleted as before.
TEST_F(XFileXMLTest, LargeTreesAreDeletedWhole)
{
  for (int children : {XFILEXML_PARALLELFREE + 3, 10})
  {
    countedgone = 0;
    int counted = 0;
    XFILEXMLELEMENT* root = new XFILEXMLELEMENT(XSTRING(u"root"), XFILEXMLELEMENTTYPE_NORMAL);
    for (int c = 0; c < children; c++)
    {
      XFILEXMLELEMENT* child = root->AddElement(XSTRING(u"child"), XSTRING(u"a value longer than the inline room"));
      ASSERT_NE(child, nullptr);
      child->AddAttribute(XSTRING(u"index"), XSTRING(std::to_string(c).c_str()));
      XFILEXMLELEMENT* below = child;
      for (int depth = 0; depth < (c % 5) * 10; depth++)
        below = below->AddElement(XSTRING(u"deeper"));
      if (c % 7 == 0)
      {
        ASSERT_TRUE(below->AddElement(new COUNTEDELEMENT()));
        counted++;
      }
    }
    delete root;
    EXPECT_EQ(countedgone, counted) << children;
  }
}

// A decoded tree is freed with its document at once; elements that left it
// for another document's tree (or became another document's root) outlive
// it, and are read, changed and freed there (the sanitized builds catch a
// use after free or a leak).
TEST_F(XFileXMLTest, DecodedElementsLiveOnInOtherDocuments)
{
  XFILEXML* first = new XFILEXML();
  XFILEXML second;
  XFILEXML third;
  ASSERT_TRUE(DecodeLines(*first, {u"<a><x k=\"an attribute value longer than inline\">a value longer than inline",
                                   u"<y/></x><z q=\"1\"/></a>"}));
  ASSERT_TRUE(DecodeLines(second, {u"<b><w/></b>"}));
  XFILEXMLELEMENT* x = first->GetRoot()->GetElement(0);
  ASSERT_TRUE(second.GetRoot()->AddElement(x));
  XFILEXMLELEMENT* z = first->GetRoot()->GetElement(0);
  ASSERT_EQ(U16(z->GetName().Get()), u"z");
  ASSERT_TRUE(third.SetRoot(z));
  delete first;

  x->SetName(XSTRING(u"x renamed to a name longer than inline"));
  x->GetElement(0)->SetValue(XSTRING(u"a value set after the decode"));
  XFILEXMLELEMENT* added = x->AddElement(XSTRING(u"added"));
  ASSERT_NE(added, nullptr);
  ASSERT_NE(added->AddAttribute(XSTRING(u"n"), XSTRING(u"a value of the added attribute")), nullptr);
  ASSERT_TRUE(second.EncodeAllLines(false));
  std::vector<std::u16string> lines;
  for (int c = 1; c < second.GetNLines(); c++)
    lines.push_back(U16(second.GetLineText(c)));
  EXPECT_EQ(lines, (std::vector<std::u16string>{u"<b>", u"<w/>",
                                                u"<x renamed to a name longer than inline k=\"an attribute value "
                                                u"longer than inline\">",
                                                u"a value longer than inline", u"<y>", u"a value set after the decode",
                                                u"</y>", u"<added n=\"a value of the added attribute\"/>",
                                                u"</x renamed to a name longer than inline>", u"</b>"}));
  ASSERT_TRUE(third.EncodeAllLines(false));
  EXPECT_EQ(U16(third.GetLineText(1)), u"<z q=\"1\"/>");
}

// A decoded tree changed through the interface in every way (elements and
// attributes of the caller's own making added, decoded ones deleted and
// renamed) is freed whole: the caller's elements too, once each.
TEST_F(XFileXMLTest, DecodedTreesChangedByHandAreFreedWhole)
{
  countedgone = 0;
  {
    XFILEXML xml;
    ASSERT_TRUE(DecodeLines(xml, {u"<r><a k=\"1\" l=\"2\"><b>text of b</b><c/></a><d/></r>"}));
    XFILEXMLELEMENT* a = xml.GetRoot()->GetElement(0);
    EXPECT_EQ(U16(a->GetName().Get()), u"a");
    ASSERT_TRUE(a->GetElement(0)->AddElement(new COUNTEDELEMENT()));
    ASSERT_TRUE(a->DeleteAttribute(0));
    ASSERT_NE(a->AddAttribute(XSTRING(u"m"), XSTRING(u"3")), nullptr);
    ASSERT_TRUE(a->DeleteElement(1));
    ASSERT_TRUE(xml.GetRoot()->DeleteElement(1));
    a->GetElement(0)->SetName(XSTRING(u"renamed"));
    ASSERT_TRUE(xml.EncodeAllLines(false));
    std::vector<std::u16string> lines;
    for (int c = 1; c < xml.GetNLines(); c++)
      lines.push_back(U16(xml.GetLineText(c)));
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"<r>", u"<a l=\"2\" m=\"3\">", u"<renamed>", u"text of b",
                                                  u"<counted element name/>", u"</renamed>", u"</a>", u"</r>"}));
    EXPECT_EQ(countedgone, 0);
  }
  EXPECT_EQ(countedgone, 1);

  // The same tree read by several threads at once, each asking for every
  // text as strings, is freed with its strings.
  XFILEXML xml;
  std::string text = "<r>";
  for (int c = 0; c < 200; c++)
    text += "<e n=\"attribute " + std::to_string(c) + "\">value " + std::to_string(c) + "</e>";
  text += "</r>";
  XBUFFER bytes;
  bytes.Add((const unsigned char*)text.data(), (unsigned)text.size());
  ASSERT_TRUE(xml.DecodeBuffer(XFILETXTFORMAT_UTF8, bytes));
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; t++)
  {
    readers.emplace_back(
        [&]
        {
          for (int c = 0; c < xml.GetRoot()->GetNElements(); c++)
          {
            XFILEXMLELEMENT* e = xml.GetRoot()->GetElement(c);
            if (UTF8(e->GetValue()) != "value " + std::to_string(c) ||
                UTF8(e->GetAttribute(0)->GetValue()) != "attribute " + std::to_string(c))
              wrong++;
          }
        });
  }
  for (std::thread& reader : readers)
    reader.join();
  EXPECT_EQ(wrong, 0);
}
