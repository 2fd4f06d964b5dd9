// INI files: parsing headers and key lines, writing back only what changed,
// in the file's own encoding, and reporting a write that fails.
#include <gtest/gtest.h>

#include <string>

#include "FileFixture.h"
#include "base/XFileINI.h"

// Bytes of a literal, zeros included.
template <size_t N>
std::string B(const char (&text)[N])
{
  // N - 1 drops the literal's closing zero; giving the length explicitly keeps zeros inside the
  // literal.
  return std::string(text, N - 1);
}

class XFileINITest : public FileTest
{
 protected:
  // Turns a failed lookup into "<absent>", so a missing key is told apart from an empty value.
  std::u16string Read(XFILEINI& ini, const XCHAR* section, const XCHAR* key)
  {
    XSTRING value;
    if (!ini.ReadValue(section, key, value))
      return u"<absent>";
    return U16(value.Get());
  }
};

TEST_F(XFileINITest, ParsesHeadersKeysAndDropsComments)
{
  // The input holds a header padded inside its brackets, spaces around '=', a comment, an empty
  // line and a value that starts with a tab.
  WriteBytes("a.ini", "[ net ]\r\nport = 80\r\n; a comment\r\n\r\nname=\tx y \r\n");
  XFILEINI ini;
  ASSERT_TRUE(ini.Open(Path("a.ini"), false));
  EXPECT_EQ(Read(ini, u"NET", u"port"), u"80");
  EXPECT_EQ(Read(ini, u"net", u"PORT"), u"80");  // names ignore case
  EXPECT_EQ(Read(ini, u"net", u"name"), u"\tx y");  // only spaces are trimmed
  EXPECT_EQ(Read(ini, u"net", u"; a comment"), u"<absent>");

  ASSERT_TRUE(ini.WriteValue(u"net", u"port", u"81"));
  EXPECT_TRUE(ini.Close());
  // The rewrite adds a " " line before the header, upper-cases the section name, drops the comment
  // and the empty line, and keeps CR LF.
  EXPECT_EQ(ReadBytes("a.ini"), " \r\n[NET]\r\nport=81\r\nname=\tx y\r\n");
}

TEST_F(XFileINITest, EdgeLinesOfTheFormat)
{
  WriteBytes("e.ini",
             "first=1\n"
             "[   ]\n"
             "blank=2\n"
             "[s]\n"
             ";c=3\n"
             "Key=a\n"
             "KEY=b\n"
             "path=[x]\n"
             "in=x\n"
             "=novalue\n"
             "[unclosed\n"
             "k=v\n");
  XFILEINI ini;
  ASSERT_TRUE(ini.Open(Path("e.ini"), false));
  // Keys before every header and a header of blanks share the unnamed
  // section.
  EXPECT_EQ(Read(ini, u"", u"first"), u"1");
  EXPECT_EQ(Read(ini, u"", u"blank"), u"2");
  EXPECT_EQ(Read(ini, u"S", u";c"), u"3");
  // "Key=a" and "KEY=b" name the same key, so the later value b is the one read.
  EXPECT_EQ(Read(ini, u"s", u"key"), u"b");
  // A value holding both brackets makes the line a header.
  EXPECT_EQ(Read(ini, u"s", u"path"), u"<absent>");
  // Because "path=[x]" became a header, "in" belongs to section X.
  EXPECT_EQ(Read(ini, u"X", u"in"), u"x");
  // A header with no closing bracket still opens a section.
  EXPECT_EQ(Read(ini, u"UNCLOSED", u"k"), u"v");

  // The later letter case of a repeated key stays.
  ini.WriteValue(u"S", u"new", u"1");
  EXPECT_TRUE(ini.Close());
  // The unnamed section is written first as "[]". "=novalue" has no key and is not written back.
  EXPECT_EQ(ReadBytes("e.ini"),
            " \n[]\nfirst=1\nblank=2\n \n[S]\n;c=3\nKEY=b\nnew=1\n \n[X]\nin=x\n \n[UNCLOSED]\nk=v\n");
}

TEST_F(XFileINITest, UnchangedFileIsNotRewritten)
{
  // The comment and the spaces around '=' would vanish on any rewrite, so unchanged bytes show the
  // file was not written.
  const std::string text = "; settings\r\n[a]\r\nk = v\r\n";
  WriteBytes("u.ini", text);
  {
    XFILEINI ini;
    ASSERT_TRUE(ini.Open(Path("u.ini"), false));
    XSTRING value;
    EXPECT_TRUE(ini.ReadValue(u"a", u"k", value));
    // Setting the value it already has changes nothing either.
    EXPECT_TRUE(ini.WriteValue(u"a", u"k", u"v"));
    EXPECT_TRUE(ini.Close());
  }
  EXPECT_EQ(ReadBytes("u.ini"), text);
  {
    // The constructor that takes a path opens the file for reading and does not rewrite it.
    XFILEINI ini(Path("u.ini"));  // read-only, closed by the destructor
    EXPECT_EQ(Read(ini, u"A", u"k"), u"v");
  }
  EXPECT_EQ(ReadBytes("u.ini"), text);
}

TEST_F(XFileINITest, FailedWriteIsReported)
{
  WriteBytes("ro.ini", "[a]\nk=v\n");
  XFILEINI ini;
  // With the second argument true, the change stays in memory: Close cannot write it, returns
  // false, and the disk keeps the old bytes.
  ASSERT_TRUE(ini.Open(Path("ro.ini"), true));
  ASSERT_TRUE(ini.WriteValue(u"a", u"k", u"changed"));
  EXPECT_FALSE(ini.Close());
  EXPECT_EQ(ReadBytes("ro.ini"), "[a]\nk=v\n");
  EXPECT_FALSE(ini.Close());  // already closed
}

TEST_F(XFileINITest, KeepsTheEncodingAndLineEndsItRead)
{
  // The new key n is written as U+0101 in each file's own form: byte-swapped pairs for the two
  // UTF-16 cases, C4 81 for both UTF-8 cases, and the single byte 0x01 for the 8-bit file. Each
  // file's own line end, LF, CR LF or CR, is used for the new lines too.
  struct CASE
  {
    std::string name, before, after;
  } cases[] = {
      {"le.ini", B("\xFF\xFE[\0a\0]\0\n\0k\0=\0\xA9\x03\n\0"),
       B("\xFF\xFE \0\n\0[\0A\0]\0\n\0k\0=\0\xA9\x03\n\0n\0=\0\x01\x01\n\0")},
      {"be.ini", B("\xFE\xFF\0[\0a\0]\0\r\0\n\0k\0=\0v\0\r\0\n"),
       B("\xFE\xFF\0 \0\r\0\n\0[\0A\0]\0\r\0\n\0k\0=\0v\0\r\0\n\0n\0=\x01\x01\0\r\0\n")},
      {"bom8.ini", "\xEF\xBB\xBF[a]\nk=\xC3\xA9\n", "\xEF\xBB\xBF \n[A]\nk=\xC3\xA9\nn=\xC4\x81\n"},
      {"nobom8.ini", "[a]\rk=\xC3\xA9\r", " \r[A]\rk=\xC3\xA9\rn=\xC4\x81\r"},
      {"latin.ini", "[a]\nk=\xE9\n", " \n[A]\nk=\xE9\nn=\x01\n"},
  };
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(c.name);
    WriteBytes(c.name, c.before);
    XFILEINI ini;
    ASSERT_TRUE(ini.Open(Path(c.name), false));
    ASSERT_TRUE(ini.WriteValue(u"a", u"n", u"\u0101"));
    EXPECT_TRUE(ini.Close());
    EXPECT_EQ(ReadBytes(c.name), c.after);
  }
}

TEST_F(XFileINITest, SectionsKeysAndEnumeration)
{
  XFILEINI ini;
  XSTRING key, value;
  // No section exists or is selected yet, so the forms without a section name fail.
  EXPECT_FALSE(ini.WriteValue(u"k", u"v"));  // no first section
  EXPECT_FALSE(ini.ReadValue(u"k", value));
  EXPECT_FALSE(ini.DeleteAllSections());

  EXPECT_TRUE(ini.CreateSection(u"one"));
  EXPECT_FALSE(ini.CreateSection(u"ONE"));
  // Writing to an unknown section creates it.
  EXPECT_TRUE(ini.WriteValue(XSTRING(u"two"), u"x", XSTRING(u"1")));
  // This form writes to "one", the first section, as the enumeration below shows.
  EXPECT_TRUE(ini.WriteValue(u"a", u"1"));  // first section
  EXPECT_TRUE(ini.WriteValue(u"one", u"b", u"2"));
  EXPECT_TRUE(ini.ReadValue(u"A", value));
  EXPECT_EQ(U16(value.Get()), u"1");

  // The keys come back in the order they were added, and the call returns false after the last
  // key.
  EXPECT_TRUE(ini.GetNextKey(key, value));
  EXPECT_EQ(U16(key.Get()), u"a");
  EXPECT_TRUE(ini.GetNextKey(key, value));
  EXPECT_EQ(U16(key.Get()), u"b");
  EXPECT_FALSE(ini.GetNextKey(key, value));

  XSTRING got1(u"keep"), got2(u"keep");
  // A key that is found overwrites its target. A missing key leaves its target as it was. An
  // unknown section or a count of 0 makes the call return false.
  XFILEINIREADVALUE pairs[] = {{u"b", &got1}, {u"zz", &got2}};
  EXPECT_TRUE(ini.ReadValues(u"one", pairs, 2));
  EXPECT_EQ(U16(got1.Get()), u"2");
  EXPECT_EQ(U16(got2.Get()), u"keep");
  EXPECT_FALSE(ini.ReadValues(u"none", pairs, 2));
  EXPECT_FALSE(ini.ReadValues(u"one", pairs, 0));

  value.Set(u"stale");
  // A failed read empties the output instead of leaving its old text.
  EXPECT_FALSE(ini.ReadValue(u"none", u"a", value));
  EXPECT_TRUE(value.IsEmpty());
  // Keys match regardless of letter case, so "A" removes "a" and a second delete finds nothing.
  EXPECT_TRUE(ini.DeleteKey(u"one", u"A"));
  EXPECT_FALSE(ini.DeleteKey(u"one", u"a"));
  EXPECT_FALSE(ini.DeleteKey(u"none", u"a"));
  EXPECT_TRUE(ini.DeleteSection(u"TWO"));
  EXPECT_FALSE(ini.DeleteSection(u"two"));
  EXPECT_TRUE(ini.SelectSection(u"one"));
  EXPECT_TRUE(ini.DeleteAllSections());
}

TEST_F(XFileINITest, CreatedFileAndDeletingEverySection)
{
  {
    XFILEINI ini;
    ASSERT_TRUE(ini.Create(Path("c.ini"), 1, 4));
    ini.WriteValue(u"S", u"k", u"v");
    EXPECT_TRUE(ini.Close());
  }
  // A created file uses CR LF line ends.
  EXPECT_EQ(ReadBytes("c.ini"), " \r\n[S]\r\nk=v\r\n");
  {
    XFILEINI ini;
    ASSERT_TRUE(ini.Open(Path("c.ini"), false));
    EXPECT_TRUE(ini.DeleteAllSections());
    EXPECT_TRUE(ini.Close());
  }
  // A change to nothing leaves nothing behind.
  EXPECT_EQ(ReadBytes("c.ini"), "");

  XFILEINI missing;
  EXPECT_FALSE(missing.Open(Path("nothere.ini")));
  // Close on an object that never opened returns false.
  EXPECT_FALSE(missing.Close());
}

TEST_F(XFileINITest, GivenFileBelongsToTheObject)
{
  WriteBytes("g.ini", "[g]\nk=v\n");
  XFILE* file = factory.Create_File();
  ASSERT_NE(file, nullptr);
  // The test never deletes file; the object takes it over and frees it with itself.
  XFILEINI ini(file);
  EXPECT_EQ(ini.GetPrimaryFile(), file);
  ASSERT_TRUE(ini.Open(Path("g.ini")));
  EXPECT_EQ(Read(ini, u"g", u"k"), u"v");
}

TEST_F(XFileINITest, LongFilesReadInOnePass)
{
  // Many keys in one section, many sections, and repeated names in other
  // letter cases that must still meet their first occurrence.
  std::string text = "[big]\n";
  for (int c = 0; c < 50000; c++)
    text += "k" + std::to_string(c) + "=" + std::to_string(c) + "\n";
  for (int c = 0; c < 10000; c++)
    text += "[s" + std::to_string(c) + "]\nx=" + std::to_string(c) + "\n";
  // These later headers repeat earlier names in upper case. Their keys merge into "big" and
  // "s9999" and replace the earlier values k7 and x.
  text += "[BIG]\nK7=seven\n[S9999]\nX=last\n";
  WriteBytes("long.ini", text);
  XFILEINI ini;
  ASSERT_TRUE(ini.Open(Path("long.ini"), false));
  EXPECT_EQ(Read(ini, u"big", u"k49999"), u"49999");
  EXPECT_EQ(Read(ini, u"big", u"k7"), u"seven");
  EXPECT_EQ(Read(ini, u"s0", u"x"), u"0");
  EXPECT_EQ(Read(ini, u"s9999", u"x"), u"last");
  XSTRING key, value;
  ASSERT_TRUE(ini.SelectSection(u"big"));
  EXPECT_TRUE(ini.GetNextKey(key, value));
  EXPECT_EQ(U16(key.Get()), u"k0");
  // Names are still unique after the read: a new key goes last, a known one
  // changes in place.
  EXPECT_TRUE(ini.WriteValue(u"S0", u"X", u"changed"));
  EXPECT_TRUE(ini.WriteValue(u"s0", u"y", u"new"));
  EXPECT_TRUE(ini.Close());
  std::string written = ReadBytes("long.ini");
  // The merged section is written once under the upper-case name, and the new key follows the
  // changed one.
  EXPECT_NE(written.find("[S0]\nX=changed\ny=new\n"), std::string::npos);
  EXPECT_NE(written.find("K7=seven\n"), std::string::npos);
  // Only one "[BIG]" header remains after the merge.
  EXPECT_EQ(written.find("[BIG]", written.find("[BIG]") + 1), std::string::npos);
}
