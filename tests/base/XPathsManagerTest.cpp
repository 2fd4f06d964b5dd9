#include <gtest/gtest.h>

#include <string>

#include "base/XPath.h"
#include "base/XPathsManager.h"

namespace
{

std::u16string Text(const XSTRING& s) { return std::u16string(s.Get()); }

class XPathsManagerTest : public ::testing::Test
{
 protected:
  void SetUp() override { XPATHSMANAGER::DelInstance(); }
  void TearDown() override { XPATHSMANAGER::DelInstance(); }
  XPATHSMANAGER& manager() { return XPATHSMANAGER::GetInstance(); }
};

TEST_F(XPathsManagerTest, StoredPathsUseSlashAndEndWithOne)
{
  struct Case
  {
    const char16_t* given;
    const char16_t* stored;
  } cases[] = {
      {u"C:\\games\\vantrel", u"C:/games/vantrel/"},
      {u"/opt/vantrel/", u"/opt/vantrel/"},
      {u"graphics", u"graphics/"},
      {u"a\\b/c\\", u"a/b/c/"},
  };
  for (const Case& c : cases)
  {
    ASSERT_TRUE(manager().AddPathSection(XPATHSMANAGERSECTIONTYPE_GRAPHICS, c.given));
    XPATHSMANAGERSECTION* section = manager().GetPathSection(XPATHSMANAGERSECTIONTYPE_GRAPHICS);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(Text(*section->xpath), c.stored);
  }
  // Re-adding replaced the one section every time.
  EXPECT_EQ(manager().GetNSections(), 1u);
}

TEST_F(XPathsManagerTest, SectionPathsHangOffTheRoot)
{
  XPATH out;
  // Nothing stored: nothing to give.
  EXPECT_FALSE(manager().GetPathOfSection(XPATHSMANAGERSECTIONTYPE_FONTS, out, true));
  EXPECT_EQ(manager().GetPathSection(XPATHSMANAGERSECTIONTYPE_FONTS), nullptr);

  manager().AddPathSection(XPATHSMANAGERSECTIONTYPE_ROOT, u"/data/resources/test07");
  manager().AddPathSection(XPATHSMANAGERSECTIONTYPE_GRAPHICS, u"graphics");
  manager().AddPathSection(XPATHSMANAGERSECTIONTYPE_FONTS, u"fonts");

  ASSERT_TRUE(manager().GetPathOfSection(XPATHSMANAGERSECTIONTYPE_GRAPHICS, out, true));
  EXPECT_EQ(Text(out), u"/data/resources/test07/graphics/");
  ASSERT_TRUE(manager().GetPathOfSection(XPATHSMANAGERSECTIONTYPE_GRAPHICS, out, false));
  EXPECT_EQ(Text(out), u"graphics/");
  // The root is not doubled.
  ASSERT_TRUE(manager().GetPathOfSection(XPATHSMANAGERSECTIONTYPE_ROOT, out, true));
  EXPECT_EQ(Text(out), u"/data/resources/test07/");
  // A missing section with the root added resolves to the root.
  ASSERT_TRUE(manager().GetPathOfSection(XPATHSMANAGERSECTIONTYPE_WEB, out, true));
  EXPECT_EQ(Text(out), u"/data/resources/test07/");
  EXPECT_FALSE(manager().GetPathOfSection(XPATHSMANAGERSECTIONTYPE_WEB, out, false));
  EXPECT_TRUE(out.IsEmpty());

  // The test's folder call re-points the root; relative sections follow.
  manager().AddPathSection(XPATHSMANAGERSECTIONTYPE_ROOT, u"/data/resources/test12");
  manager().GetPathOfSection(XPATHSMANAGERSECTIONTYPE_FONTS, out, true);
  EXPECT_EQ(Text(out), u"/data/resources/test12/fonts/");
  EXPECT_EQ(manager().GetNSections(), 3u);
}

TEST_F(XPathsManagerTest, EmptyPathStaysEmpty)
{
  // Neither a new section nor a replaced one turns an empty path into "/",
  // which would put every file at the top of the file system.
  XPATH out;
  ASSERT_TRUE(manager().AddPathSection(XPATHSMANAGERSECTIONTYPE_ROOT, u""));
  EXPECT_TRUE(manager().GetPathSection(XPATHSMANAGERSECTIONTYPE_ROOT)->xpath->IsEmpty());
  ASSERT_TRUE(manager().AddPathSection(XPATHSMANAGERSECTIONTYPE_ROOT, u"/data/resources"));
  ASSERT_TRUE(manager().AddPathSection(XPATHSMANAGERSECTIONTYPE_ROOT, u""));
  EXPECT_TRUE(manager().GetPathSection(XPATHSMANAGERSECTIONTYPE_ROOT)->xpath->IsEmpty());
  EXPECT_FALSE(manager().GetPathOfSection(XPATHSMANAGERSECTIONTYPE_ROOT, out, true));

  manager().AddPathSection(XPATHSMANAGERSECTIONTYPE_FONTS, u"fonts");
  ASSERT_TRUE(manager().GetPathOfSection(XPATHSMANAGERSECTIONTYPE_FONTS, out, true));
  EXPECT_EQ(Text(out), u"fonts/");
  XPATH path;
  path.Create(XPATHSMANAGERSECTIONTYPE_ROOT, 1, u"vantrel.log");
  EXPECT_EQ(Text(path), u"vantrel.log");
}

TEST_F(XPathsManagerTest, DeleteAllEmptiesTheTableOnce)
{
  EXPECT_FALSE(manager().DeleteAllPathSections());
  manager().AddPathSection(XPATHSMANAGERSECTIONTYPE_ROOT, u"/r");
  manager().AddPathSection(XPATHSMANAGERSECTIONTYPE_SOUNDS, u"sounds");
  EXPECT_TRUE(manager().DeleteAllPathSections());
  EXPECT_EQ(manager().GetNSections(), 0u);
  EXPECT_EQ(manager().GetPathSection(XPATHSMANAGERSECTIONTYPE_ROOT), nullptr);
  EXPECT_FALSE(manager().DeleteAllPathSections());

  EXPECT_TRUE(XPATHSMANAGER::DelInstance());
  EXPECT_FALSE(XPATHSMANAGER::DelInstance());
}

TEST_F(XPathsManagerTest, WithoutFactoryDiskOperationsFail)
{
  manager().AddPathSection(XPATHSMANAGERSECTIONTYPE_ROOT, u"/r");
  EXPECT_FALSE(manager().CreateAllPathSectionOnDisk());
  EXPECT_FALSE(manager().ReAdjustRootPathDefault(nullptr, u"resources"));
  XPATH out;
  manager().GetPathOfSection(XPATHSMANAGERSECTIONTYPE_ROOT, out, true);
  EXPECT_EQ(Text(out), u"/r/");
}

TEST_F(XPathsManagerTest, PathCreatedFromASection)
{
  manager().AddPathSection(XPATHSMANAGERSECTIONTYPE_ROOT, u"/res/test03");
  manager().AddPathSection(XPATHSMANAGERSECTIONTYPE_GRAPHICS, u"graphics");

  XPATH path;
  // The first text follows the section's path directly; later texts get a
  // separator unless they start with '.'; empty texts are skipped;
  // backslashes become '/'.
  ASSERT_TRUE(path.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 4, u"models\\hero", u"", u"walk", u".fbx"));
  EXPECT_EQ(Text(path), u"/res/test03/graphics/models/hero/walk.fbx");

  ASSERT_TRUE(path.Create(XPATHSMANAGERSECTIONTYPE_ROOT, 2, u"vantrel", u".log"));
  EXPECT_EQ(Text(path), u"/res/test03/vantrel.log");

  // A section never set resolves to the root.
  ASSERT_TRUE(path.Create(XPATHSMANAGERSECTIONTYPE_SOUNDS, 1, u"beep.wav"));
  EXPECT_EQ(Text(path), u"/res/test03/beep.wav");

  // The plain form is unchanged by the section form's presence.
  ASSERT_TRUE(path.Create(2, u"a", u"b.txt"));
  EXPECT_EQ(Text(path), u"a/b.txt");
}

}  // namespace
