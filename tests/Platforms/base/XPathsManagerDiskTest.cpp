// The paths manager's folder operations over the real platform factory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Platforms/TempFolder.h"
#include "Platforms/UTF8Text.h"
#include "Windows/XWindowsFactory.h"
#include "base/XPathsManager.h"
#include "host/HostText.h"

namespace
{

// Each test starts from a fresh paths manager singleton, built on the real platform factory, and
// gets its own temporary folder.
class XPathsManagerDisk : public ::testing::Test
{
 protected:
  void SetUp() override
  {
    // The global factory pointer is set before the old instance is dropped, so sections added by
    // an earlier test cannot leak into this one.
    xfactory = &factory;
    XPATHSMANAGER::DelInstance();
  }
  void TearDown() override
  {
    // The manager is deleted while xfactory still points at this fixture's factory.
    XPATHSMANAGER::DelInstance();
    xfactory = nullptr;
  }
  XPATHSMANAGER& manager() { return XPATHSMANAGER::GetInstance(); }
  // Root() reads the root section back; the expectations below show it always ending in a
  // separator.
  std::u16string Root()
  {
    XPATH out;
    manager().GetPathOfSection(XPATHSMANAGERSECTIONTYPE_ROOT, out, true);
    return out.Get();
  }

  XWINDOWSFACTORY factory;
  TempFolder temp;
};

TEST_F(XPathsManagerDisk, ResourcesBesideTheExecutable)
{
  std::filesystem::create_directories(temp / "bin/resources");
  manager().AddPathSection(XPATHSMANAGERSECTIONTYPE_ROOT, U(temp / "bin").c_str());
  // The resources folder lies directly under bin, so the root becomes bin/resources/.
  EXPECT_TRUE(manager().ReAdjustRootPathDefault(u"vantrel", u"resources"));
  EXPECT_EQ(Root(), U(temp / "bin/resources/"));
}

TEST_F(XPathsManagerDisk, ResourcesThreeLevelsAbove)
{
  std::filesystem::create_directories(temp / "resources");
  std::filesystem::create_directories(temp / "build/out/bin");
  manager().AddPathSection(XPATHSMANAGERSECTIONTYPE_ROOT, U(temp / "build/out/bin").c_str());
  // From bin, three levels up (out, build, temp) holds resources, so the search succeeds.
  EXPECT_TRUE(manager().ReAdjustRootPathDefault(nullptr, u"resources"));
  // The root keeps the unresolved ../../.. form.
  EXPECT_EQ(Root(), U(temp / "build/out/bin/../../../resources/"));
  // The check below confirms that this form still names a real directory.
  EXPECT_TRUE(std::filesystem::is_directory(host::ToUTF8(Root().c_str())));
}

TEST_F(XPathsManagerDisk, NoResourcesKeepsTheRoot)
{
  std::filesystem::create_directories(temp / "a/b/c");
  // Two levels above is not searched.
  std::filesystem::create_directories(temp / "a/resources");
  manager().AddPathSection(XPATHSMANAGERSECTIONTYPE_ROOT, U(temp / "a/b/c").c_str());
  // On failure the root stays as given, with only a separator appended.
  EXPECT_FALSE(manager().ReAdjustRootPathDefault(nullptr, u"resources"));
  EXPECT_EQ(Root(), U(temp / "a/b/c/"));

  // A root that does not exist finds nothing either.
  manager().AddPathSection(XPATHSMANAGERSECTIONTYPE_ROOT, U(temp / "missing").c_str());
  EXPECT_FALSE(manager().ReAdjustRootPathDefault(nullptr, u"resources"));
  EXPECT_EQ(Root(), U(temp / "missing/"));
}

TEST_F(XPathsManagerDisk, CreateAllSectionsOnDisk)
{
  manager().AddPathSection(XPATHSMANAGERSECTIONTYPE_ROOT, U(temp / "res/test01").c_str());
  // Relative section names are created under the root; the backslash in fonts\ttf yields the
  // nested folder fonts/ttf.
  manager().AddPathSection(XPATHSMANAGERSECTIONTYPE_GRAPHICS, u"graphics");
  manager().AddPathSection(XPATHSMANAGERSECTIONTYPE_FONTS, u"fonts\\ttf");
  EXPECT_TRUE(manager().CreateAllPathSectionOnDisk());
  EXPECT_TRUE(std::filesystem::is_directory(temp / "res/test01/graphics"));
  EXPECT_TRUE(std::filesystem::is_directory(temp / "res/test01/fonts/ttf"));
  // Already there: nothing to do, still true.
  EXPECT_TRUE(manager().CreateAllPathSectionOnDisk());

  // A folder that cannot be made (a file is in the way) fails the call, the
  // others are still made.
  TempFolder::WriteText(temp / "res/test01/sounds", "x");
  manager().AddPathSection(XPATHSMANAGERSECTIONTYPE_SOUNDS, u"sounds/wav");
  manager().AddPathSection(XPATHSMANAGERSECTIONTYPE_WEB, u"web");
  // sounds/wav cannot be made because sounds is a file, yet web is still created.
  EXPECT_FALSE(manager().CreateAllPathSectionOnDisk());
  EXPECT_TRUE(std::filesystem::is_directory(temp / "res/test01/web"));
}

}  // namespace
