/*
 * Exercises the block operations of the file class over in-memory files: erasing and inserting
 * bytes in place, overwriting content with zeros, copying through a directory object and creating
 * a primary file through the global factory. MEMFILE stores each file's bytes in the shared disk
 * map under its path. It counts down failreads and failwrites to make a chosen call fail, so each
 * check looks at what an operation leaves behind after its first failure.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "XDir.h"
#include "XFactory.h"
#include "XFile.h"

// In-memory files over a shared name table, with read and write failures on
// demand: after failreads / failwrites successful calls every further call
// of that kind fails.
static std::map<std::u16string, std::string> disk;

class MEMFILE : public XFILE
{
 public:
  bool Exist(const XCHAR* p) override { return disk.count(p) > 0; }
  bool Open(const XCHAR* p, bool readonly) override
  {
    if (!disk.count(p))
      return false;
    path.Set(p);
    isopen = true;
    isreadonly = readonly;
    pos = 0;
    return ActualizeSize();
  }
  bool Create(const XCHAR* p) override
  {
    disk[p].clear();
    return Open(p, false);
  }
  // Only shrinking is allowed: any size above the current one is refused.
  bool SetSize(int size) override
  {
    if (!isopen || size > cachesize)
      return false;
    Data().resize(size);
    return ActualizeSize();
  }
  bool GetPosition(int& position) override
  {
    position = pos;
    return isopen;
  }
  bool SetPosition(int position) override
  {
    // -1 means the end of the file.
    if (position == -1)
      position = cachesize;
    if (!isopen || position < 0 || position > cachesize)
      return false;
    pos = position;
    return true;
  }
  bool Read(uint8_t* buffer, int* size, CIPHER*) override
  {
    // The counter drops on every call, so failreads = 1 lets exactly one read succeed and makes
    // every later one fail.
    if (!isopen || failreads-- <= 0)
      return false;
    int n = std::min(*size, cachesize - pos);
    Data().copy((char*)buffer, n, pos);
    pos += n;
    // A short read at the end still copies the remaining bytes and reports their count in size,
    // but returns false.
    bool full = n == *size;
    *size = n;
    return full;
  }
  bool Read(uint8_t* buffer, int size, CIPHER* cipher) override
  {
    int n = size;
    return Read(buffer, &n, cipher) && n == size;
  }
  bool Write(const uint8_t* buffer, int size, CIPHER*) override
  {
    if (!isopen || isreadonly || failwrites-- <= 0)
      return false;
    std::string& d = Data();
    // Writing past the end grows the string first, so replace always has bytes to overwrite.
    if ((int)d.size() < pos + size)
      d.resize(pos + size);
    d.replace(pos, size, (const char*)buffer, size);
    pos += size;
    return ActualizeSize();
  }
  bool Flush() override { return isopen; }
  bool Close() override
  {
    if (!isopen)
      return false;
    isopen = false;
    return true;
  }
  bool Erase(const XCHAR* p, bool) override { return disk.erase(p) > 0; }
  bool Rename(const XCHAR*, const XCHAR*) override { return false; }
  FILE* CreateStructHandle() override { return nullptr; }
  bool ActualizeSize() override
  {
    cachesize = (int)Data().size();
    return isopen;
  }

  // The map's operator[] creates an empty entry for a path it does not hold.
  std::string& Data() { return disk[std::u16string(path.Get())]; }
  int pos = 0;
  int failreads = 1 << 30;
  int failwrites = 1 << 30;
};

// Letters repeat every 23 bytes. A block written at the wrong offset matches only if it was
// shifted by a multiple of 23.
static std::string Pattern(int n)
{
  std::string s;
  for (int i = 0; i < n; i++)
    s += (char)('a' + i % 23);
  return s;
}

TEST(XFileBlocks, EraseStopsAtTheFirstFailureWithoutCutting)
{
  disk[u"f"] = Pattern(30000);
  MEMFILE f;
  ASSERT_TRUE(f.Open(u"f", false));
  ASSERT_TRUE(f.SetPosition(100));
  // failwrites = 1 lets the first write through and makes the second fail.
  f.failwrites = 1;  // the second chunk cannot be written
  EXPECT_FALSE(f.EraseBlock(50));
  EXPECT_EQ(disk[u"f"].size(), 30000u);  // not cut after the failure
  // Bytes from 8292 = 100 + 8192 onward must be as before; only the range written before the
  // failure may differ.
  EXPECT_TRUE(disk[u"f"].substr(8292) == Pattern(30000).substr(8292));

  f.failwrites = 1 << 30;
  // The very first read fails, so nothing is moved and the size stays 30000.
  f.failreads = 0;
  ASSERT_TRUE(f.SetPosition(100));
  EXPECT_FALSE(f.EraseBlock(50));
  EXPECT_EQ(disk[u"f"].size(), 30000u);

  f.failreads = 1 << 30;
  ASSERT_TRUE(f.SetPosition(29000));
  // From 29000 only 1000 bytes remain, so 1001 is refused, while 1000 removes the tail exactly.
  EXPECT_FALSE(f.EraseBlock(1001));  // past the end
  EXPECT_TRUE(f.EraseBlock(1000));
  EXPECT_EQ(disk[u"f"].size(), 29000u);
}

TEST(XFileBlocks, InsertStopsAtTheFirstFailure)
{
  disk[u"g"] = Pattern(20000);
  MEMFILE f;
  ASSERT_TRUE(f.Open(u"g", false));
  ASSERT_TRUE(f.SetPosition(10));
  // One read succeeds, the next fails, and the insert stops there.
  f.failreads = 1;
  EXPECT_FALSE(f.InsertBlock((const uint8_t*)"XYZ", 3));
  // The original bytes before the failed move are all still there.
  EXPECT_EQ(disk[u"g"].substr(0, 10), Pattern(20000).substr(0, 10));

  disk[u"g"] = Pattern(20000);
  f.failreads = 1 << 30;
  // Opening again resets the position to 0 and the cached size to the restored 20000 bytes.
  ASSERT_TRUE(f.Open(u"g", false));
  ASSERT_TRUE(f.SetPosition(10));
  EXPECT_TRUE(f.InsertBlock((const uint8_t*)"XYZ", 3));
  std::string expected = Pattern(20000);
  expected.insert(10, "XYZ");
  EXPECT_TRUE(disk[u"g"] == expected);
}

TEST(XFileBlocks, OverwriteStopsAtTheFirstFailedWrite)
{
  disk[u"o"] = Pattern(3000);
  MEMFILE f;
  // OverwriteContent opens the file itself. One write succeeds before the next fails.
  f.failwrites = 1;
  EXPECT_FALSE(f.OverwriteContent(u"o"));
  EXPECT_FALSE(f.IsOpen());
  // Only the first 1024 bytes were zeroed before the failure; the rest keeps the pattern and the
  // file has been closed.
  EXPECT_TRUE(disk[u"o"].substr(0, 1024) == std::string(1024, '\0'));
  EXPECT_TRUE(disk[u"o"].substr(1024) == Pattern(3000).substr(1024));
  f.failwrites = 1 << 30;
  EXPECT_TRUE(f.OverwriteContent(u"o"));
  EXPECT_TRUE(disk[u"o"] == std::string(3000, '\0'));
  // A path missing from the disk map cannot be overwritten.
  EXPECT_FALSE(f.OverwriteContent(u"absent"));
}

// Hands out in-memory files; the next one made can be set to fail.
class MEMFACTORY : public XFACTORY
{
 public:
  XFILE* Create_File() override
  {
    MEMFILE* f = new MEMFILE();
    // Each file made takes the failure count set for the next ones.
    f->failwrites = nextfailwrites;
    return f;
  }
  bool Delete_File(XFILE* file) override
  {
    delete file;
    // Returns false only for a null pointer, for which delete does nothing.
    return file != nullptr;
  }
  int nextfailwrites = 1 << 30;
};

// Every directory call fails, so a successful Copy shows it works through the factory's files
// alone.
class MEMDIR : public XDIR
{
 public:
  bool Exist(const XCHAR*) override { return false; }
  bool Make(const XCHAR*) override { return false; }
  bool ChangeTo(const XCHAR*) override { return false; }
  bool Delete(const XCHAR*, bool) override { return false; }
  bool FirstSearch(const XCHAR*, const XCHAR*, XDIRELEMENT*) override { return false; }
  bool NextSearch(XDIRELEMENT*) override { return false; }
};

TEST(XFileBlocks, CopyAndContainer)
{
  MEMFACTORY factory;
  // Copy and the container create their files through this global.
  xfactory = &factory;
  MEMDIR dir;
  // Includes an empty file and sizes on both sides of 2048 and 4096.
  for (int size : {0, 1, 2048, 4096, 5000})
  {
    disk[u"src"] = Pattern(size);
    EXPECT_TRUE(dir.Copy(u"src", u"dst")) << size;
    EXPECT_TRUE(disk[u"dst"] == disk[u"src"]);
  }
  EXPECT_FALSE(dir.Copy(u"absent", u"dst"));
  // Every file made from now on fails all writes, so the copy cannot write its destination.
  factory.nextfailwrites = 0;
  EXPECT_FALSE(dir.Copy(u"src", u"dst2"));

  XFILECONTAINER container;
  // No primary file exists yet, so there is nothing to delete.
  EXPECT_FALSE(container.DeletePrimaryFile());
  EXPECT_TRUE(container.CreatePrimaryFile());
  EXPECT_NE(container.GetPrimaryFile(), nullptr);
  EXPECT_TRUE(container.DeletePrimaryFile());
  EXPECT_EQ(container.GetPrimaryFile(), nullptr);
  // Cleared before the local factory goes out of scope; without a factory no primary file can be
  // created.
  xfactory = nullptr;
  EXPECT_FALSE(container.CreatePrimaryFile());
}
