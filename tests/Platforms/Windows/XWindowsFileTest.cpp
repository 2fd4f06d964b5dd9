/*
 * Exercises XWINDOWSFILE and the XFILE objects made by XWINDOWSFACTORY on real files in a
 * temporary folder: opening and creating, reading and writing, positions and sizes, erasing,
 * renaming, C stream handles, and block insert and erase. Opening or creating puts an object on
 * the global xfileopenlist and closing takes it off, so some tests check the list afterwards.
 * Later tests cover the report of files left open, opens and closes from several threads, a
 * read-only open blocking a new Create of the same file, and opens of a named pipe.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Platforms/TempFolder.h"
#include "Platforms/UTF8Text.h"
#include "Windows/XWindowsFactory.h"
#include "Windows/XWindowsFile.h"
#include "base/XBuffer.h"
#include "TraceRecorder.h"
#include "host/HostText.h"
#include "host/HostTime.h"

// Builds n lowercase letters stepping by 7 through the alphabet from seed, so n = 3 with seed 0
// gives "aho" and with seed 3 gives "dkr"; equal arguments always give equal text, which lets
// tests rebuild expected content.
static std::string Pattern(int n, int seed = 0)
{
  std::string s;
  for (int i = 0; i < n; i++)
    s += (char)('a' + (i * 7 + seed) % 26);
  return s;
}

class XWindowsFiles : public ::testing::Test
{
 protected:
  void SetUp() override { xfactory = &factory; }
  void TearDown() override { xfactory = nullptr; }
  std::u16string Path(const char* name) { return U(dir / name); }

  XWINDOWSFACTORY factory;
  TempFolder dir;
};

TEST_F(XWindowsFiles, CreateWriteReadAndTheOpenList)
{
  XFILE* f = factory.Create_File();
  ASSERT_NE(f, nullptr);
  // Close on a file that was never opened fails, and so does Open of a missing path; Create then
  // makes the file, lists the object and records its full path.
  EXPECT_FALSE(f->Close());
  EXPECT_FALSE(f->Open(Path("missing").c_str()));
  ASSERT_TRUE(f->Create(Path("a.bin").c_str()));
  EXPECT_TRUE(xfileopenlist.IsListed(f));
  EXPECT_EQ(f->GetPathName(), Path("a.bin"));
  EXPECT_TRUE(f->Write((const uint8_t*)"0123456789", 10));
  EXPECT_EQ(f->GetSize(), 10);

  // Reopening closes the first file and unlists it before the second opens.
  TempFolder::WriteText(dir / "b.bin", Pattern(60));
  ASSERT_TRUE(f->Open(Path("b.bin").c_str(), true));
  EXPECT_EQ(xfileopenlist.GetSize(), 1u);
  EXPECT_EQ(TempFolder::ReadText(dir / "a.bin"), "0123456789");
  EXPECT_EQ(f->GetSize(), 60);

  uint8_t buffer[100];
  int n = 100;
  // Asking for 100 bytes from a 60-byte file returns false, yet n is rewritten to the 60 bytes
  // read and those bytes are delivered.
  EXPECT_FALSE(f->Read(buffer, &n));
  EXPECT_EQ(n, 60);
  EXPECT_EQ(std::string((char*)buffer, 60), Pattern(60));
  EXPECT_FALSE(f->Write((const uint8_t*)"x", 1));  // read-only

  ASSERT_TRUE(f->SetPosition(10));
  // From position 10 five bytes read fine, but 100 more from position 15 exceed the 45 left, so
  // that read fails.
  EXPECT_TRUE(f->Read(buffer, 5));
  EXPECT_EQ(std::string((char*)buffer, 5), Pattern(60).substr(10, 5));
  EXPECT_FALSE(f->Read(buffer, 100));

  EXPECT_TRUE(f->Close());
  EXPECT_FALSE(xfileopenlist.IsListed(f));
  // After Close the object is off the list and reads fail; Delete_File frees a made object and
  // returns false for null.
  EXPECT_FALSE(f->Read(buffer, 1));
  EXPECT_TRUE(factory.Delete_File(f));
  EXPECT_FALSE(factory.Delete_File(nullptr));
}

TEST_F(XWindowsFiles, PositionsAndSize)
{
  XWINDOWSFILE f;
  TempFolder::WriteText(dir / "p.bin", Pattern(100));
  ASSERT_TRUE(f.Open(Path("p.bin").c_str(), false));
  // position starts at -5 so a GetPosition that failed to write it would show; SetPosition(-1)
  // moves to the end, here 100.
  int position = -5;
  ASSERT_TRUE(f.SetPosition(-1));
  ASSERT_TRUE(f.GetPosition(position));
  EXPECT_EQ(position, 100);
  ASSERT_TRUE(f.SetPosition(40));
  // Positions past the end or below -1 are refused and leave the position where it was, at 40.
  EXPECT_FALSE(f.SetPosition(101));
  EXPECT_FALSE(f.SetPosition(-2));
  ASSERT_TRUE(f.GetPosition(position));
  EXPECT_EQ(position, 40);

  EXPECT_FALSE(f.SetSize(150));  // never extends
  EXPECT_EQ(f.GetSize(), 100);
  EXPECT_TRUE(f.SetSize(30));
  EXPECT_EQ(f.GetSize(), 30);
  f.Close();
  EXPECT_EQ(TempFolder::ReadText(dir / "p.bin"), Pattern(30));

  // Create on an existing path truncates it to zero bytes, and the XBUFFER overload of Write then
  // writes the buffer's two bytes.
  ASSERT_TRUE(f.Create(Path("p.bin").c_str()));  // empties
  EXPECT_EQ(f.GetSize(), 0);
  XBUFFER buffer;
  buffer.Add((uint8_t)1);
  buffer.Add((uint8_t)2);
  EXPECT_TRUE(f.Write(buffer));
  EXPECT_EQ(f.GetSize(), 2);
  EXPECT_TRUE(f.Flush());
}

TEST_F(XWindowsFiles, ExistWorksOnReadOnlyFilesAndKeepsTheOpenFile)
{
  std::string ro = dir / "ro.txt";
  TempFolder::WriteText(ro, "resource");
  // The file is made read-only on disk, so Exist must not need write access.
  chmod(ro.c_str(), 0444);
  XWINDOWSFILE f;
  ASSERT_TRUE(f.Create(Path("own.bin").c_str()));
  EXPECT_TRUE(f.Exist(U(ro).c_str()));
  EXPECT_FALSE(f.Exist(Path("none").c_str()));
  // Exist is false for a folder and leaves the object's own file, own.bin, open and writable.
  EXPECT_FALSE(f.Exist(U(dir.path).c_str()));  // a folder is not a file
  EXPECT_TRUE(f.IsOpen());
  EXPECT_TRUE(f.Write((const uint8_t*)"ok", 2));
}

TEST_F(XWindowsFiles, EraseRenameAndStreams)
{
  XWINDOWSFILE f;
  TempFolder::WriteText(dir / "e.bin", Pattern(2500));
  // OverwriteContent replaces all 2500 bytes with zeros, keeps the length and leaves the object
  // closed; once the file is erased, a second Erase fails.
  EXPECT_TRUE(f.OverwriteContent(Path("e.bin").c_str()));
  EXPECT_TRUE(TempFolder::ReadText(dir / "e.bin") == std::string(2500, '\0'));
  EXPECT_FALSE(f.IsOpen());
  EXPECT_TRUE(f.Erase(Path("e.bin").c_str(), true));
  EXPECT_FALSE(f.Exist(Path("e.bin").c_str()));
  EXPECT_FALSE(f.Erase(Path("e.bin").c_str()));

  TempFolder::WriteText(dir / "x", "X");
  TempFolder::WriteText(dir / "y", "Y");
  // Rename refuses an existing target and keeps its content, but moves to a new name.
  EXPECT_FALSE(f.Rename(Path("x").c_str(), Path("y").c_str()));
  EXPECT_EQ(TempFolder::ReadText(dir / "y"), "Y");
  EXPECT_TRUE(f.Rename(Path("x").c_str(), Path("z").c_str()));
  EXPECT_EQ(TempFolder::ReadText(dir / "z"), "X");

  // Without an open file no stream is made; with one, the stream reads from the start, and
  // DeleteStructHandle succeeds once per stream, fails on a repeat or null, and leaves the file
  // open.
  EXPECT_EQ(f.CreateStructHandle(), nullptr);
  TempFolder::WriteText(dir / "s", "stream text");
  ASSERT_TRUE(f.Open(Path("s").c_str()));
  FILE* stream = f.CreateStructHandle();
  ASSERT_NE(stream, nullptr);
  char text[12] = {};
  EXPECT_EQ(fread(text, 1, 11, stream), 11u);
  EXPECT_STREQ(text, "stream text");
  EXPECT_TRUE(f.DeleteStructHandle(stream));
  EXPECT_FALSE(f.DeleteStructHandle(stream));
  EXPECT_FALSE(f.DeleteStructHandle(nullptr));
  EXPECT_TRUE(f.IsOpen());

  // Streams belong to the file: buffered writes land when the file closes.
  ASSERT_TRUE(f.Create(Path("w").c_str()));
  FILE* out = f.CreateStructHandle();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(fwrite("written through a stream", 1, 24, out), 24u);
  EXPECT_NE(f.CreateStructHandle(), nullptr);  // each call a new stream
  // Close must flush what the first stream buffered, so all 24 bytes are on disk when read back.
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(TempFolder::ReadText(dir / "w"), "written through a stream");
}

TEST_F(XWindowsFiles, EraseAndInsertBlocks)
{
  const std::string original = Pattern(20000);
  // Each case either erases or inserts bytes at position in a fresh copy of a 20000-byte file, and
  // the expected text is made with the matching std::string operation; cases hit the middle, the
  // start, the very end (19900 + 100 = 20000), a zero-length erase and an 8192-byte insert.
  struct CASE
  {
    int position;
    int erase;
    int insert;
  };
  const CASE cases[] = {
      {5000, 100, 0},   {0, 9000, 0},    {19900, 100, 0},  {20000, 0, 0},  // erase, incl. R = 0
      {5000, 0, 300},   {0, 0, 10000},   {20000, 0, 50},   {12000, 0, 8192},
  };
  for (const CASE& c : cases)
  {
    TempFolder::WriteText(dir / "blk", original);
    XWINDOWSFILE f;
    ASSERT_TRUE(f.Open(Path("blk").c_str(), false));
    ASSERT_TRUE(f.SetPosition(c.position));
    std::string expected = original;
    if (c.insert)
    {
      std::string block = Pattern(c.insert, 3);
      // Upper-casing the inserted block keeps it distinct from the lowercase text around it, so a
      // shifted or lost block shows.
      std::transform(block.begin(), block.end(), block.begin(), ::toupper);
      EXPECT_TRUE(f.InsertBlock((const uint8_t*)block.data(), c.insert));
      expected.insert(c.position, block);
    }
    else
    {
      EXPECT_TRUE(f.EraseBlock(c.erase));
      expected.erase(c.position, c.erase);
    }
    EXPECT_EQ(f.GetSize(), (int)expected.size());
    f.Close();
    EXPECT_TRUE(TempFolder::ReadText(dir / "blk") == expected) << c.position << " " << c.erase << " " << c.insert;
  }

  // InsertBlock also works on a newly created empty file, and EraseBlock fails once the file is
  // closed.
  XWINDOWSFILE empty;
  ASSERT_TRUE(empty.Create(Path("empty").c_str()));
  EXPECT_TRUE(empty.InsertBlock((const uint8_t*)"block", 5));
  EXPECT_EQ(empty.GetSize(), 5);
  empty.Close();
  EXPECT_EQ(TempFolder::ReadText(dir / "empty"), "block");
  EXPECT_FALSE(empty.EraseBlock(1));  // not open
}

TEST_F(XWindowsFiles, ReportOfFilesLeftOpen)
{
  TRACERECORDER trace;
  XFILE* a = factory.Create_File();
  XFILE* b = factory.Create_File();
  ASSERT_TRUE(a->Create(Path("left1").c_str()));
  ASSERT_TRUE(b->Create(Path("left2").c_str()));
  xfileopenlist.ReportOpenFiles();  // closes and frees both
  EXPECT_EQ(xfileopenlist.GetSize(), 0u);
  // The report has six lines: a header, the count, a column title, one line per path with left1
  // before left2 as they were created, and a rule of 64 dashes.
  ASSERT_EQ(trace.lines.size(), 6u);
  EXPECT_NE(trace.lines[0].find(u"--- NOT ALL FILES ARE CLOSED ---"), std::u16string::npos);
  EXPECT_TRUE(trace.EndsWith(1, u"Number files not closed: 2"));
  EXPECT_TRUE(trace.EndsWith(2, u"Path + File Name"));
  EXPECT_TRUE(trace.EndsWith(3, Path("left1")));
  EXPECT_TRUE(trace.EndsWith(4, Path("left2")));
  EXPECT_TRUE(trace.EndsWith(5, std::u16string(64, u'-')));

  // With nothing open, the report is a single line saying so.
  trace.lines.clear();
  xfileopenlist.ReportOpenFiles();
  ASSERT_EQ(trace.lines.size(), 1u);
  EXPECT_NE(trace.lines[0].find(u"--- ALL FILES HAVE BEEN CLOSED ---"), std::u16string::npos);
}

TEST_F(XWindowsFiles, OpenListTakesOpensAndClosesFromManyThreads)
{
  // Four threads each open and close their own file 100 times with one object, 800 list changes in
  // all, and the list must end empty.
  for (int i = 0; i < 4; i++)
    TempFolder::WriteText(dir / ("t" + std::to_string(i)), "data");
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; i++)
  {
    std::u16string path = Path(("t" + std::to_string(i)).c_str());
    workers.emplace_back([path] {
      XWINDOWSFILE f;
      for (int n = 0; n < 100; n++)
      {
        f.Open(path.c_str(), true);
        f.Close();
      }
    });
  }
  for (std::thread& w : workers)
    w.join();
  EXPECT_EQ(xfileopenlist.GetSize(), 0u);
}

TEST_F(XWindowsFiles, AFileOpenReadOnlyCannotBeCreatedAnew)
{
  TempFolder::WriteText(dir / "held", "held content");
  // A hard link gives a second path to the same file, to show that a read-only open blocks Create
  // through any path to it.
  ASSERT_EQ(link((dir / "held").c_str(), (dir / "alias").c_str()), 0);
  XWINDOWSFILE reader, writer;
  ASSERT_TRUE(reader.Open(Path("held").c_str(), true));
  // A refused Create leaves writer closed and unlisted and the held content intact.
  EXPECT_FALSE(writer.Create(Path("held").c_str()));
  EXPECT_FALSE(writer.Create(Path("alias").c_str()));
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_FALSE(xfileopenlist.IsListed(&writer));
  EXPECT_EQ(TempFolder::ReadText(dir / "held"), "held content");

  // Writers share the file with one another, and the reader's own object
  // may make it anew.
  ASSERT_TRUE(writer.Open(Path("held").c_str(), false));
  writer.Close();
  // After the writer closes, the reader's own object may truncate the file with Create, and once
  // the reader closes, the writer may too.
  ASSERT_TRUE(reader.Create(Path("held").c_str()));
  EXPECT_EQ(reader.GetSize(), 0);
  reader.Close();
  EXPECT_TRUE(writer.Create(Path("held").c_str()));
}

TEST_F(XWindowsFiles, APipeNeverBlocksAnOpen)
{
  std::string pipe = dir / "pipe";
  // A named pipe is used because opening one for reading with no writer can block under POSIX.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::u16string path = Path("pipe");
  std::atomic<bool> done{false};
  std::thread probe([&] {
    XWINDOWSFILE f;
    f.Exist(path.c_str());
    f.Open(path.c_str(), true);
    f.Close();
    done = true;
  });
  // Waits up to about 2000 ms in 1 ms steps and records whether the probe finished before anything
  // opened the write end.
  for (int i = 0; i < 2000 && !done; i++)
    host::SleepMilliSeconds(1);
  bool finished = done.load();
  // A blocked open is let go by a writer so the test itself never hangs.
  while (!done)
  {
    // O_NONBLOCK makes the write-end open fail at once while no reader waits, so the loop retries
    // until the probe's open is released.
    int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
      close(writer);
    host::SleepMilliSeconds(1);
  }
  probe.join();
  // The result is checked only after join, so a blocked open fails the test instead of leaving a
  // thread running.
  EXPECT_TRUE(finished);
}
