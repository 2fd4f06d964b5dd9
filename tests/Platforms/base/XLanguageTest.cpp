/*
 * Tests XLANGUAGE against a temporary XML file that SetUp writes before each test. The fixture
 * installs a Windows factory in the global xfactory first and clears it in TearDown. The tests
 * check the list of offered languages and the loading and lookup of translations for the current
 * language through SetCurrent. They also check failures on missing, partial or emptied files.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platforms/TempFolder.h"
#include "Platforms/UTF8Text.h"
#include "Windows/XWindowsFactory.h"
#include "base/XLanguage.h"

namespace
{

// Turns a possibly null XCHAR string into a u16string, so EXPECT_EQ can compare and print it; null
// becomes "(null)" instead of reaching the constructor.
std::u16string T(const XCHAR* text) { return text ? std::u16string(text) : u"(null)"; }

// Offers four languages, one with the non-numeric code "2x". HELLO and Exit have EN and ES
// strings, ONLYEN has only EN, and DE (24) has none.
const char* FILE_TEXT =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<language>\n"
    "  <languages>\n"
    "    <lang code=\"16\" ID=\"EN\" name=\"English\"/>\n"
    "    <lang code=\"53\" ID=\"ES\" name=\"Espanol\"/>\n"
    "    <lang code=\"2x\" ID=\"XX\" name=\"Broken\"/>\n"
    "    <lang code=\"24\" ID=\"DE\" name=\"Deutsch\"/>\n"
    "  </languages>\n"
    "  <translations>\n"
    "    <translation ID=\"HELLO\" fixed=\"0\">\n"
    "      <EN string=\"Hello\"/>\n"
    "      <ES string=\"Hola\"/>\n"
    "    </translation>\n"
    "    <translation ID=\"Exit\" fixed=\"1\">\n"
    "      <EN string=\"Exit\"/>\n"
    "      <ES string=\"Salir\"/>\n"
    "    </translation>\n"
    "    <translation ID=\"ONLYEN\" fixed=\"0\">\n"
    "      <EN string=\"English only\"/>\n"
    "    </translation>\n"
    "  </translations>\n"
    "</language>\n";

class XLanguageTest : public ::testing::Test
{
 protected:
  void SetUp() override
  {
    // Set before any platform object is made; TearDown nulls it so nothing keeps a pointer to this
    // member.
    xfactory = &factory;
    path = temp / "language.xml";
    TempFolder::WriteText(path, FILE_TEXT);
  }
  void TearDown() override { xfactory = nullptr; }

  XWINDOWSFACTORY factory;
  TempFolder temp;
  std::string path;
};

TEST_F(XLanguageTest, OfferedLanguages)
{
  XLANGUAGE language;
  EXPECT_EQ(language.GetLanguage(), 0u);
  ASSERT_TRUE(language.Ini(U(path).c_str()));
  EXPECT_EQ(language.GetNAvailable(), 4);
  EXPECT_EQ(language.GetCodeByIndex(0), 16);
  EXPECT_EQ(language.GetCodeByIndex(1), 53);
  EXPECT_EQ(language.GetCodeByIndex(2), 0);  // letters read as 0
  // Indexes past either end, 4 and -1, give the same code, 65.
  EXPECT_EQ(language.GetCodeByIndex(4), 65);
  EXPECT_EQ(language.GetCodeByIndex(-1), 65);
  EXPECT_TRUE(language.IsAvailable(24));
  EXPECT_FALSE(language.IsAvailable(9));

  XSTRING text;
  EXPECT_TRUE(language.GetIDByCode(53, text));
  EXPECT_EQ(T(text.Get()), u"ES");
  EXPECT_TRUE(language.GetNameByCode(16, text));
  EXPECT_EQ(T(text.Get()), u"English");
  // A failed lookup also empties the output string.
  EXPECT_FALSE(language.GetNameByCode(9, text));
  EXPECT_TRUE(text.IsEmpty());

  // A second file appends to the list.
  EXPECT_TRUE(language.Ini(U(path).c_str()));
  // Loading the same file again appends its four languages: 4 + 4 = 8.
  EXPECT_EQ(language.GetNAvailable(), 8);
}

TEST_F(XLanguageTest, TranslationsOfTheCurrentLanguage)
{
  XLANGUAGE language;
  ASSERT_TRUE(language.Ini(U(path).c_str()));
  EXPECT_EQ(language.Translate(u"HELLO"), nullptr);

  ASSERT_TRUE(language.SetCurrent(53));
  EXPECT_EQ(language.GetLanguage(), 53u);
  // Counts only IDs with a Spanish string: HELLO and Exit.
  EXPECT_EQ(language.GetNStrings(), 2);  // no Spanish for ONLYEN
  EXPECT_EQ(T(language.Translate(u"hello")), u"Hola");
  // IDs match regardless of case, from both UTF-16 and narrow strings; a prefix such as "HELL"
  // does not match.
  EXPECT_EQ(T(language.Translate("EXIT")), u"Salir");
  EXPECT_EQ(language.Translate(u"ONLYEN"), nullptr);
  EXPECT_EQ(language.Translate(u"HELL"), nullptr);

  // A code the file does not offer keeps the current strings.
  EXPECT_FALSE(language.SetCurrent(9));
  EXPECT_EQ(language.GetLanguage(), 53u);
  EXPECT_EQ(T(language.Translate(u"Hello")), u"Hola");

  ASSERT_TRUE(language.SetCurrent(16));
  EXPECT_EQ(language.GetNStrings(), 3);
  EXPECT_EQ(T(language.Translate(u"onlyen")), u"English only");

  // Offered, but not one string in it.
  EXPECT_FALSE(language.SetCurrent(24));
  // Unlike the unknown code 9, an offered code with no strings is made current anyway, and the
  // Spanish strings are gone.
  EXPECT_EQ(language.GetLanguage(), 24u);
  EXPECT_EQ(language.Translate(u"HELLO"), nullptr);
}

TEST_F(XLanguageTest, MissingOrEmptyFiles)
{
  XLANGUAGE language;
  EXPECT_FALSE(language.Ini(U(temp / "none.xml").c_str()));
  EXPECT_FALSE(language.Ini(nullptr));
  EXPECT_EQ(language.GetNAvailable(), 0);
  EXPECT_FALSE(language.SetCurrent(16));

  TempFolder::WriteText(path, "<language><other/></language>\n");
  // A file without a languages element is refused.
  EXPECT_FALSE(language.Ini(U(path).c_str()));
  TempFolder::WriteText(path, "<language><languages><l code=\"16\" ID=\"EN\"/></languages>");
  // A languages element alone is enough for Ini to succeed.
  EXPECT_TRUE(language.Ini(U(path).c_str()));
  // No translations element.
  EXPECT_FALSE(language.SetCurrent(16));
  TempFolder::WriteText(path, "");
  EXPECT_FALSE(language.SetCurrent(16));
}

}  // namespace
