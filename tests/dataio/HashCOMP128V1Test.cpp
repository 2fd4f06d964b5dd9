#include <gtest/gtest.h>

#include "Reference.h"
#include "base/XBuffer.h"
#include "dataio/HashCOMP128V1.h"

static std::string BufferHex(XBUFFER& buffer)
{
  return Hex(buffer.Get(), buffer.GetSize());
}

// Random Ki and RAND against osmo-auc-gen's COMP128v1.
TEST(HashCOMP128V1, MatchesOsmoAucGen)
{
  if (!HaveProgram("osmo-auc-gen"))
    GTEST_SKIP() << "osmo-auc-gen missing";
  HASHCOMP128V1 comp128;
  EXPECT_EQ(comp128.GetType(), HASHTYPE_NONE);
  EXPECT_EQ(comp128.GetDefaultSizeResult(), 12);
  for (uint32_t seed = 1; seed <= 12; seed++)
  {
    BYTES ki = RandomBytes(16, seed), rand = RandomBytes(16, seed + 100);
    XBUFFER input, sres, kc;
    ASSERT_TRUE(comp128.MakeInput(ki.data(), rand.data(), input));
    ASSERT_TRUE(comp128.Do(input));
    ASSERT_TRUE(comp128.GetSRES(sres));
    ASSERT_TRUE(comp128.GetKc(kc));
    std::string out = Shell("osmo-auc-gen -2 -a COMP128v1 -k " + Hex(ki) + " -r " + Hex(rand));
    EXPECT_NE(out.find("SRES:\t" + BufferHex(sres)), std::string::npos) << out;
    EXPECT_NE(out.find("Kc:\t" + BufferHex(kc)), std::string::npos) << out;
    EXPECT_EQ(kc.Get()[7], 0);
    EXPECT_EQ(kc.Get()[6] & 3, 0);
  }
}

TEST(HashCOMP128V1, RefusesWrongSizes)
{
  HASHCOMP128V1 comp128;
  XBUFFER sres;
  sres.Add((unsigned char)7);
  EXPECT_FALSE(comp128.GetSRES(sres));
  EXPECT_EQ(sres.GetSize(), 0u);

  BYTES input = RandomBytes(33, 1);
  ASSERT_TRUE(comp128.Do(input.data(), 32));
  std::string before = Hex(comp128.GetResult()->Get(), 12);
  EXPECT_FALSE(comp128.Do(input.data(), 31));
  EXPECT_FALSE(comp128.Do(input.data(), 33));
  EXPECT_EQ(Hex(comp128.GetResult()->Get(), 12), before);
}
