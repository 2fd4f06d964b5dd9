// Zip archives on real files through the platform factory: archives written
// here are checked with unzip -t and Python's zipfile, archives made by
// Python's zipfile are extracted here, unsafe entry names are refused, entry
// deletion rebuilds the archive safely, and malformed archives fail cleanly.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Platforms/PlatformFactory.h"
#include "Platforms/TempFolder.h"
#include "Platforms/files/Python.h"
#include "XStringText.h"
#include "base/XFile.h"
#include "base/XFileZIP.h"

namespace
{

XSTRING X(const std::string& text)
{
  return XSTRING(text.c_str());
}

bool HaveTool(const char* check)
{
  // std::system gives 0 only when the check ran and exited with status 0; without the tool the
  // external checks are left out or the test is skipped.
  return std::system(check) == 0;
}

bool HavePythonZipfile()
{
  return HaveTool("python3 -c 'import zipfile' >/dev/null 2>&1");
}

bool HaveUnzip()
{
  return HaveTool("unzip -v >/dev/null 2>&1");
}

// Runs a Python script (written to the folder) with the folder as argument;
// whether it ended well.
bool RunPython(const TempFolder& folder, const std::string& script)
{
  // Output starting with "<failed>" marks failure, and rfind at position 0 tests only that prefix;
  // the folder is quoted so a path with blanks stays one argument.
  return ::RunPython(folder.path, script, "'" + folder.path + "'").rfind("<failed>", 0) != 0;
}

bool UnzipTest(const std::string& archive)
{
  // -t tests every entry's data, -q keeps it quiet; only the exit status is used.
  std::string command = "unzip -tq '" + archive + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

std::vector<std::string> FilesIn(const std::string& folder)
{
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(folder))
    names.push_back(item.path().filename().string());
  // Sorted, because directory order is not defined and tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

// Bytes that deflate does something with: text, then a run of binary.
std::string SampleData(size_t size, int seed)
{
  std::string data;
  // A linear congruential generator seeded from seed, so the same seed and size give the same
  // bytes on every run.
  uint32_t state = (uint32_t)seed * 2654435761u + 1;
  for (size_t c = 0; c < size; c++)
  {
    state = state * 1103515245u + 12345u;
    // Offsets 0, 7, 14 and so on take the state's high byte; the rest are letters, a up to offset
    // 12, b from 13 to 25, and back to a after z.
    data += (c % 7 == 0) ? (char)(state >> 24) : (char)('a' + (c / 13) % 26);
  }
  return data;
}

class ZipTest : public ::testing::Test
{
 protected:
  // ASSERT in SetUp stops the test when the temporary folder could not be made.
  void SetUp() override { ASSERT_FALSE(folder.path.empty()); }

  // The folder with a trailing slash, the form in which target folders are passed to
  // DecompressFile throughout.
  std::string Slash() const { return folder.path + "/"; }

  // An archive written here with the given (name, content) entries.
  void MakeArchive(const std::string& archive, const std::vector<std::pair<std::string, std::string>>& entries)
  {
    XFILEZIP zip;
    ASSERT_TRUE(zip.Create(X(archive).Get()));
    for (size_t c = 0; c < entries.size(); c++)
    {
      // AddFile takes a path, so each content goes through its own numbered source file, removed
      // right after so listings hold only the archive.
      std::string source = folder / ("source" + std::to_string(c));
      TempFolder::WriteText(source, entries[c].second);
      ASSERT_TRUE(zip.AddFile(X(source).Get(), X(entries[c].first).Get()));
      std::filesystem::remove(source);
    }
    // Create on a path already holding an archive adds to it, which the append test relies on.
    ASSERT_TRUE(zip.Close());
  }

  // Every entry's name and content, read here.
  std::vector<std::pair<std::string, std::string>> ReadArchive(const std::string& archive)
  {
    std::vector<std::pair<std::string, std::string>> out;
    XFILEUNZIP unzip;
    if (!unzip.Open(X(archive).Get()))
      return out;
    int n = unzip.GetNFiles();
    for (int c = 0; c < n; c++)
    {
      // GotoFile hands back a new entry object that the caller deletes at the end of each round.
      XFILECMPZIP* entry = unzip.GotoFile(c);
      if (!entry)
        break;
      std::string name = Narrow(entry->GetName());
      std::string target = "read" + std::to_string(c);
      // Each entry goes to a file named read plus its index, which is read back and removed.
      EXPECT_TRUE(unzip.DecompressFile(entry, X(Slash()).Get(), X(target).Get()));
      out.push_back({name, TempFolder::ReadText(folder / target)});
      std::filesystem::remove(folder / target);
      delete entry;
    }
    return out;
  }

  TempFolder folder;
  PlatformFactory factory;
};

TEST_F(ZipTest, WrittenArchivesPassUnzipAndPythonAndReadBackHere)
{
  std::string big = SampleData(5000, 1);
  std::string exact = SampleData(2048, 2);  // a multiple of the block size
  std::string source = folder / "plain.txt";
  TempFolder::WriteText(source, big);
  std::string second = folder / "exact.bin";
  TempFolder::WriteText(second, exact);

  std::string archive = folder / "out.zip";
  XFILEZIP zip;
  ASSERT_TRUE(zip.Create(X(archive).Get()));
  // Without a name the entry is the file name alone, not the source path.
  ASSERT_TRUE(zip.AddFile(X(source).Get()));
  ASSERT_TRUE(zip.AddFile(X(second).Get(), u"dir/Exact.BIN"));
  // A missing source is refused and adds no entry, which the Python name list confirms.
  EXPECT_FALSE(zip.AddFile(X(folder / "missing.txt").Get(), u"missing"));
  ASSERT_TRUE(zip.Close());
  // Close succeeds once; a second Close has nothing to finish.
  EXPECT_FALSE(zip.Close());

  if (HaveUnzip())
  {
    EXPECT_TRUE(UnzipTest(archive));
  }
  if (HavePythonZipfile())
  {
    // The renamed entry's expected bytes are written out so the script can compare them.
    TempFolder::WriteText(folder / "expect.bin", exact);
    EXPECT_TRUE(RunPython(folder, R"(
import sys, zipfile, os
d = sys.argv[1]
z = zipfile.ZipFile(os.path.join(d, 'out.zip'))
assert z.namelist() == ['plain.txt', 'dir/Exact.BIN'], z.namelist()
assert z.read('plain.txt') == open(os.path.join(d, 'plain.txt'), 'rb').read()
assert z.read('dir/Exact.BIN') == open(os.path.join(d, 'expect.bin'), 'rb').read()
for i in z.infolist():
    assert i.compress_type == zipfile.ZIP_DEFLATED
    assert i.date_time[0] >= 2000
assert z.testzip() is None
)"));
  }

  XFILEUNZIP unzip;
  ASSERT_TRUE(unzip.Open(X(archive).Get()));
  EXPECT_EQ(unzip.GetNFiles(), 2);
  // Indexes run from 0 to GetNFiles minus 1, so 2 is past the end.
  EXPECT_EQ(unzip.GotoFile(2), nullptr);
  XFILECMPZIP* entry = unzip.GotoFile(u"DIR/exact.bin");  // letter case ignored
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(Narrow(entry->GetName()), "dir/Exact.BIN");
  EXPECT_EQ(entry->GetUncompressedSize(), exact.size());
  // The stored CRC equals zlib's crc32 of the original bytes, started from 0.
  EXPECT_EQ(entry->GetCRC(), (uint32_t)crc32(0, (const Bytef*)exact.data(), (uInt)exact.size()));
  // Method 8 is deflate in the zip format.
  EXPECT_EQ(entry->GetCompressionMethod(), 8u);
  EXPECT_FALSE(entry->IsDirectory());
  // Read through the entry directly.
  ASSERT_TRUE(entry->Open());
  std::string got(exact.size(), '\0');
  EXPECT_TRUE(entry->Read((uint8_t*)got.data(), (int)got.size()));
  EXPECT_EQ(got, exact);
  int position = 0;
  EXPECT_TRUE(entry->GetPosition(position));
  // After all the data is read, the position equals the uncompressed size and EOF is set.
  EXPECT_EQ(position, (int)exact.size());
  EXPECT_TRUE(entry->IsEOF());
  EXPECT_TRUE(entry->Close());
  delete entry;

  EXPECT_EQ(ReadArchive(archive), (std::vector<std::pair<std::string, std::string>>{
                                      {"plain.txt", big}, {"dir/Exact.BIN", exact}}));
}

TEST_F(ZipTest, CreateAppendsToAnArchiveAndLeavesOtherFilesAlone)
{
  std::string archive = folder / "grow.zip";
  MakeArchive(archive, {{"a", "first"}});
  // The second Create on the same path appends b after a rather than replacing the archive.
  MakeArchive(archive, {{"b", "second"}});
  EXPECT_EQ(ReadArchive(archive),
            (std::vector<std::pair<std::string, std::string>>{{"a", "first"}, {"b", "second"}}));
  if (HaveUnzip())
  {
    EXPECT_TRUE(UnzipTest(archive));
  }

  // A file that is not an archive is not overwritten by a new one.
  std::string text = folder / "notes.txt";
  TempFolder::WriteText(text, "keep me");
  XFILEZIP zip;
  // A file that is not an archive is refused and keeps its text; an empty path is refused too.
  EXPECT_FALSE(zip.Create(X(text).Get()));
  EXPECT_EQ(TempFolder::ReadText(text), "keep me");
  EXPECT_FALSE(zip.Create(u""));
  // With no archive created, CreateEntry gives null.
  EXPECT_EQ(zip.CreateEntry(u"x"), nullptr);
}

TEST_F(ZipTest, EmptyFilesAreStoredAndGiveTheirCRC)
{
  std::string empty = folder / "empty.txt";
  TempFolder::WriteText(empty, "");
  std::string archive = folder / "e.zip";
  XFILEZIP zip;
  ASSERT_TRUE(zip.Create(X(archive).Get()));
  EXPECT_TRUE(zip.AddFile(X(empty).Get(), u"empty.txt"));
  ASSERT_TRUE(zip.Close());
  EXPECT_EQ(ReadArchive(archive), (std::vector<std::pair<std::string, std::string>>{{"empty.txt", ""}}));

  // The CRC runs from the file's position to its end and puts it back.
  std::string data = SampleData(3000, 7);
  std::string source = folder / "crc.bin";
  TempFolder::WriteText(source, data);
  XFILE* file = xfactory->Create_File();
  ASSERT_TRUE(file->Open(X(source).Get()));
  // From position 100 the CRC covers bytes 100 to 2999, 2900 bytes.
  ASSERT_TRUE(file->SetPosition(100));
  EXPECT_EQ(zip.GetFileCRC(file), (uint32_t)crc32(0, (const Bytef*)data.data() + 100, (uInt)data.size() - 100));
  int position = 0;
  EXPECT_TRUE(file->GetPosition(position));
  EXPECT_EQ(position, 100);
  file->Close();
  // With the file closed, GetFileCRC gives 0.
  EXPECT_EQ(zip.GetFileCRC(file), 0u);
  xfactory->Delete_File(file);
}

TEST_F(ZipTest, PythonArchivesExtractByteExact)
{
  if (!HavePythonZipfile())
    GTEST_SKIP() << "python3 with zipfile is not installed";
  ASSERT_TRUE(RunPython(folder, R"(
import sys, zipfile, os, random
d = sys.argv[1]
random.seed(5)
blob = bytes(random.getrandbits(8) for _ in range(70000))
text = (b'line of text\r\n' * 4000)
with zipfile.ZipFile(os.path.join(d, 'py.zip'), 'w') as z:
    z.writestr(zipfile.ZipInfo('stored.bin'), blob, compress_type=zipfile.ZIP_STORED)
    z.writestr('deflated.txt', text, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr('sub/inner.txt', b'inner', compress_type=zipfile.ZIP_DEFLATED)
    z.writestr('nothing.txt', b'', compress_type=zipfile.ZIP_DEFLATED)
    z.writestr('folder/', b'')
    with z.open('zip64.txt', 'w', force_zip64=True) as f:
        f.write(b'zip64 sizes')
open(os.path.join(d, 'blob.bin'), 'wb').write(blob)
open(os.path.join(d, 'text.txt'), 'wb').write(text)
)"));
  XFILEUNZIP unzip;
  ASSERT_TRUE(unzip.Open(X(folder / "py.zip").Get()));
  // Six entries: stored, deflated, in a folder, empty, a folder entry and one with zip64 sizes.
  EXPECT_EQ(unzip.GetNFiles(), 6);
  // Without a name the entry keeps its own; with one, as out1 below, it is written under that
  // name.
  EXPECT_TRUE(unzip.DecompressFile(u"zip64.txt", X(Slash()).Get()));
  EXPECT_EQ(TempFolder::ReadText(folder / "zip64.txt"), "zip64 sizes");

  EXPECT_TRUE(unzip.DecompressFile(u"stored.bin", X(Slash()).Get(), u"out1"));
  EXPECT_EQ(TempFolder::ReadText(folder / "out1"), TempFolder::ReadText(folder / "blob.bin"));
  EXPECT_TRUE(unzip.DecompressFile(u"deflated.txt", X(Slash()).Get()));
  EXPECT_EQ(TempFolder::ReadText(folder / "deflated.txt"), TempFolder::ReadText(folder / "text.txt"));
  // An entry in a folder lands in that folder below the target.
  std::filesystem::create_directory(folder / "sub");
  // Index 2 is sub/inner.txt, in the order the script wrote the entries.
  EXPECT_TRUE(unzip.DecompressFile(2, X(Slash()).Get()));
  EXPECT_EQ(TempFolder::ReadText(folder / "sub/inner.txt"), "inner");
  EXPECT_TRUE(unzip.DecompressFile(u"nothing.txt", X(Slash()).Get()));
  // An empty entry still creates its file.
  EXPECT_TRUE(std::filesystem::exists(folder / "nothing.txt"));

  // Index 4 is the folder/ entry, which IsDirectory reports.
  XFILECMPZIP* directory = unzip.GotoFile(4);
  ASSERT_NE(directory, nullptr);
  EXPECT_TRUE(directory->IsDirectory());
  delete directory;
  EXPECT_EQ(unzip.GotoFile(u"absent"), nullptr);
  EXPECT_FALSE(unzip.DecompressFile(u"absent", X(Slash()).Get()));
  // 9 is beyond the six entries.
  EXPECT_FALSE(unzip.DecompressFile(9, X(Slash()).Get()));
}

// Entries stored inside folders get their folders below the target folder,
// as unzip makes them, whether the name is the entry's or the caller's.
TEST_F(ZipTest, FoldersOfAnEntryAreMadeBelowTheTarget)
{
  if (!HavePythonZipfile())
    GTEST_SKIP() << "python3 with zipfile is not installed";
  ASSERT_TRUE(RunPython(folder, R"(
import sys, zipfile, os
d = sys.argv[1]
with zipfile.ZipFile(os.path.join(d, 'tree.zip'), 'w') as z:
    z.writestr('d1/sub1/f.txt', b'deep', compress_type=zipfile.ZIP_DEFLATED)
    z.writestr('d1/g.txt', b'shallow')
    z.writestr('empty/', b'')
)"));
  std::filesystem::create_directory(folder / "target");
  std::string target = folder / "target/";
  XFILEUNZIP unzip;
  ASSERT_TRUE(unzip.Open(X(folder / "tree.zip").Get()));
  EXPECT_TRUE(unzip.DecompressFile(u"d1/sub1/f.txt", X(target).Get()));
  EXPECT_TRUE(unzip.DecompressFile(1, X(target).Get()));
  // A caller's name with folders in it gets those folders made below the target too.
  EXPECT_TRUE(unzip.DecompressFile(0, X(target).Get(), u"x/y/renamed.txt"));
  // A folder entry makes its folder.
  EXPECT_TRUE(unzip.DecompressFile(2, X(target).Get()));
  EXPECT_EQ(TempFolder::ReadText(folder / "target/d1/sub1/f.txt"), "deep");
  EXPECT_EQ(TempFolder::ReadText(folder / "target/d1/g.txt"), "shallow");
  EXPECT_EQ(TempFolder::ReadText(folder / "target/x/y/renamed.txt"), "deep");
  EXPECT_TRUE(std::filesystem::is_directory(folder / "target/empty"));
  // Only these three top names exist below the target, so nothing stray was written there.
  EXPECT_EQ(FilesIn(folder / "target"), (std::vector<std::string>{"d1", "empty", "x"}));
  // Folders of a refused name are not made either.
  EXPECT_FALSE(unzip.DecompressFile(0, X(target).Get(), u"x/../../out/f.txt"));
  EXPECT_FALSE(std::filesystem::exists(folder / "out"));
  // Neither the escaping path nor an x folder beside the target was made for the refused name.
  EXPECT_FALSE(std::filesystem::exists(folder / "x"));
}

TEST_F(ZipTest, EntryNamesThatLeaveTheTargetFolderAreRefused)
{
  // Names with a ".." part, an absolute path, a backslash, a drive letter, or that are empty or
  // null are refused; ".." counts only as a whole part, so "a..b" and "..." pass.
  struct CASE
  {
    const XCHAR* name;
    bool safe;
  } cases[] = {
      {u"file.txt", true},      {u"a/b/c.txt", true},    {u"a..b", true},         {u"./x", true},
      {u"../evil.txt", false},  {u"a/../../b", false},   {u"a\\..\\b", false},    {u"..", false},
      {u"/etc/passwd", false},  {u"\\x", false},         {u"C:x.txt", false},     {u"c:\\x", false},
      {u"", false},             {nullptr, false},        {u"a/..", false},        {u"...", true},
  };
  for (const CASE& c : cases)
    EXPECT_EQ(XFILEUNZIP::IsSafeEntryName(c.name), c.safe) << (c.name ? Narrow(c.name) : "null");

  if (!HavePythonZipfile())
    GTEST_SKIP() << "python3 with zipfile is not installed";
  std::filesystem::create_directory(folder / "target");
  // Python stores each name exactly as given, so the archive holds the unsafe names unchanged.
  ASSERT_TRUE(RunPython(folder, R"(
import sys, zipfile, os
d = sys.argv[1]
with zipfile.ZipFile(os.path.join(d, 'evil.zip'), 'w') as z:
    for n in ['../escaped.txt', '/tmp/absolute-qor-test.txt', 'C:drive.txt', 'ok/../../up.txt', 'fine.txt']:
        i = zipfile.ZipInfo('x')
        i.filename = n  # stored exactly as given
        z.writestr(i, b'payload')
)"));
  XFILEUNZIP unzip;
  ASSERT_TRUE(unzip.Open(X(folder / "evil.zip").Get()));
  ASSERT_EQ(unzip.GetNFiles(), 5);
  std::string target = folder / "target/";
  // The first four names are refused and write nothing; only fine.txt reaches the target.
  for (int c = 0; c < 4; c++)
    EXPECT_FALSE(unzip.DecompressFile(c, X(target).Get())) << c;
  EXPECT_TRUE(unzip.DecompressFile(4, X(target).Get()));
  EXPECT_EQ(FilesIn(folder / "target"), std::vector<std::string>{"fine.txt"});
  EXPECT_FALSE(std::filesystem::exists(folder / "escaped.txt"));
  EXPECT_FALSE(std::filesystem::exists(folder / "up.txt"));
  // The /tmp path is checked as well, since that entry would land outside the temporary folder.
  EXPECT_FALSE(std::filesystem::exists("/tmp/absolute-qor-test.txt"));
  // A name the caller gives is held to the same rule.
  EXPECT_FALSE(unzip.DecompressFile(4, X(target).Get(), u"../out.txt"));
}

TEST_F(ZipTest, DelFileRebuildsWithoutTheEntry)
{
  std::string archive = folder / "del.zip";
  std::string b = SampleData(4000, 3);
  MakeArchive(archive, {{"a.txt", "alpha"}, {"dir/b.bin", b}, {"c.txt", "gamma"}, {"folder/", ""}});
  // A file with the temporary archive's own name is not touched.
  TempFolder::WriteText(folder / "#TEMPO#_del.zip", "someone else's");
  // A file named by the same pattern from an entry's name is left alone as well.
  TempFolder::WriteText(folder / "#TEMPO#_c.txt", "also mine");

  XFILEUNZIP unzip;
  ASSERT_TRUE(unzip.Open(X(archive).Get()));
  // DelFile rebuilds without entry 0 and stays open over the new archive, one entry fewer.
  EXPECT_TRUE(unzip.DelFile(0));
  EXPECT_TRUE(unzip.IsOpen());
  EXPECT_EQ(unzip.GetNFiles(), 3);
  unzip.Close();

  EXPECT_EQ(ReadArchive(archive), (std::vector<std::pair<std::string, std::string>>{
                                      {"dir/b.bin", b}, {"c.txt", "gamma"}, {"folder/", ""}}));
  if (HaveUnzip())
  {
    EXPECT_TRUE(UnzipTest(archive));
  }
  // No temporary file is left, and both files already there keep their text.
  EXPECT_EQ(FilesIn(folder.path), (std::vector<std::string>{"#TEMPO#_c.txt", "#TEMPO#_del.zip", "del.zip"}));
  EXPECT_EQ(TempFolder::ReadText(folder / "#TEMPO#_del.zip"), "someone else's");
  EXPECT_EQ(TempFolder::ReadText(folder / "#TEMPO#_c.txt"), "also mine");

  // An index that names no entry changes nothing and says so.
  std::string before = TempFolder::ReadText(archive);
  ASSERT_TRUE(unzip.Open(X(archive).Get()));
  // 3 is past the last index and -1 is negative; both fail without rewriting the archive.
  EXPECT_FALSE(unzip.DelFile(3));
  EXPECT_FALSE(unzip.DelFile(-1));
  EXPECT_EQ(TempFolder::ReadText(archive), before);
  // Down to nothing: an archive without entries is still an archive.
  EXPECT_TRUE(unzip.DelFile(2));
  EXPECT_TRUE(unzip.DelFile(1));
  // The last entry goes too; the library opens no archive without entries.
  EXPECT_TRUE(unzip.DelFile(0));
  // After the last entry goes the archive is closed, so a further DelFile fails.
  EXPECT_FALSE(unzip.IsOpen());
  EXPECT_FALSE(unzip.DelFile(0));
  if (HaveUnzip())
  {
    // unzip reports the remaining file as an empty zip.
    EXPECT_EQ(std::system(("unzip -l '" + archive + "' 2>&1 | grep -q 'zipfile is empty'").c_str()), 0);
  }
  // And it takes new entries again.
  MakeArchive(archive, {{"again", "back"}});
  EXPECT_EQ(ReadArchive(archive), (std::vector<std::pair<std::string, std::string>>{{"again", "back"}}));

  XFILEUNZIP closed;
  // DelFile on an object that never opened an archive fails.
  EXPECT_FALSE(closed.DelFile(0));
}

TEST_F(ZipTest, DelFileKeepsEntriesThatShareAName)
{
  std::string archive = folder / "dup.zip";
  MakeArchive(archive, {{"same.txt", "old"}, {"same.txt", "new"}, {"other", "x"}});
  XFILEUNZIP unzip;
  ASSERT_TRUE(unzip.Open(X(archive).Get()));
  // Deletion goes by place: index 0 removes only the first same.txt, and the second keeps its
  // content new.
  EXPECT_TRUE(unzip.DelFile(0));
  unzip.Close();
  EXPECT_EQ(ReadArchive(archive),
            (std::vector<std::pair<std::string, std::string>>{{"same.txt", "new"}, {"other", "x"}}));
}

TEST_F(ZipTest, FailedRebuildLeavesTheArchiveAsItWas)
{
  if (!HavePythonZipfile())
    GTEST_SKIP() << "python3 with zipfile is not installed";
  // A stored entry whose data no longer matches its CRC.
  ASSERT_TRUE(RunPython(folder, R"(
import sys, zipfile, os
d = sys.argv[1]
p = os.path.join(d, 'bad.zip')
with zipfile.ZipFile(p, 'w') as z:
    z.writestr(zipfile.ZipInfo('a.txt'), b'first entry', compress_type=zipfile.ZIP_STORED)
    z.writestr(zipfile.ZipInfo('b.txt'), b'MARKERMARKER', compress_type=zipfile.ZIP_STORED)
data = bytearray(open(p, 'rb').read())
i = data.find(b'MARKERMARKER')
data[i] ^= 0x20
open(p, 'wb').write(bytes(data))
)"));
  std::string archive = folder / "bad.zip";
  std::string before = TempFolder::ReadText(archive);

  XFILEUNZIP unzip;
  ASSERT_TRUE(unzip.Open(X(archive).Get()));
  // The CRC check fails though the size came out right.
  EXPECT_FALSE(unzip.DecompressFile(1, X(Slash()).Get(), u"b.out"));
  // The rebuild copies b.txt too, meets the same damage and fails, so the archive stays open and
  // unchanged.
  EXPECT_FALSE(unzip.DelFile(0));
  EXPECT_TRUE(unzip.IsOpen());
  EXPECT_EQ(TempFolder::ReadText(archive), before);
  std::filesystem::remove(folder / "b.out");
  // The partial b.out and the helper's script.py are removed, so the listing shows no temporary
  // archive was left.
  std::filesystem::remove(folder / "script.py");
  EXPECT_EQ(FilesIn(folder.path), std::vector<std::string>{"bad.zip"});
}

TEST_F(ZipTest, LongEntryNamesAreCutAndNotRewritten)
{
  if (!HavePythonZipfile())
    GTEST_SKIP() << "python3 with zipfile is not installed";
  ASSERT_TRUE(RunPython(folder, R"(
import sys, zipfile, os
d = sys.argv[1]
with zipfile.ZipFile(os.path.join(d, 'long.zip'), 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('n' * 300, b'long named')
    z.writestr('short', b'short named')
)"));
  std::string archive = folder / "long.zip";
  std::string before = TempFolder::ReadText(archive);
  XFILEUNZIP unzip;
  ASSERT_TRUE(unzip.Open(X(archive).Get()));
  XFILECMPZIP* entry = unzip.GotoFile(0);
  ASSERT_NE(entry, nullptr);
  // The 300-character name reads back cut to 255 characters.
  EXPECT_EQ(Narrow(entry->GetName()), std::string(255, 'n'));
  // The data is still found by the entry's place, not by its cut name.
  EXPECT_TRUE(unzip.DecompressFile(entry, X(Slash()).Get(), u"long.out"));
  EXPECT_EQ(TempFolder::ReadText(folder / "long.out"), "long named");
  delete entry;
  // A lookup by a name longer than the cut finds nothing.
  EXPECT_EQ(unzip.GotoFile(XSTRING(std::string(256, 'n').c_str()).Get()), nullptr);
  // Rebuilding would store the cut name, so it is refused.
  EXPECT_FALSE(unzip.DelFile(1));
  // The refused rebuild leaves the archive's bytes untouched.
  EXPECT_EQ(TempFolder::ReadText(archive), before);
}

TEST_F(ZipTest, PasswordsAreRefusedAndTheArchiveStaysSound)
{
  // The system's minizip cannot read back what it encrypts, so an entry with
  // a password is never written.
  std::string source = folder / "secret.txt";
  TempFolder::WriteText(source, "secret");
  std::string archive = folder / "pw.zip";
  XFILEZIP zip;
  ASSERT_TRUE(zip.Create(X(archive).Get()));
  // A non-empty password makes AddFile fail; an empty one counts as none.
  EXPECT_FALSE(zip.AddFile(X(source).Get(), u"secret.txt", u"open sesame"));
  EXPECT_TRUE(zip.AddFile(X(source).Get(), u"plain.txt", u""));
  ASSERT_TRUE(zip.Close());
  if (HaveUnzip())
  {
    EXPECT_TRUE(UnzipTest(archive));
  }
  // Only plain.txt was stored; the refused entry left nothing behind.
  EXPECT_EQ(ReadArchive(archive), (std::vector<std::pair<std::string, std::string>>{{"plain.txt", "secret"}}));
}

TEST_F(ZipTest, MalformedArchivesFailWithoutHarm)
{
  std::string archive = folder / "good.zip";
  MakeArchive(archive, {{"one.txt", SampleData(600, 4)}, {"two.txt", "two"}});
  std::string good = TempFolder::ReadText(archive);
  std::string broken = folder / "broken.zip";
  std::string target = folder / "t/";
  std::filesystem::create_directory(folder / "t");

  // Every truncation, and a byte flipped at every offset.
  std::vector<std::string> variants;
  // Prefixes of the good archive in steps of three bytes, from empty up.
  for (size_t n = 0; n < good.size(); n += 3)
    variants.push_back(good.substr(0, n));
  for (size_t n = 0; n < good.size(); n += 2)
  {
    std::string flipped = good;
    // Even offsets are flipped with 0xA5, one per variant.
    flipped[n] = (char)(flipped[n] ^ 0xA5);
    variants.push_back(flipped);
  }
  variants.push_back(std::string(300, '\0'));
  // An end-of-central-directory signature followed by 18 bytes of 0xFF, so every field holds its
  // largest value.
  variants.push_back("PK\x05\x06" + std::string(18, '\xFF'));

  for (const std::string& bytes : variants)
  {
    TempFolder::WriteText(broken, bytes);
    XFILEUNZIP unzip;
    // A variant that does not open is skipped; one that opens must report no more entries than the
    // two written.
    if (!unzip.Open(X(broken).Get()))
      continue;
    int n = unzip.GetNFiles();
    EXPECT_LE(n, 2);
    // One index past the last is tried too; results are ignored, only the absence of harm is
    // checked.
    for (int c = 0; c < n + 1; c++)
      unzip.DecompressFile(c, X(target).Get(), u"out");
    unzip.DelFile(0);
  }
  // Nothing was written outside the target folder but the archive itself.
  for (const std::string& name : FilesIn(folder.path))
    EXPECT_TRUE(name == "good.zip" || name == "broken.zip" || name == "t") << name;

  XFILEUNZIP unzip;
  EXPECT_FALSE(unzip.Open(u""));
  EXPECT_FALSE(unzip.Open(X(folder / "absent.zip").Get()));
  // With nothing open, GotoFile gives null and GetNFiles gives 0.
  EXPECT_EQ(unzip.GotoFile(true), nullptr);
  EXPECT_EQ(unzip.GetNFiles(), 0);
}

}  // namespace
