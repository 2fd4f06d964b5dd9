#include <gtest/gtest.h>

#include <memory>

#include "Platforms/PlatformFactory.h"
#include "Platforms/TempFolder.h"
#include "Platforms/UTF8Text.h"
#include "base/XFactory.h"
#include "base/XFile.h"
#include "dataio/HashCRC32.h"
#include "dataio/HashMD5.h"
#include "dataio/HashSHA2.h"
#include "dataio/HashWhirlpool.h"
#include "dataio/Reference.h"

static std::string ResultHex(HASH& hash)
{
  int size = 0;
  const unsigned char* bytes = hash.GetResult(&size);
  return Hex(bytes, (size_t)size);
}

// Files of 0, 8192 and 8193 bytes and a region inside a larger file hash
// to what the same bytes hash to in memory.
TEST(HashFile, RegionsInBlocksMatchMemory)
{
  PlatformFactory factory;
  TempFolder dir;
  BYTES content = RandomBytes(20000, 1);
  for (size_t n : {0, 8192, 8193, 20000})
  {
    std::string name = dir / ("f" + std::to_string(n));
    WriteBytes(name, BYTES(content.begin(), content.begin() + (long)n));
    XPATH path(U(name).c_str());

    HASHCRC32 crc;
    ASSERT_TRUE(crc.Do(path)) << n;
    HASHCRC32 memory;
    if (n)
      memory.Do(content.data(), (int)n);
    EXPECT_EQ(crc.GetResultCRC32(), memory.GetResultCRC32()) << n;

    std::unique_ptr<HASH> digests[] = {std::make_unique<HASHMD5>(), std::make_unique<HASHSHA2>(HASHSHA2TYPE_256),
                                       std::make_unique<HASHWHIRLPOOL>()};
    for (auto& digest : digests)
    {
      ASSERT_TRUE(digest->Do(path)) << n;
      std::string fromfile = ResultHex(*digest);
      digest->ResetResult();
      digest->Do(content.data(), (int)n);
      EXPECT_EQ(fromfile, ResultHex(*digest)) << n;
    }
  }

  // A region from position 100 of 9000 bytes, through an open file.
  XFILE* file = xfactory->Create_File();
  ASSERT_TRUE(file->Open(U(dir / "f20000").c_str(), true));
  HASHSHA2 region(HASHSHA2TYPE_512), memory(HASHSHA2TYPE_512);
  ASSERT_TRUE(region.Do(file, 9000, 100));
  memory.Do(content.data() + 100, 9000);
  EXPECT_EQ(ResultHex(region), ResultHex(memory));
  // -1 runs from the position to the end.
  ASSERT_TRUE(region.Do(file, -1, 19000));
  memory.ResetResult();
  region.ResetResult();
  region.Do(file, -1, 19000);
  memory.Do(content.data() + 19000, 1000);
  EXPECT_EQ(ResultHex(region), ResultHex(memory));
  // Beyond the end: the read fails.
  EXPECT_FALSE(region.Do(file, 9000, 19000));
  file->Close();
  EXPECT_FALSE(region.Do(file));
  xfactory->Delete_File(file);

  XPATH missing(U(dir / "missing").c_str());
  HASHCRC32 crc;
  EXPECT_FALSE(crc.Do(missing));
}
