// JSON files: the lenient reader, the indented writer, files exchanged with
// Python's json module both ways, and truncated, malformed or deep input.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "DecodePaths.h"
#include "FileFixture.h"
#include "Python.h"
#include "base/XBuffer.h"
#include "base/XFileJSON.h"

namespace
{

// One line per value, depth first: depth|name|type|value. Floats at six
// significant digits, as the values are 32-bit here.
void Canonical(XFILEJSONOBJECT* object, int depth, std::string& out)
{
  XVECTOR<XFILEJSONVALUE*>& values = object->GetValues();
  for (uint32_t c = 0; c < values.GetSize(); c++)
  {
    XFILEJSONVALUE* value = values.Get(c);
    std::string text;
    switch (value->GetType())
    {
      case 1: text = std::to_string(value->GetValueInteger()); break;
      case 2:
      {
        char number[64];
        std::snprintf(number, sizeof(number), "%.6g", (double)value->GetValueFloat());
        text = number;
        break;
      }
      case 3: text = UTF8(*(XSTRING*)value->GetValuePointer()); break;
      case 6: text = value->GetValueBoolean() ? "true" : "false"; break;
      case 7: text = "null"; break;
      default: break;
    }
    out += std::to_string(depth) + "|" + (value->GetName() ? UTF8(*value->GetName()) : "") + "|" +
           std::to_string(value->GetType()) + "|" + text + "\n";
    if (value->GetType() == 4 || value->GetType() == 5)
      Canonical((XFILEJSONOBJECT*)value->GetValuePointer(), depth + 1, out);
  }
}

// Strings are compared as written between their quotes (escapes kept), which
// is how this reader holds them.
const char* kPythonJSON = R"PY(
import json, sys

def kind(v):
    if isinstance(v, bool): return 6
    if isinstance(v, int): return 1
    if isinstance(v, float): return 2
    if isinstance(v, str): return 3
    if isinstance(v, dict): return 4
    if isinstance(v, list): return 5
    return 7

def dump(container, d, out, ascii):
    items = container.items() if isinstance(container, dict) else [("", v) for v in container]
    for name, v in items:
        k = kind(v)
        text = ""
        if k == 1: text = str(v)
        elif k == 2: text = "%.6g" % v
        elif k == 3: text = json.dumps(v, ensure_ascii=ascii)[1:-1]
        elif k == 6: text = "true" if v else "false"
        elif k == 7: text = "null"
        out.append("%d|%s|%d|%s" % (d, name, k, text))
        if k in (4, 5):
            dump(v, d + 1, out, ascii)

data = {
    "name": "\u00c1rbol \u20ac",
    "count": 42,
    "negative": -7,
    "ratio": 0.25,
    "big": 1e30,
    "small": -1.5e-05,
    "yes": True,
    "no": False,
    "nothing": None,
    "quoted": "say \"hi\" \\ there",
    "empty": {},
    "none": [],
    "list": [1, 2.5, "three", [True, None], {"deep": {"deeper": [0]}}],
    "last": {"a": 1},
}
mode, path = sys.argv[1], sys.argv[2]
ascii = False
if mode == "write":
    ascii = sys.argv[3] == "ascii"
    indent = None if sys.argv[4] == "compact" else int(sys.argv[4])
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=ascii, indent=indent)
raw = open(path, "rb").read()
encoding = "utf-8"
if raw.startswith(b"\xef\xbb\xbf"): encoding = "utf-8-sig"
elif raw.startswith(b"\xff\xfe") or raw.startswith(b"\xfe\xff"): encoding = "utf-16"
out = []
dump(json.loads(raw.decode(encoding)), 0, out, ascii)
sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))
)PY";

}  // namespace

class XFileJSONTest : public FileTest
{
 protected:
  bool Decode(XFILEJSON& json, const std::string& text)
  {
    XBUFFER buffer;
    if (!text.empty())
      buffer.Add((const unsigned char*)text.data(), (unsigned int)text.size());
    json.AddBufferLines(1, buffer);
    return json.DecodeAllLines();
  }
  std::string Tree(XFILEJSON& json)
  {
    std::string out;
    if (json.GetRoot())
      Canonical(json.GetRoot(), 0, out);
    return out;
  }
};

TEST_F(XFileJSONTest, LenientReaderRules)
{
  XFILEJSON json;
  ASSERT_TRUE(Decode(json,
                     "leading garbage {\r\n"
                     "  junk \"a\" : 7, \"b\": 7.0, \"c\": 1e3, \"d\": 1E+2,\n"
                     "  \"t\": True, \"f\": FALSE, \"n\": nuLL, \"m\": maybe,\n"
                     "  \"s\": \"say \\\"hi\\\" \\\\\", \"e\": \"\",\n"
                     "  \"arr\": [1, [], {\"x\": -2},],\n"
                     "}"));
  EXPECT_EQ(Tree(json),
            "0|a|1|7\n"
            "0|b|2|7\n"
            "0|c|2|1000\n"
            "0|d|2|100\n"
            "0|t|6|true\n"
            "0|f|6|false\n"
            "0|n|7|null\n"
            "0|m|7|null\n"
            "0|s|3|say \\\"hi\\\" \\\\\n"
            "0|e|3|\n"
            "0|arr|5|\n"
            "1||1|1\n"
            "1||5|\n"
            "1||4|\n"
            "2|x|1|-2\n");
  EXPECT_EQ(json.GetNLines(), 0);  // the lines are consumed
}

// The lines are read as one text joined without separators, each up to its
// first zero: names, strings (an escape included), numbers and words may run
// over line ends, empty lines and the characters after a zero count for
// nothing.
TEST_F(XFileJSONTest, TokensRunOverLineEnds)
{
  XFILEJSON json;
  const XCHAR zero[] = {u'"', u'x', 0, u'y', u'"'};
  XSTRING zeroline;
  zeroline.Set(zero, 5);
  for (const XCHAR* line : {u"{\"lo", u"ng name\": \"a \\", u"\" b", u"", u"c\", \"n\": -12", u"34",
                            u", \"f\": 2.", u"5, \"w\": tR", u"uE, \"z\": n", u"ull, \"e\":"})
    ASSERT_TRUE(json.AddLine(line));
  ASSERT_TRUE(json.AddLine(zeroline));
  ASSERT_TRUE(json.AddLine(u"q\"}"));
  ASSERT_TRUE(json.DecodeAllLines());
  EXPECT_EQ(Tree(json),
            "0|long name|3|a \\\" bc\n"
            "0|n|1|-1234\n"
            "0|f|2|2.5\n"
            "0|w|6|true\n"
            "0|z|7|null\n"
            "0|e|3|xq\n");
  EXPECT_EQ(json.GetNLines(), 0);
}

TEST_F(XFileJSONTest, FindValueEntersContainersInTextOrder)
{
  XFILEJSON json;
  ASSERT_TRUE(Decode(json, "{\"obj\": {\"obj\": 1, \"k\": 2}, \"k\": 3, \"list\": [{\"z\": 4}]}"));
  XFILEJSONVALUE* found = json.FindValue(u"obj");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetValueInteger(), 1);  // the member inside, never the object
  EXPECT_EQ(json.FindValue(u"k")->GetValueInteger(), 2);
  EXPECT_EQ(json.GetValue(u"z")->GetValueInteger(), 4);
  EXPECT_EQ(json.FindValue(u"K"), nullptr);
  EXPECT_EQ(json.FindValue(u"list"), nullptr);
  XFILEJSONOBJECT* inner = (XFILEJSONOBJECT*)json.GetRoot()->GetValues().Get(0)->GetValuePointer();
  EXPECT_EQ(json.FindValue(u"k", inner)->GetValueInteger(), 2);
}

TEST_F(XFileJSONTest, WritesIndentedLines)
{
  XFILEJSON json;
  EXPECT_FALSE(json.EncodeAllLines(true));  // no root
  XFILEJSONOBJECT* root = new XFILEJSONOBJECT();
  ASSERT_TRUE(json.SetRoot(root));
  XFILEJSONVALUE* a = new XFILEJSONVALUE();
  a->SetName(u"a");
  a->Set(1);
  root->Add(a);
  XFILEJSONOBJECT* b = new XFILEJSONOBJECT();
  XFILEJSONVALUE* c = new XFILEJSONVALUE();
  c->SetName(u"c");
  c->Set(u"text");
  b->Add(c);
  ASSERT_TRUE(root->AddObject(u"b", b));
  EXPECT_FALSE(root->AddObject(u"x", nullptr));
  EXPECT_FALSE(root->Add(nullptr));

  ASSERT_TRUE(json.Create(Path("w.json"), 1, 1));
  ASSERT_TRUE(json.EncodeAndWriteAllLines(true));
  json.Close();
  EXPECT_EQ(ReadBytes("w.json"),
            "{\n"
            "  \"a\" : 1,\n"
            "  \"b\" : \n"
            "  {\n"
            "    \"c\" : \"text\"\n"
            "  }\n"
            "}\n");

  // A nested container that is not last puts its comma on a line of its own.
  XFILEJSONARRAY* list = new XFILEJSONARRAY();
  XFILEJSONVALUE* item = new XFILEJSONVALUE();
  item->SetNull();
  list->Add(item);
  root->AddArray(u"list", list);
  json.DeleteAllLines();
  ASSERT_TRUE(json.EncodeAllLines(false));
  std::string lines;
  for (int l = 0; l < json.GetNLines(); l++)
    lines += UTF8(*json.GetLine(l)) + "\n";
  EXPECT_EQ(lines, "{\n\"a\" : 1,\n\"b\" : \n{\n\"c\" : \"text\"\n}\n,\n\"list\" : \n[\nnull\n]\n}\n");
}

TEST_F(XFileJSONTest, ValueSettersReplaceWhatWasHeld)
{
  XFILEJSONVALUE value;
  EXPECT_EQ(value.GetType(), 0);
  value.Set(u"text");
  value.SetObject(new XFILEJSONOBJECT());  // the string is freed
  EXPECT_EQ(value.GetType(), 4);
  value.Set(2.5f);
  EXPECT_FLOAT_EQ(value.GetValueFloat(), 2.5f);
  EXPECT_EQ(value.GetValueInteger(), 0);
  EXPECT_FALSE(value.SetArray(nullptr));
  EXPECT_FALSE(value.SetObject(nullptr));
  value.Set(true);
  EXPECT_TRUE(value.GetValueBoolean());
  EXPECT_EQ(value.GetValuePointer(), nullptr);
  value.SetName(u"n");
  value.SetName(XSTRING(u"m"));
  EXPECT_EQ(U16(value.GetName()->Get()), u"m");
  EXPECT_TRUE(value.DeleteValue());
  EXPECT_EQ(value.GetName(), nullptr);
  EXPECT_EQ(value.GetType(), 0);

  XFILEJSONARRAY array;
  array.SetName(u"arr");
  EXPECT_EQ(U16(array.GetName().Get()), u"arr");
  EXPECT_FALSE(array.DeleteAllValues());
}

// Names and strings are held in one of several compact forms by length and
// character width; every form gives back exactly what was set or read, is
// found by name and is written out.
TEST_F(XFileJSONTest, NamesAndStringsOfEveryLengthAndWidthComeBackWhole)
{
  const std::u16string longtext(300, u'\u00e9');  // past the pool's largest block
  const std::u16string texts[] = {u"a",         u"abcdefgh",  u"abcdefghi", u"\u00ff\u00f1", u"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
                                  u"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", u"\u20ac", u"a\u20acb\u6771",
                                  u"a\u20acb\u6771c", u"\u0100", std::u16string(40, u'z') + u"\u03b8", longtext};
  for (const std::u16string& text : texts)
  {
    SCOPED_TRACE(UTF8(XSTRING(text.c_str())));
    XSTRING string(text.c_str());
    // Set by hand, then read through the writer and the reader.
    XFILEJSON json;
    XFILEJSONOBJECT* root = new XFILEJSONOBJECT();
    ASSERT_TRUE(json.SetRoot(root));
    XFILEJSONVALUE* value = new XFILEJSONVALUE();
    value->SetName(string);
    value->Set(string);
    root->Add(value);
    ASSERT_TRUE(json.EncodeAllLines(false));
    ASSERT_EQ(json.GetNLines(), 3);
    EXPECT_EQ(U16(json.GetLine(1)->Get()), u"\"" + text + u"\" : \"" + text + u"\"");
    XFILEJSON again;
    std::string bytes = "{\"" + UTF8(string) + "\": \"" + UTF8(string) + "\", \"" + UTF8(string) + "\": [1]}";
    XBUFFER buffer;
    buffer.Add((const unsigned char*)bytes.data(), (unsigned)bytes.size());
    ASSERT_TRUE(again.DecodeBuffer(XFILETXTFORMAT_UTF8, buffer));
    for (XFILEJSON* tree : {&json, &again})
    {
      XFILEJSONVALUE* found = tree->FindValue(string);
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->GetType(), XFILEJSONVALUETYPE_STRING);
      EXPECT_EQ(U16(found->GetName()->Get()), text);
      EXPECT_EQ(U16(((XSTRING*)found->GetValuePointer())->Get()), text);
      EXPECT_EQ(tree->FindValue(XSTRING((text + u"x").c_str())), nullptr);
      EXPECT_EQ(tree->FindValue(XSTRING(text.substr(0, text.size() - 1).c_str())), nullptr);
    }
    XFILEJSONARRAY* list = (XFILEJSONARRAY*)again.GetRoot()->GetValues().Get(1)->GetValuePointer();
    EXPECT_EQ(U16(list->GetName().Get()), text);
  }
}

// The strings GetName and GetValuePointer hand out are the value's own: a
// change made through them is what the value holds, is found and is written,
// and setters after them act on them.
TEST_F(XFileJSONTest, StringsHandedOutAreTheValuesOwn)
{
  XFILEJSON json;
  const std::string bytes = "{\"first\": \"one\", \"second\": \"two\"}";
  XBUFFER buffer;
  buffer.Add((const unsigned char*)bytes.data(), (unsigned)bytes.size());
  ASSERT_TRUE(json.DecodeBuffer(XFILETXTFORMAT_UTF8, buffer));
  XFILEJSONVALUE* first = json.FindValue(u"first");
  ASSERT_NE(first, nullptr);
  XSTRING* name = first->GetName();
  XSTRING* string = (XSTRING*)first->GetValuePointer();
  EXPECT_EQ(first->GetName(), name);  // the same string every time
  name->Set(u"renamed \u20ac");
  string->Add(u" plus");
  EXPECT_EQ(json.FindValue(u"first"), nullptr);
  EXPECT_EQ(json.FindValue(u"renamed \u20ac"), first);
  ASSERT_TRUE(json.EncodeAllLines(false));
  EXPECT_EQ(U16(json.GetLine(1)->Get()), u"\"renamed \u20ac\" : \"one plus\",");

  first->SetName(*name);  // its own name
  first->Set(*string);    // its own string
  EXPECT_EQ(U16(first->GetName()->Get()), u"renamed \u20ac");
  EXPECT_EQ(U16(((XSTRING*)first->GetValuePointer())->Get()), u"one plus");
  first->Set(7);
  EXPECT_EQ(first->GetValuePointer(), nullptr);
  first->Set(*string);  // emptied with the type change
  EXPECT_EQ(U16(((XSTRING*)first->GetValuePointer())->Get()), u"");
  first->Set(u"again");
  EXPECT_EQ(first->GetValuePointer(), string);
  EXPECT_EQ(U16(string->Get()), u"again");
  first->SetName(u"n");
  EXPECT_EQ(U16(name->Get()), u"n");
  EXPECT_EQ(json.FindValue(u"n"), first);
  first->Clean();
  EXPECT_EQ(first->GetName(), nullptr);
  EXPECT_EQ(first->GetType(), 0);
}

// Several threads reading one tree at once get the same strings (the
// thread sanitizer build checks that the first read of each is safe).
TEST_F(XFileJSONTest, ATreeIsReadFromSeveralThreadsAtOnce)
{
  std::string bytes = "{\"list\": [";
  for (int c = 0; c < 200; c++)
    bytes += (c ? ", " : "") + std::string("{\"name number ") + std::to_string(c) + "\": \"text " + std::to_string(c) + "\"}";
  bytes += "]}";
  XBUFFER buffer;
  buffer.Add((const unsigned char*)bytes.data(), (unsigned)bytes.size());
  XFILEJSON json;
  ASSERT_TRUE(json.DecodeBuffer(XFILETXTFORMAT_UTF8, buffer));
  XFILEJSONOBJECT* list = (XFILEJSONOBJECT*)json.GetRoot()->GetValues().Get(0)->GetValuePointer();
  std::vector<std::vector<const void*>> seen(4);
  std::vector<std::thread> readers;
  for (size_t t = 0; t < seen.size(); t++)
    readers.emplace_back(
        [&, t]
        {
          for (uint32_t c = 0; c < list->GetValues().GetSize(); c++)
          {
            XFILEJSONOBJECT* item = (XFILEJSONOBJECT*)list->GetValues().Get(c)->GetValuePointer();
            XFILEJSONVALUE* value = item->GetValues().Get(0);
            seen[t].push_back(value->GetName());
            seen[t].push_back(value->GetValuePointer());
            if (UTF8(*value->GetName()) != "name number " + std::to_string(c) ||
                UTF8(*(XSTRING*)value->GetValuePointer()) != "text " + std::to_string(c))
              seen[t].push_back(nullptr);
          }
        });
  for (std::thread& reader : readers)
    reader.join();
  for (size_t t = 1; t < seen.size(); t++)
    EXPECT_EQ(seen[t], seen[0]);
  EXPECT_EQ(seen[0].size(), 400u);
}

TEST_F(XFileJSONTest, FilesWrittenByPythonDecodeToTheSameTree)
{
  if (!HavePython())
    GTEST_SKIP() << "python3 is not installed";
  for (const char* arguments : {"unicode 2", "ascii compact", "unicode compact"})
  {
    SCOPED_TRACE(arguments);
    std::string expected = RunPython(folder.path, kPythonJSON, "write '" + Native("py.json") + "' " + arguments);
    ASSERT_EQ(expected.find("<failed>"), std::string::npos) << expected;
    XFILEJSON json;
    ASSERT_TRUE(json.Open(Path("py.json")));
    ASSERT_TRUE(json.ReadAndDecodeAllLines());
    EXPECT_EQ(Tree(json), expected);
  }
}

TEST_F(XFileJSONTest, FilesWrittenHereDecodeTheSameInPython)
{
  if (!HavePython())
    GTEST_SKIP() << "python3 is not installed";
  std::string source = RunPython(folder.path, kPythonJSON, "write '" + Native("py.json") + "' unicode 2");
  ASSERT_EQ(source.find("<failed>"), std::string::npos) << source;

  struct CASE
  {
    int format, lineend;
    bool indent;
  } cases[] = {{2, 4, true}, {4, 1, false}, {3, 2, true}};
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(c.format);
    XFILEJSON json;
    ASSERT_TRUE(json.Open(Path("py.json")));
    ASSERT_TRUE(json.ReadAndDecodeAllLines());
    json.Close();
    std::string ours = Tree(json);
    EXPECT_EQ(ours, source);

    ASSERT_TRUE(json.Create(Path("ours.json")));
    ASSERT_TRUE(json.EncodeAndWriteAllLines(c.format, c.lineend, c.indent));
    json.Close();
    EXPECT_EQ(RunPython(folder.path, kPythonJSON, "read '" + Native("ours.json") + "'"), ours);

    XFILEJSON again;
    ASSERT_TRUE(again.Open(Path("ours.json")));
    ASSERT_TRUE(again.ReadAndDecodeAllLines());
    EXPECT_EQ(Tree(again), ours);
  }
}

TEST_F(XFileJSONTest, TruncatedAndMalformedTextAnswersFalse)
{
  const char* inputs[] = {
      "",
      "no object here",
      "{",
      "{\"a\"",
      "{\"a\":",
      "{\"a\":1",
      "{\"a\":1,",
      "{\"a\":[1,2",
      "{\"a\":{\"b\":[",
      "{\"a\":\"unterminated",
      "{\"a\" 1}",
      "{\"a\":1 \"b\":2}",
      "{\"a\":.5}",
      "{\"a\":+1}",
      "{\"\":1}",
      "{\"a\":[1 2]}",
      "{\"a\\",
  };
  for (const char* text : inputs)
  {
    SCOPED_TRACE(text);
    XFILEJSON json;
    EXPECT_FALSE(Decode(json, text));
  }
  // Values read before the fault stay in the tree.
  XFILEJSON partial;
  EXPECT_FALSE(Decode(partial, "{\"a\":1, \"b\":[2, 3"));
  EXPECT_EQ(Tree(partial), "0|a|1|1\n0|b|5|\n1||1|2\n1||1|3\n");
  // Numbers out of range and odd signs read without fault.
  XFILEJSON numbers;
  EXPECT_TRUE(Decode(numbers, "{\"a\": 99999999999999999999, \"b\": -, \"c\": 1e99999, \"d\": --1}"));
  // A float too large reads as infinity, which JSON cannot hold: it is
  // written as null, so that the text stays JSON and reads back the same.
  ASSERT_TRUE(numbers.EncodeAllLines(false));
  XSTRING written;
  numbers.GetAllLinesText(written);
  std::string text = UTF8(written);
  EXPECT_EQ(text.find("inf"), std::string::npos) << text;
  EXPECT_NE(text.find("\"c\" : null"), std::string::npos) << text;
  XFILEJSON closed;
  EXPECT_FALSE(closed.ReadAndDecodeAllLines());
  EXPECT_FALSE(closed.EncodeAndWriteAllLines(true));
}

TEST_F(XFileJSONTest, NestingIsCapped)
{
  auto nest = [](int levels) {
    std::string text = "{\"a\":";
    for (int c = 1; c < levels; c++)
      text += "[";
    text += "1";
    for (int c = 1; c < levels; c++)
      text += "]";
    return text + "}";
  };
  XFILEJSON fits;
  EXPECT_TRUE(Decode(fits, nest(XFILEJSON_MAXDEPTH)));
  EXPECT_TRUE(fits.EncodeAllLines(true));
  XFILEJSON deep;
  EXPECT_FALSE(Decode(deep, nest(XFILEJSON_MAXDEPTH + 1)));
  XFILEJSON huge;
  EXPECT_FALSE(Decode(huge, std::string(100000, '[') + "{"));
  EXPECT_FALSE(Decode(huge, "{\"a\":" + std::string(100000, '[')));

  // A tree built by hand deeper than the limit: refused by the writer,
  // searched and deleted without recursion.
  XFILEJSON built;
  XFILEJSONOBJECT* object = new XFILEJSONOBJECT();
  built.SetRoot(object);
  for (int c = 0; c < 20000; c++)
  {
    XFILEJSONOBJECT* inner = new XFILEJSONOBJECT();
    object->AddObject(u"o", inner);
    object = inner;
  }
  EXPECT_FALSE(built.EncodeAllLines(true));
  EXPECT_EQ(built.FindValue(u"missing"), nullptr);
}

TEST_F(XFileJSONTest, LongArraysAndObjectsReadInOnePass)
{
  std::string text = "{\"list\": [";
  for (int c = 0; c < 200000; c++)
    text += std::to_string(c) + ",";
  text += "]";
  for (int c = 0; c < 100000; c++)
    text += ", \"k" + std::to_string(c) + "\": " + std::to_string(c);
  text += "}";
  XFILEJSON json;
  ASSERT_TRUE(Decode(json, text));
  XVECTOR<XFILEJSONVALUE*>& members = json.GetRoot()->GetValues();
  ASSERT_EQ(members.GetSize(), 100001u);
  EXPECT_EQ(members.Get(100000)->GetValueInteger(), 99999);
  XFILEJSONARRAY* list = (XFILEJSONARRAY*)members.Get(0)->GetValuePointer();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetValues().GetSize(), 200000u);
  EXPECT_EQ(list->GetValues().Get(199999)->GetValueInteger(), 199999);
}

namespace
{
std::atomic<int> countedgone{0};
struct COUNTEDOBJECT : XFILEJSONOBJECT
{
  ~COUNTEDOBJECT() override { countedgone++; }
};
}  // namespace

// A large container's values are deleted by several threads at once (the
// sanitized builds check for leaks and races): every object below goes,
// whatever its class, however deep, a large one inside included, and a
// small container is deleted as before.
TEST_F(XFileJSONTest, LargeTreesAreDeletedWhole)
{
  for (int values : {XFILEJSON_PARALLELFREE + 3, 10})
  {
    for (bool nested : {false, true})
    {
      countedgone = 0;
      int counted = 0;
      XFILEJSONOBJECT* root = new XFILEJSONOBJECT();
      XFILEJSONOBJECT* top = root;
      if (nested)
      {
        XFILEJSONARRAY* list = new XFILEJSONARRAY();
        ASSERT_TRUE(root->AddArray(XSTRING(u"list"), list));
        top = list;
      }
      for (int c = 0; c < values; c++)
      {
        XFILEJSONOBJECT* below = (c % 7 == 0) ? new COUNTEDOBJECT() : new XFILEJSONOBJECT();
        counted += c % 7 == 0;
        ASSERT_TRUE(top->AddObject(XSTRING(u"a name longer than the inline room"), below));
        for (int depth = 0; depth < (c % 5) * 4; depth++)
        {
          XFILEJSONOBJECT* deeper = new XFILEJSONOBJECT();
          ASSERT_TRUE(below->AddObject(XSTRING(u"deeper"), deeper));
          below = deeper;
        }
        if (c == 1)
        {
          // A large array inside one of the values.
          XFILEJSONARRAY* inner = new XFILEJSONARRAY();
          for (int i = 0; i < values; i++)
            ASSERT_TRUE(inner->AddObject(XSTRING(u"i"), new COUNTEDOBJECT()));
          counted += values;
          ASSERT_TRUE(below->AddArray(XSTRING(u"inner"), inner));
        }
      }
      delete root;
      EXPECT_EQ(countedgone, counted) << values << (nested ? " nested" : "");
    }
  }
}

TEST_F(XFileJSONTest, AnObjectOfTheTreeCanBecomeTheRoot)
{
  XFILEJSON json;
  ASSERT_TRUE(Decode(json, "{\"a\": {\"b\": 1, \"c\": [2]}, \"d\": 3}"));
  XFILEJSONOBJECT* inner = (XFILEJSONOBJECT*)json.GetRoot()->GetValues().Get(0)->GetValuePointer();
  ASSERT_NE(inner, nullptr);
  // The object leaves the value that held it; the rest of the old tree goes.
  ASSERT_TRUE(json.SetRoot(inner));
  EXPECT_EQ(json.GetRoot(), inner);
  EXPECT_EQ(Tree(json), "0|b|1|1\n0|c|5|\n1||1|2\n");
  XFILEJSONARRAY* list = (XFILEJSONARRAY*)inner->GetValues().Get(1)->GetValuePointer();
  ASSERT_TRUE(json.SetRoot(list));
  EXPECT_EQ(Tree(json), "0||1|2\n");
}

TEST_F(XFileJSONTest, WritingTwiceWritesTheTreeOnce)
{
  XFILEJSON json;
  ASSERT_TRUE(Decode(json, "{\"a\": 1}"));
  ASSERT_TRUE(json.Create(Path("twice.json"), 1, 1));
  ASSERT_TRUE(json.EncodeAndWriteAllLines(false));
  ((XFILEJSONVALUE*)json.GetRoot()->GetValues().Get(0))->Set(2);
  ASSERT_TRUE(json.EncodeAndWriteAllLines(false));
  json.Close();
  EXPECT_EQ(ReadBytes("twice.json"), "{\n\"a\" : 2\n}\n");

  // EncodeAllLines on its own still adds to the lines held.
  XFILEJSON lines;
  ASSERT_TRUE(Decode(lines, "{\"a\": 1}"));
  lines.AddLine(u"before");
  ASSERT_TRUE(lines.EncodeAllLines(false));
  ASSERT_EQ(lines.GetNLines(), 4);
  EXPECT_EQ(U16(lines.GetLineText(0)), u"before");
}

TEST_F(XFileJSONTest, AnObjectIsNeverAddedInsideItself)
{
  XFILEJSON json;
  ASSERT_TRUE(Decode(json, "{\"a\": {\"b\": [1]}}"));
  XFILEJSONOBJECT* root = json.GetRoot();
  XFILEJSONOBJECT* a = (XFILEJSONOBJECT*)root->GetValues().Get(0)->GetValuePointer();
  XFILEJSONARRAY* b = (XFILEJSONARRAY*)a->GetValues().Get(0)->GetValuePointer();
  EXPECT_FALSE(root->AddObject(u"self", root));
  EXPECT_FALSE(a->AddObject(u"up", root));
  EXPECT_FALSE(b->AddObject(u"up", a));
  XFILEJSONVALUE* holder = new XFILEJSONVALUE();
  holder->SetObject(root);
  EXPECT_FALSE(b->Add(holder));
  holder->TakeContainer();
  delete holder;
  EXPECT_EQ(root->GetValues().GetSize(), 1u);
  EXPECT_EQ(b->GetValues().GetSize(), 1u);
  // A separate object still goes in.
  EXPECT_TRUE(b->AddObject(u"new", new XFILEJSONOBJECT()));
}

// A decoded tree's nodes stay usable however they leave it: taken out with
// their value, moved into another document, removed from a list by hand or
// changed in place; each goes when it is deleted, after its document or
// before (the sanitized builds find a node freed early or never).
TEST_F(XFileJSONTest, DecodedNodesOutliveTheirDocument)
{
  const std::string text =
      "{\"obj\": {\"k\": \"a text longer than eight\", \"n\": 1}, \"list\": [1, {\"deep\": [2, 3]}, \"s\"], "
      "\"long name of a value\": \"another long text\", \"last\": true}";
  XFILEJSONOBJECT* taken = nullptr;
  XFILEJSONVALUE* removed = nullptr;
  XFILEJSON other;
  ASSERT_TRUE(Decode(other, "{\"x\": 0}"));
  {
    XFILEJSON json;
    ASSERT_TRUE(Decode(json, text));
    XVECTOR<XFILEJSONVALUE*>& values = json.GetRoot()->GetValues();
    // Strings made and texts set by hand on decoded values.
    EXPECT_EQ(UTF8(*values.Get(2)->GetName()), "long name of a value");
    values.Get(2)->Set(u"set by hand, longer than a few characters");
    values.Get(3)->SetName(u"renamed by hand to something long");
    // A hand-made value and object in a decoded container.
    XFILEJSONVALUE* made = new XFILEJSONVALUE();
    made->SetName(u"made");
    made->Set(5);
    ASSERT_TRUE(values.Get(0)->GetValuePointer() != nullptr);
    ((XFILEJSONOBJECT*)values.Get(0)->GetValuePointer())->Add(made);
    ASSERT_TRUE(((XFILEJSONOBJECT*)values.Get(0)->GetValuePointer())->AddObject(u"o", new XFILEJSONOBJECT()));
    // The object taken out with its value, a value removed from the list.
    taken = values.Get(0)->TakeContainer();
    removed = values.Get(3);
    values.DeleteIndex(3);
    // A decoded array moved into another document's tree.
    XFILEJSONVALUE* list = values.Get(1);
    values.DeleteIndex(1);
    ASSERT_TRUE(other.GetRoot()->Add(list));
    // A decoded value holding an object replaced by a number: the object
    // and all below go at once.
    XFILEJSON replaced;
    ASSERT_TRUE(Decode(replaced, text));
    replaced.GetRoot()->GetValues().Get(1)->Set(7);
    EXPECT_EQ(Tree(replaced).find("deep"), std::string::npos);
  }
  std::string written;
  Canonical(taken, 0, written);
  EXPECT_EQ(written, "0|k|3|a text longer than eight\n0|n|1|1\n0|made|1|5\n0|o|4|\n");
  EXPECT_EQ(UTF8(*removed->GetName()), "renamed by hand to something long");
  EXPECT_EQ(Tree(other), "0|x|1|0\n0|list|5|\n1||1|1\n1||4|\n2|deep|5|\n3||1|2\n3||1|3\n1||3|s\n");
  EXPECT_EQ(UTF8(((XFILEJSONARRAY*)other.GetRoot()->GetValues().Get(1)->GetValuePointer())->GetName()), "list");
  delete taken;
  delete removed;
  // A decoded object made the root of a new document outlives the old one.
  XFILEJSON moved;
  {
    XFILEJSON json;
    ASSERT_TRUE(Decode(json, text));
    XFILEJSONOBJECT* inner = json.GetRoot()->GetValues().Get(0)->TakeContainer();
    ASSERT_TRUE(moved.SetRoot(inner));
  }
  EXPECT_EQ(Tree(moved), "0|k|3|a text longer than eight\n0|n|1|1\n");
}

// Values read with the same name hold it once; renaming one, by a setter or
// through its string, leaves the others as they were.
TEST_F(XFileJSONTest, ValuesNamedTheSameAreRenamedApart)
{
  XFILEJSON json;
  ASSERT_TRUE(Decode(json, "{\"a longer name\": 1, \"a longer name\": 2, \"another\": {\"a longer name\": 3}}"));
  json.GetRoot()->GetValues().Get(0)->SetName(u"first renamed");
  EXPECT_EQ(json.FindValue(u"a longer name")->GetValueInteger(), 2);
  json.FindValue(u"a longer name")->GetName()->Set(u"second renamed");
  EXPECT_EQ(json.FindValue(u"a longer name")->GetValueInteger(), 3);
  EXPECT_EQ(Tree(json), "0|first renamed|1|1\n0|second renamed|1|2\n0|another|4|\n1|a longer name|1|3\n");

  // An array keeps the name it was read with apart from its value's.
  XFILEJSON arrays;
  ASSERT_TRUE(Decode(arrays, "{\"a list with a long name\": [1], \"a list with a long name\": [2]}"));
  XFILEJSONVALUE* first = arrays.GetRoot()->GetValues().Get(0);
  XFILEJSONARRAY* second = (XFILEJSONARRAY*)arrays.GetRoot()->GetValues().Get(1)->GetValuePointer();
  first->SetName(u"value renamed");
  second->SetName(u"array renamed");
  EXPECT_EQ(UTF8(((XFILEJSONARRAY*)first->GetValuePointer())->GetName()), "a list with a long name");
  EXPECT_EQ(UTF8(*arrays.GetRoot()->GetValues().Get(1)->GetName()), "a list with a long name");
  EXPECT_EQ(UTF8(second->GetName()), "array renamed");
}

// Numbers read where they stand in the bytes make what they make read a
// character a line (every one then runs over line ends).
TEST_F(XFileJSONTest, NumbersReadTheSameWhereverTheyStand)
{
  const std::string text =
      "{\"a\": -0, \"b\": 123456789, \"c\": -987654321, \"d\": 12., \"e\": -3.25, \"f\": 1.5e2, \"g\": 7-1, "
      "\"h\": 0.1,\"i\": -, \"j\": [3.,4],\"k\": 12\r\n34, \"l\": 5\n.5}";
  XFILEJSON bytes;
  XBUFFER buffer;
  buffer.Add((const unsigned char*)text.data(), (unsigned)text.size());
  ASSERT_TRUE(bytes.DecodeBuffer(XFILETXTFORMAT_UTF8, buffer));
  XFILEJSON lines;
  for (char c : text)
  {
    if (c != '\r' && c != '\n')
    {
      ASSERT_TRUE(lines.AddLine(XSTRING(std::u16string(1, (char16_t)c).c_str())));
    }
  }
  ASSERT_TRUE(lines.DecodeAllLines());
  EXPECT_EQ(Tree(bytes), Tree(lines));
  EXPECT_EQ(bytes.FindValue(u"b")->GetValueInteger(), 123456789);
  EXPECT_EQ(bytes.FindValue(u"c")->GetValueInteger(), -987654321);
  EXPECT_FLOAT_EQ(bytes.FindValue(u"d")->GetValueFloat(), 12.0f);
  EXPECT_FLOAT_EQ(bytes.FindValue(u"e")->GetValueFloat(), -3.25f);
  EXPECT_EQ(bytes.FindValue(u"k")->GetValueInteger(), 1234);
  EXPECT_FLOAT_EQ(bytes.FindValue(u"l")->GetValueFloat(), 5.5f);
}

// Decoding straight from the bytes (a buffer, or a whole file read at once)
// makes what splitting them into lines and decoding the lines makes.
TEST_F(XFileJSONTest, BytesDecodeStraightAsThroughLines)
{
  const std::string document =
      "text before {\n  \"name\": \"Se\xC3\xB1" "al \xE2\x82\xAC\",\n  \"over\": \"a string\nover lines\",\n"
      "  \"n\": -12\n, \"f\": 2.5e1, \"t\": TRUE, \"z\": null,\n  \"list\": [1, \"two\", {\"k\": false}, ],\n"
      "  \"esc\": \"q\\\"\\\\\"\n}\n";
  auto texts = LineRuleTexts(document, "{\"items\": [\n",
                             "  {\"id\": 1234, \"kind\": \"caf\xC3\xA9\", \"price\": 12.75, \"ok\": true, \"n\": null},\n",
                             "  {}]}\n");
  texts.emplace_back("unfinished", "{\"a\": [1, 2");
  texts.emplace_back("empty", "");
  for (const auto& [name, bytes] : texts)
  {
    WriteBytes("same.json", bytes);
    for (int format : {XFILETXTFORMAT_ASCII, XFILETXTFORMAT_UTF8, XFILETXTFORMAT_UTF16_LE})
    {
      // The long text taken as 16-bit units says nothing the short ones
      // do not.
      if (name == "long" && format == XFILETXTFORMAT_UTF16_LE)
        continue;
      ExpectSameAsLines<XFILEJSON>(bytes, format, Path("same.json"),
                            name + " in format " + std::to_string(format));
    }
  }
}
