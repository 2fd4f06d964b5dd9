#include <gtest/gtest.h>

#include "Platforms/TempFolder.h"
#include "Platforms/files/Python.h"
#include "Reference.h"
#include "base/XBuffer.h"
#include "dataio/HashCRC32.h"

static uint32_t CRC(const BYTES& bytes)
{
  HASHCRC32 crc;
  if (!bytes.empty())
    crc.Do(bytes.data(), (int)bytes.size());
  return crc.GetResultCRC32();
}

TEST(HashCRC32, CheckValueBytesAndText)
{
  HASHCRC32 crc;
  EXPECT_EQ(crc.GetType(), HASHTYPE_CRC32);
  EXPECT_EQ(crc.GetDefaultSizeResult(), 4);
  BYTES digits = Text("123456789");
  ASSERT_TRUE(crc.Do(digits.data(), 9));
  EXPECT_EQ(crc.GetResultCRC32(), 0xCBF43926u);
  int size = 0;
  const unsigned char* bytes = crc.GetResult(&size);
  ASSERT_EQ(size, 4);
  EXPECT_EQ(Hex(bytes, 4), "cbf43926");
  XSTRING text;
  ASSERT_TRUE(crc.GetResultString(text));
  EXPECT_TRUE(text.Compare(u"cbf43926") == 0);
}

TEST(HashCRC32, RunningValueContinuesAndResets)
{
  HASHCRC32 crc;
  EXPECT_EQ(crc.GetResultCRC32(), 0u);
  EXPECT_FALSE(crc.Do(Text("x").data(), 0));
  EXPECT_FALSE(crc.Do((const unsigned char*)nullptr, 4));

  BYTES a = Text("1234"), b = Text("56789");
  crc.Do(a.data(), 4);
  EXPECT_EQ(crc.GetResultCRC32(), crc.GetResultCRC32());
  crc.Do(b.data(), 5);
  EXPECT_EQ(crc.GetResultCRC32(), 0xCBF43926u);

  ASSERT_TRUE(crc.ResetResult());
  crc.Do(b.data(), 5);
  EXPECT_EQ(crc.GetResultCRC32(), CRC(b));

  XBUFFER buffer;
  buffer.Add(a.data(), 4);
  HASHCRC32 frombuffer;
  ASSERT_TRUE(frombuffer.Do(buffer));
  EXPECT_EQ(frombuffer.GetResultCRC32(), CRC(a));
}

TEST(HashCRC32, BaseHashHasNoResult)
{
  HASH base;
  XSTRING text;
  EXPECT_FALSE(base.Do(Text("abc").data(), 3));
  EXPECT_FALSE(base.GetResultString(text));
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_EQ(base.GetDefaultSizeResult(), 0);
}

// Random inputs of many lengths, in pieces of random size, against Python's
// zlib.crc32, on the portable path and, where the processor has it, with
// carry-less multiplication.
class HashCRC32Path : public PROCESSORPATHS<DIOCPUFEATURES::HasCLMUL>
{
};

INSTANTIATE_TEST_SUITE_P(Paths, HashCRC32Path, ::testing::Values(true, false), PathName);

TEST_P(HashCRC32Path, MatchesPythonZlib)
{
  TempFolder dir;
  std::mt19937 random(21);
  std::string expected;
  std::string ours;
  for (int i = 0; i < 12; i++)
  {
    size_t n = i < 4 ? (size_t)i * 7 + 1 : random() % (1u << 20);
    BYTES bytes = RandomBytes(n, 100 + i);
    WriteBytes(dir / ("in" + std::to_string(i)), bytes);
    HASHCRC32 crc;
    size_t at = 0;
    while (at < n)
    {
      size_t piece = std::min<size_t>(n - at, 1 + random() % 30000);
      crc.Do(bytes.data() + at, (int)piece);
      at += piece;
    }
    char line[16];
    snprintf(line, sizeof(line), "%08x\n", crc.GetResultCRC32());
    ours += line;
  }
  expected = RunPython(dir.path,
                       "import sys, zlib\n"
                       "for i in range(12):\n"
                       "  print('%08x' % zlib.crc32(open(sys.argv[1] + '/in%d' % i, 'rb').read()))\n",
                       dir.path);
  EXPECT_EQ(ours, expected);
}
