/*
 * Exercises XWINDOWSDIR against a real temporary folder: making folder chains, existence checks
 * with and without wildcards, searches, changing the working folder, copying and recursive
 * deletion. Each test works inside the fixture's TempFolder and often checks results with host or
 * POSIX calls instead of through the object under test. The fixture's Search helper drives the
 * FirstSearch/NextSearch loop, and every call of it also checks that a finished search has
 * released its handle and find data.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <set>
#include <string>

#include "Platforms/TempFolder.h"
#include "Platforms/UTF8Text.h"
#include "Windows/XWindowsDir.h"
#include "Windows/XWindowsFactory.h"
#include "base/XFile.h"
#include "host/HostFile.h"
#include "host/HostText.h"

class XWindowsDirs : public ::testing::Test
{
 protected:
  // Points xfactory at this fixture's factory for each test and sets it back to null in TearDown,
  // so it never refers to a factory member that has already been destroyed.
  void SetUp() override { xfactory = &factory; }
  void TearDown() override { xfactory = nullptr; }

  // Collects every name a FirstSearch/NextSearch loop yields into a set, so order is ignored and a
  // repeated name counts once; when directories is given it is incremented for each DIR entry and
  // never reset, so callers start it at zero.
  std::set<std::u16string> Search(const std::string& folder, const char16_t* pattern, int* directories = nullptr)
  {
    std::set<std::u16string> names;
    XDIRELEMENT element;
    for (bool found = d.FirstSearch(U(folder).c_str(), pattern, &element); found; found = d.NextSearch(&element))
    {
      names.insert(element.GetFileName()->Get());
      if (directories && element.GetType() == XDIRELEMENTTYPE_DIR)
        (*directories)++;
      // While the loop runs, every element must carry the folder it was searched in and a live
      // handle.
      EXPECT_EQ(std::u16string(element.GetSearchPath()->Get()), U(folder));
      EXPECT_NE(element.GetHandle(), -1);
    }
    // Once NextSearch returns false, the same element must show handle -1 and no find data,
    // meaning the search closed itself when it ran out.
    EXPECT_EQ(element.GetHandle(), -1);
    EXPECT_EQ(element.GetFindData(), nullptr);
    return names;
  }

  XWINDOWSFACTORY factory;
  XWINDOWSDIR d;
  TempFolder dir;
};

TEST_F(XWindowsDirs, MakeChainsAndExistence)
{
  // An empty path is refused, while a folder that already exists counts as success rather than as
  // an error.
  EXPECT_FALSE(d.Make(u""));
  EXPECT_TRUE(d.Make(U(dir.path).c_str()));  // exists already
  std::string chain = dir / "a/b/c/";
  EXPECT_TRUE(d.Make(U(chain).c_str()));
  EXPECT_TRUE(host::PathExists(chain.c_str()));
  // A last part without a separator behind it is not made.
  EXPECT_TRUE(d.Make(U(dir / "x/y").c_str()));
  EXPECT_TRUE(host::PathExists((dir / "x").c_str()));
  EXPECT_FALSE(host::PathExists((dir / "x/y").c_str()));
  // Backslashes separate too.
  EXPECT_TRUE(d.Make(U(dir.path + "\\p\\q\\").c_str()));
  EXPECT_TRUE(host::PathExists((dir / "p/q").c_str()));

  TempFolder::WriteText(dir / "a/file.txt", "f");
  // Exist accepts folders with or without a trailing separator, plain files and wildcard patterns;
  // a pattern counts only if something matches it, so *.txt finds file.txt and *.png finds
  // nothing.
  EXPECT_TRUE(d.Exist(U(dir / "a/b").c_str()));
  EXPECT_TRUE(d.Exist(U(dir / "a/b/").c_str()));
  EXPECT_TRUE(d.Exist(U(dir / "a/file.txt").c_str()));
  EXPECT_TRUE(d.Exist(U(dir / "a/*.txt").c_str()));
  EXPECT_FALSE(d.Exist(U(dir / "a/*.png").c_str()));
  EXPECT_FALSE(d.Exist(U(dir / "nothing").c_str()));
  EXPECT_TRUE(d.Exist(u"/"));
  // The XSTRING overloads of Exist and GetActual are checked with the same kind of path as the
  // XCHAR ones.
  XSTRING path(U(dir / "a").c_str());
  EXPECT_TRUE(d.Exist(path));
  EXPECT_TRUE(d.GetActual(path));

  // A file in the way of the chain makes the creation fail.
  EXPECT_FALSE(d.Make(U(dir / "a/file.txt/sub/").c_str()));
}

TEST_F(XWindowsDirs, SearchesSkipDotsAndTellTypes)
{
  // An empty folder gives an empty set, so the '.' and '..' entries are never reported;
  // FirstSearch then returns false, as it does for a null folder, and NextSearch on an element
  // whose search never started returns false too.
  EXPECT_TRUE(Search(dir.path, u"*").empty());
  XDIRELEMENT element;
  EXPECT_FALSE(d.FirstSearch(U(dir.path).c_str(), u"*", &element));
  EXPECT_FALSE(d.FirstSearch(nullptr, u"*", &element));
  EXPECT_FALSE(d.NextSearch(&element));

  TempFolder::WriteText(dir / "one.txt", "1");
  TempFolder::WriteText(dir / "two.txt", "2");
  TempFolder::WriteText(dir / "ñ.png", "3");
  d.Make(U(dir / "sub/").c_str());
  int directories = 0;
  // The non-ASCII name ñ.png must come back unchanged, and of the four entries only sub is counted
  // as a folder.
  EXPECT_EQ(Search(dir.path, u"*", &directories), (std::set<std::u16string>{u"one.txt", u"two.txt", u"ñ.png", u"sub"}));
  EXPECT_EQ(directories, 1);
  EXPECT_EQ(Search(dir.path, u"*.txt"), (std::set<std::u16string>{u"one.txt", u"two.txt"}));

  // A search left half-way keeps its state until the element goes.
  ASSERT_TRUE(d.FirstSearch(U(dir.path).c_str(), u"*", &element));
  EXPECT_NE(element.GetFindData(), nullptr);
}

TEST_F(XWindowsDirs, ChangeToAndCopy)
{
  // The working folder is saved here and restored with chdir before the copy loop, so later
  // relative paths and later tests are not affected by ChangeTo.
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof(before)), nullptr);
  EXPECT_FALSE(d.ChangeTo(u""));
  ASSERT_TRUE(d.ChangeTo(U(dir.path).c_str()));
  // Written by a relative name, here.txt lands in dir only if ChangeTo moved the working folder,
  // which the relative Exist then confirms.
  TempFolder::WriteText("here.txt", "relative");
  EXPECT_TRUE(d.Exist(u"here.txt"));
  ASSERT_EQ(chdir(before), 0);

  // Sizes cover an empty file, exact multiples of 2048, and 5000, which leaves a remainder past
  // 4096; each byte is (char)(i * 31), so i = 0 gives a zero byte and i = 9 gives 279, wrapping to
  // 23, which checks that binary content, zeros included, is copied byte for byte into the reused
  // dst.
  for (int size : {0, 2048, 4096, 5000})
  {
    std::string text(size, 'x');
    for (int i = 0; i < size; i++)
      text[i] = (char)(i * 31);
    TempFolder::WriteText(dir / "src", text);
    EXPECT_TRUE(d.Copy(U(dir / "src").c_str(), U(dir / "dst").c_str())) << size;
    EXPECT_TRUE(TempFolder::ReadText(dir / "dst") == text) << size;
  }
  // Copying a missing source fails and leaves no empty destination behind.
  EXPECT_FALSE(d.Copy(U(dir / "none").c_str(), U(dir / "dst2").c_str()));
  EXPECT_FALSE(host::PathExists((dir / "dst2").c_str()));
  XSTRING from(U(dir / "src").c_str()), to(U(dir / "dst3").c_str());
  EXPECT_TRUE(d.Copy(from, to));
  // After all the copies xfileopenlist must be empty, so Copy leaves no listed file open.
  EXPECT_EQ(xfileopenlist.GetSize(), 0u);
}

TEST_F(XWindowsDirs, DeleteNeverFollowsALinkOutOfTheTree)
{
  // A second TempFolder outside the tree holds the file the links point at; it must survive every
  // recursive delete.
  TempFolder outside;
  TempFolder::WriteText(outside / "keep.txt", "precious");
  d.Make(U(dir / "tree/inner/deeper/").c_str());
  TempFolder::WriteText(dir / "tree/a.txt", "a");
  TempFolder::WriteText(dir / "tree/inner/b.txt", "b");
  TempFolder::WriteText(dir / "tree/inner/deeper/c.txt", "c");
  ASSERT_EQ(symlink(outside.path.c_str(), (dir / "tree/inner/link").c_str()), 0);
  ASSERT_EQ(symlink((outside / "keep.txt").c_str(), (dir / "tree/filelink").c_str()), 0);

  // Without the recursive flag a non-empty folder stays; with it the whole tree goes, including a
  // folder link and a file link, while what they point to is untouched.
  EXPECT_FALSE(d.Delete(U(dir / "tree").c_str(), false));  // not empty
  EXPECT_TRUE(d.Delete(U(dir / "tree/").c_str(), true));
  EXPECT_FALSE(host::PathExists((dir / "tree").c_str()));
  EXPECT_EQ(TempFolder::ReadText(outside / "keep.txt"), "precious");

  // A link given as the folder itself goes as a link.
  ASSERT_EQ(symlink(outside.path.c_str(), (dir / "top").c_str()), 0);
  EXPECT_TRUE(d.Delete(U(dir / "top").c_str(), true));
  EXPECT_EQ(TempFolder::ReadText(outside / "keep.txt"), "precious");
  EXPECT_FALSE(d.Delete(u"", true));
}

TEST_F(XWindowsDirs, OnlyStarAndQuestionMarkAreWildcards)
{
  // Brackets are ordinary characters: a[1].txt matches itself literally, '*[*' matches only the
  // name holding a bracket, and '?' stands for exactly one character, so a?.txt takes a1.txt but
  // not a[1].txt, which has three characters in that place.
  TempFolder::WriteText(dir / "a[1].txt", "bracket");
  TempFolder::WriteText(dir / "a1.txt", "plain");

  EXPECT_EQ(Search(dir.path, u"a[1].txt"), (std::set<std::u16string>{u"a[1].txt"}));
  EXPECT_EQ(Search(dir.path, u"*[*"), (std::set<std::u16string>{u"a[1].txt"}));
  EXPECT_EQ(Search(dir.path, u"a?.txt"), (std::set<std::u16string>{u"a1.txt"}));
  EXPECT_TRUE(d.Exist(U(dir / "a[1].txt").c_str()));
  EXPECT_FALSE(d.Exist(U(dir / "a[2].txt").c_str()));
  EXPECT_TRUE(d.Exist(U(dir / "a1.txt").c_str()));
}

TEST_F(XWindowsDirs, CopyOntoItselfKeepsTheFile)
{
  TempFolder::WriteText(dir / "same.bin", "content that must survive");
  // Copying a file onto itself is refused whether the target is the same text, the same path
  // through './' or a hard link to the same file, so sameness is judged by the file and not by the
  // path string; the content survives each attempt.
  EXPECT_FALSE(d.Copy(U(dir / "same.bin").c_str(), U(dir / "same.bin").c_str()));
  EXPECT_FALSE(d.Copy(U(dir / "same.bin").c_str(), U(dir / "./same.bin").c_str()));
  ASSERT_EQ(link((dir / "same.bin").c_str(), (dir / "alias.bin").c_str()), 0);
  EXPECT_FALSE(d.Copy(U(dir / "same.bin").c_str(), U(dir / "alias.bin").c_str()));
  EXPECT_EQ(TempFolder::ReadText(dir / "same.bin"), "content that must survive");
  EXPECT_EQ(xfileopenlist.GetSize(), 0u);
}

TEST_F(XWindowsDirs, DotsNameTheFoldersTheyLeadTo)
{
  d.Make(U(dir / "a/b/").c_str());
  // Dots are resolved against folders that exist: '.' and '..' work from the working folder, but
  // a/c/.. fails because c does not exist, even though by text alone it would read as a.
  EXPECT_TRUE(d.Exist(u"."));
  EXPECT_TRUE(d.Exist(u"./"));
  EXPECT_TRUE(d.Exist(u".."));
  EXPECT_TRUE(d.Exist(U(dir / "a/b/..").c_str()));
  EXPECT_TRUE(d.Exist(U(dir / "a/./b/.").c_str()));
  EXPECT_TRUE(d.Exist(U(dir / "a/../a/b/../").c_str()));
  EXPECT_FALSE(d.Exist(U(dir / "a/c/..").c_str()));
  EXPECT_FALSE(d.Exist(U(dir / "a/c/.").c_str()));
}
