// Configuration file over a real INI file in a temporary resources root:
// the file's place, the text of each kind of value both ways, keys added for
// missing ones, and the rewrite that keeps only the listed keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Platforms/PlatformFactory.h"
#include "Platforms/TempFolder.h"
#include "XStringText.h"
#include "base/XFileConfig.h"
#include "base/XPathsManager.h"

namespace
{

// A configuration with one variable of each kind.
class SETTINGS : public XFILECONFIG
{
 public:
  SETTINGS() : XFILECONFIG(u"config") {}

  bool IniValues() override
  {
    return AddValue(XFILECONFIGVALUETYPE_INT, u"window", u"width", &width) &&
           AddValue(XFILECONFIGVALUETYPE_MASK, u"window", u"flags", &flags) &&
           AddValue(XFILECONFIGVALUETYPE_FLOAT, u"render", u"scale", &scale) &&
           AddValue(XFILECONFIGVALUETYPE_STRING, u"render", u"title", &title) &&
           AddValue(XFILECONFIGVALUETYPE_BOOLEAN, u"window", u"fullscreen", &fullscreen);
  }

  int width = 640;
  uint16_t flags = 0xAB;
  float scale = 1.5f;
  XSTRING title = XSTRING(u"demo");
  bool fullscreen = true;
};

class ConfigTest : public ::testing::Test
{
 protected:
  void SetUp() override
  {
    ASSERT_FALSE(folder.path.empty());
    XPATHSMANAGER::GetInstance().AddPathSection(XPATHSMANAGERSECTIONTYPE_ROOT, XSTRING(folder.path.c_str()).Get());
  }
  void TearDown() override { XPATHSMANAGER::DelInstance(); }

  std::string File() const { return folder / "config.ini"; }

  TempFolder folder;
  PlatformFactory factory;
};

TEST_F(ConfigTest, TheFileLiesInTheResourcesRoot)
{
  SETTINGS settings;
  EXPECT_EQ(Narrow(settings.GetPathFile().Get()), folder.path + "/config.ini");
  EXPECT_EQ(Narrow(settings.GetNameFile().Get()), "config");

  // Without a name there is no file to read or write.
  XFILECONFIG nameless;
  int value = 1;
  EXPECT_TRUE(nameless.AddValue(XFILECONFIGVALUETYPE_INT, u"s", u"k", &value));
  EXPECT_FALSE(nameless.Ini());
  EXPECT_FALSE(nameless.Load(XPATH(File().c_str())));
  EXPECT_FALSE(nameless.Save(XPATH(File().c_str())));
  EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(ConfigTest, IniWritesMissingKeysWithTheCurrentValues)
{
  SETTINGS settings;
  ASSERT_TRUE(settings.Ini());
  EXPECT_EQ(TempFolder::ReadText(File()),
            " \r\n[window]\r\nwidth=640\r\nflags=00AB\r\nfullscreen=yes\r\n"
            " \r\n[render]\r\nscale=1.500000\r\ntitle=demo\r\n");
  EXPECT_EQ(settings.width, 640);
  EXPECT_EQ(settings.flags, 0xAB);
}

TEST_F(ConfigTest, ValuesAreReadFromTheirText)
{
  TempFolder::WriteText(File(),
                        "[window]\r\nwidth=1024\r\nflags=1F0c\r\nfullscreen=No\r\n"
                        "[render]\r\nscale=0.25\r\ntitle=wo\trd \t\r\n");
  SETTINGS settings;
  ASSERT_TRUE(settings.Ini());
  EXPECT_EQ(settings.width, 1024);
  EXPECT_EQ(settings.flags, 0x1F0C);
  EXPECT_FALSE(settings.fullscreen);
  EXPECT_FLOAT_EQ(settings.scale, 0.25f);
  // The INI file cuts the blanks around a value; the string value then drops
  // its tabs and the blanks left at its end.
  EXPECT_EQ(Narrow(settings.title.Get()), "word");

  // Anything but no, false or 0 is true; a number with other characters is 0.
  TempFolder::WriteText(File(), "[window]\r\nwidth=12x\r\nfullscreen=maybe\r\n");
  SETTINGS other;
  other.fullscreen = false;
  ASSERT_TRUE(other.Ini());
  EXPECT_TRUE(other.fullscreen);
  EXPECT_EQ(other.width, 0);
  // Keys missing from the file kept their values and were written.
  EXPECT_EQ(Narrow(other.title.Get()), "demo");
  EXPECT_NE(TempFolder::ReadText(File()).find("title=demo"), std::string::npos);

  // Blanks at the start of a string value stay: behind a tab the INI file
  // keeps them, and only the tabs go.
  TempFolder::WriteText(File(), "[render]\r\ntitle=\t  wo\trd\t \r\n");
  SETTINGS spaced;
  ASSERT_TRUE(spaced.Ini());
  EXPECT_EQ(Narrow(spaced.title.Get()), "  word");
}

TEST_F(ConfigTest, SaveKeepsOnlyTheListedKeys)
{
  SETTINGS settings;
  ASSERT_TRUE(settings.Ini());
  // Edited by hand: an unknown key and an unknown section.
  std::string text = TempFolder::ReadText(File());
  TempFolder::WriteText(File(), text + "[extra]\r\nold=1\r\n");
  settings.width = 800;
  ASSERT_TRUE(settings.Save(settings.GetPathFile()));
  std::string saved = TempFolder::ReadText(File());
  EXPECT_EQ(saved.find("extra"), std::string::npos);
  EXPECT_NE(saved.find("width=800"), std::string::npos);
}

TEST_F(ConfigTest, AMissingVariableFailsTheLoadAndLeavesTheFileUsable)
{
  XFILECONFIG config(u"config");
  int value = 7;
  EXPECT_FALSE(config.Load(config.GetPathFile()));  // no values yet
  ASSERT_TRUE(config.AddValue(XFILECONFIGVALUETYPE_INT, u"s", u"k", &value));
  ASSERT_TRUE(config.AddValue(XFILECONFIGVALUETYPE_INT, u"s", u"missing", nullptr));
  EXPECT_FALSE(config.Load(config.GetPathFile()));
  EXPECT_FALSE(config.Save(config.GetPathFile()));

  EXPECT_TRUE(config.DeleteAllValues());
  EXPECT_FALSE(config.DeleteAllValues());
  ASSERT_TRUE(config.AddValue(XFILECONFIGVALUETYPE_INT, u"s", u"k", &value));
  EXPECT_TRUE(config.Save(config.GetPathFile()));
  value = 0;
  EXPECT_TRUE(config.Load(config.GetPathFile()));
  EXPECT_EQ(value, 7);
}

}  // namespace
