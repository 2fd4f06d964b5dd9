/*
 * Checks XPATH's path splitting and assembly against tables of inputs and expected pieces. Each
 * row builds a path, calls one member, and compares the returned flag and the produced text;
 * member-function pointers let one loop cover many getters or setters. Drive, folder, name and
 * extension are tested as separate outputs and also with the path itself as the output. Create,
 * AddToNameFile and the Slash_ members are checked for the separators they add, convert or drop.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/XPath.h"

namespace {

// Copies the XSTRING's text into a std::u16string so EXPECT_EQ compares contents rather than
// pointers.
std::u16string Text(const XSTRING& s) { return std::u16string(s.Get()); }

}  // namespace

TEST(XPath, SplitFindsEveryPiece)
{
  // Only the last dot starts the extension: "file.tar.gz" gives name "file.tar" and extension
  // ".gz", and a dot inside a folder such as "sub.d" is not an extension. A lone dotted name such
  // as ".profile" is expected as both name and extension, but after a folder it appears only as
  // the extension.
  struct
  {
    const char16_t* path;
    const char16_t* drive;
    const char16_t* folder;
    const char16_t* name;
    const char16_t* extension;
  } table[] = {
    {u"C:\\dir\\sub\\file.tar.gz", u"C:", u"\\dir\\sub\\", u"file.tar", u".gz"},
    {u"dir/sub.d/file", u"", u"dir/sub.d/", u"file", u""},
    {u"a/b\\c.txt", u"", u"a/b\\", u"c", u".txt"},
    {u"dir/", u"", u"dir/", u"", u""},
    {u"file", u"", u"", u"file", u""},
    {u"C:file.txt", u"C:", u"", u"file", u".txt"},
    {u"dir/.profile", u"", u"dir/", u"", u".profile"},
    {u".profile", u"", u"", u".profile", u".profile"},
    {u"/", u"", u"/", u"", u""},
    {u"C:", u"C:", u"", u"", u""},
  };
  for (auto& row : table)
  {
    XPATH path(row.path);
    XSTRING drive, folder, name, extension;
    ASSERT_TRUE(path.Split(&drive, &folder, &name, &extension));
    // The row's address, not its text, is streamed so a failure still shows which row broke.
    EXPECT_EQ(Text(drive), row.drive) << (const void*)row.path;
    EXPECT_EQ(Text(folder), row.folder) << (const void*)row.path;
    EXPECT_EQ(Text(name), row.name) << (const void*)row.path;
    EXPECT_EQ(Text(extension), row.extension) << (const void*)row.path;
    // With no outputs requested, Split still succeeds for any non-empty path; only the empty path
    // below fails.
    EXPECT_TRUE(path.Split(nullptr, nullptr, nullptr, nullptr));
  }
  XPATH empty;
  XSTRING name;
  EXPECT_FALSE(empty.Split(nullptr, nullptr, &name, nullptr));
}

TEST(XPath, Getters)
{
  // A false result leaves the output empty; a bare name has no folder for GetPath, yet
  // GetPathAndNamefile on it is expected to yield "/file".
  struct
  {
    const char16_t* path;
    bool (XPATH::*getter)(XSTRING&) const;
    bool result;
    const char16_t* expected;
  } table[] = {
    {u"C:\\dir\\file.txt", &XPATH::GetPath, true, u"\\dir\\"},
    {u"dir\\sub/file", &XPATH::GetPath, true, u"dir\\sub/"},
    {u"file.txt", &XPATH::GetPath, false, u""},
    {u"file.txt", &XPATH::GetPathAndNamefile, true, u"/file"},
    {u"a\\b\\file.txt", &XPATH::GetPathAndNamefile, true, u"a\\b\\file"},
    {u"C:\\dir\\file.txt", &XPATH::GetDrive, true, u"C:"},
    {u"dir\\file.txt", &XPATH::GetDrive, false, u""},
    {u"C:\\dir\\file.txt", &XPATH::GetDriveAndPath, true, u"C:\\dir\\"},
    {u"C:\\dir\\file.txt", &XPATH::GetNamefile, true, u"file"},
    {u"C:\\dir\\file.txt", &XPATH::GetNamefileExt, true, u"file.txt"},
    {u"C:\\dir\\file.txt", &XPATH::GetExt, true, u".txt"},
    {u"C:\\dir\\file", &XPATH::GetExt, false, u""},
    {u"C:\\dir\\", &XPATH::GetNamefileExt, false, u""},
  };
  for (auto& row : table)
  {
    XPATH path(row.path);
    XSTRING out;
    EXPECT_EQ((path.*row.getter)(out), row.result) << (const void*)row.path;
    EXPECT_EQ(Text(out), row.expected) << (const void*)row.path;
  }
}

TEST(XPath, PathInSequence)
{
  // Only pieces followed by a separator count: in "a/b/c" index 2 is the file and fails, a leading
  // "/" makes index 0 an empty piece, and a trailing separator lets "b" be found.
  struct { const char16_t* path; int index; bool result; const char16_t* expected; } table[] = {
    {u"a/b/c", 0, true, u"a"}, {u"a/b/c", 1, true, u"b"}, {u"a/b/c", 2, false, u""},
    {u"/usr/x", 0, true, u""}, {u"/usr/x", 1, true, u"usr"}, {u"a\\b\\", 1, true, u"b"},
    {u"", 0, false, u""}};
  for (auto& row : table)
  {
    XPATH path(row.path);
    XSTRING out;
    EXPECT_EQ(path.GetPathInSequence(row.index, out), row.result) << row.index;
    EXPECT_EQ(Text(out), row.expected) << row.index;
  }
}

TEST(XPath, SetOnlyReplacesThePath)
{
  struct
  {
    const char16_t* path;
    const XCHAR* (XPATH::*setter)();
    const char16_t* expected;
  } table[] = {
    {u"C:\\dir\\file.txt", &XPATH::SetOnlyDriveAndPath, u"C:\\dir\\"},
    {u"file", &XPATH::SetOnlyExt, u""},
    {u"C:\\dir\\file.txt", &XPATH::SetOnlyDrive, u"C:"},
    {u"C:\\dir\\file.txt", &XPATH::SetOnlyPath, u"\\dir\\"},
    {u"C:\\dir\\file.txt", &XPATH::SetOnlyPathAndNamefile, u"\\dir\\file"},
    {u"C:\\dir\\file.txt", &XPATH::SetOnlyNamefile, u"file"},
    {u"C:\\dir\\file.txt", &XPATH::SetOnlyNamefileExt, u"file.txt"},
  };
  for (auto& row : table)
  {
    XPATH path(row.path);
    // Each SetOnly member narrows the path in place and also returns its text, so the returned
    // text and the stored text must match.
    std::u16string answered((path.*row.setter)());
    EXPECT_EQ(answered, row.expected);
    EXPECT_EQ(Text(path), row.expected);
  }
}

TEST(XPath, Separators)
{
  XPATH a(u"a\\b");
  // Adding the trailing separator also turns every backslash into '/'; a second call reports false
  // because the path already ends in one.
  EXPECT_TRUE(a.Slash_Add());
  EXPECT_EQ(Text(a), u"a/b/");
  EXPECT_FALSE(a.Slash_Add());
  EXPECT_EQ(Text(a), u"a/b/");
  XPATH empty;
  EXPECT_FALSE(empty.Slash_HaveAtLast());
  EXPECT_TRUE(empty.Slash_Add());
  EXPECT_EQ(Text(empty), u"/");

  XPATH d1(u"a//");
  // Slash_Delete drops the run of trailing '/' characters but stops at a backslash, so "a\\/"
  // keeps its "\\".
  EXPECT_TRUE(d1.Slash_Delete());
  EXPECT_EQ(Text(d1), u"a");
  XPATH d2(u"a\\/");
  EXPECT_TRUE(d2.Slash_Delete());
  EXPECT_EQ(Text(d2), u"a\\");
  EXPECT_FALSE(d1.Slash_Delete());

  XPATH n(u"a/b\\c");
  EXPECT_TRUE(n.Slash_Normalize(true));
  EXPECT_EQ(Text(n), u"a\\b\\c");
  EXPECT_TRUE(n.Slash_Normalize(false));
  EXPECT_EQ(Text(n), u"a/b/c");
  XPATH none;
  EXPECT_FALSE(none.Slash_Normalize(false));
}

TEST(XPath, CreateAndAddToNameFile)
{
  XPATH p;
  // Create takes a count and then that many pieces. It puts '/' between pieces unless a piece
  // starts with '.', converts a trailing backslash, and skips empty pieces.
  EXPECT_TRUE(p.Create(3, u"res", u"img", u".png"));
  EXPECT_EQ(Text(p), u"res/img.png");
  EXPECT_TRUE(p.Create(2, u"a\\", u"b"));
  EXPECT_EQ(Text(p), u"a/b");
  EXPECT_TRUE(p.Create(3, u"x", u"", u"y"));
  EXPECT_EQ(Text(p), u"x/y");

  // The path's own text as one of the pieces.
  XPATH folder(u"res\\img");
  // The first piece aliases the path being rebuilt; the expected text keeps the old folder whole.
  EXPECT_TRUE(folder.Create(3, folder.Get(), u"logo", u".png"));
  EXPECT_EQ(Text(folder), u"res/img/logo.png");

  XPATH log(u"logs/app.log");
  EXPECT_TRUE(log.AddToNameFile(true, u"old_"));
  EXPECT_EQ(Text(log), u"logs/old_app.log");
  XPATH app(u"app.log");
  EXPECT_TRUE(app.AddToNameFile(false, u"_1"));
  // A name with no folder gains a leading '/' when a suffix is added, just as GetPathAndNamefile
  // gives "/file".
  EXPECT_EQ(Text(app), u"/app_1.log");
  XPATH empty;
  EXPECT_FALSE(empty.AddToNameFile(true, u"x"));

  XPATH drive(u"C:\\x");
  EXPECT_TRUE(drive.DeleteDrive());
  EXPECT_EQ(Text(drive), u"\\x");
  XPATH bare(u"C:");
  EXPECT_FALSE(bare.DeleteDrive());
  EXPECT_EQ(Text(bare), u"C:");
}

TEST(XPath, IsAValue)
{
  XPATH a(u"dir/file.txt");
  XPATH b(a);
  b += u".bak";
  EXPECT_EQ(Text(a), u"dir/file.txt");
  EXPECT_EQ(Text(b), u"dir/file.txt.bak");
  b = a;
  EXPECT_EQ(Text(b), u"dir/file.txt");
  XSTRING ext;
  XPATH c(XSTRING(u"x.y"));
  EXPECT_TRUE(c.GetExt(ext));
  EXPECT_EQ(Text(ext), u".y");
}

TEST(XPath, ThePathItselfAsAnOut)
{
  struct
  {
    bool (XPATH::*getter)(XSTRING&) const;
    const char16_t* expected;
  } table[] = {
    {&XPATH::GetDrive, u"C:"},
    {&XPATH::GetPath, u"\\dir\\"},
    {&XPATH::GetDriveAndPath, u"C:\\dir\\"},
    {&XPATH::GetPathAndNamefile, u"\\dir\\file"},
    {&XPATH::GetNamefile, u"file"},
    {&XPATH::GetNamefileExt, u"file.txt"},
    {&XPATH::GetExt, u".txt"},
  };
  for (auto& row : table)
  {
    XPATH path(u"C:\\dir\\file.txt");
    // An XPATH binds to the XSTRING& output, so each getter overwrites its own input with the
    // piece it extracts.
    EXPECT_TRUE((path.*row.getter)(path));
    EXPECT_EQ(Text(path), row.expected);
  }

  XPATH sequence(u"a/b/c");
  EXPECT_TRUE(sequence.GetPathInSequence(1, sequence));
  EXPECT_EQ(Text(sequence), u"b");

  XPATH path(u"C:\\dir\\file.txt");
  XSTRING folder, name, extension;
  // The path serves as the drive output while the other pieces still come from the original text.
  EXPECT_TRUE(path.Split(&path, &folder, &name, &extension));
  EXPECT_EQ(Text(path), u"C:");
  EXPECT_EQ(Text(folder), u"\\dir\\");
  EXPECT_EQ(Text(name), u"file");
  EXPECT_EQ(Text(extension), u".txt");
}
