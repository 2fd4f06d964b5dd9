#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Platforms/TempFolder.h"
#include "Platforms/files/Python.h"
#include "Reference.h"
#include "base/XBuffer.h"
#include "dataio/HashMD5.h"
#include "dataio/HashSHA1.h"
#include "dataio/HashSHA2.h"
#include "dataio/HashWhirlpool.h"

struct DIGESTKIND
{
  const char* name;  // as openssl dgst and hashlib know it
  std::function<HASH*()> make;
  int size;
  HASHTYPE type;
  bool appends;
  const char* empty;
  const char* abc;
  const char* million;
};

static const DIGESTKIND kinds[] = {
    {"md5", [] { return new HASHMD5(); }, 16, HASHTYPE_MD5, false, "d41d8cd98f00b204e9800998ecf8427e",
     "900150983cd24fb0d6963f7d28e17f72", "7707d6ae4e027c70eea2a935c2296f21"},
    {"sha1", [] { return new HASHSHA1(); }, 20, HASHTYPE_SHA1, false, "da39a3ee5e6b4b0d3255bfef95601890afd80709",
     "a9993e364706816aba3e25717850c26c9cd0d89d", "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    {"sha224", [] { return new HASHSHA2(HASHSHA2TYPE_224); }, 28, HASHTYPE_SHA224, true,
     "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7",
     "20794655980c91d8bbb4c1ea97618a4bf03f42581948b2ee4ee7ad67"},
    {"sha256", [] { return new HASHSHA2(HASHSHA2TYPE_256); }, 32, HASHTYPE_SHA256, true,
     "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
     "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
     "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {"sha384", [] { return new HASHSHA2(HASHSHA2TYPE_384); }, 48, HASHTYPE_SHA384, true,
     "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b",
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7",
     "9d0e1809716474cb086e834e310a4a1ced149e9c00f248527972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87f3d8985"},
    {"sha512", [] { return new HASHSHA2(HASHSHA2TYPE_512); }, 64, HASHTYPE_SHA512, true,
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f",
     "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4eadb217ad8cc09b"},
    {"whirlpool", [] { return new HASHWHIRLPOOL(); }, 64, HASHTYPE_NONE, true,
     "19fa61d75522a4669b44e39c1d2e1726c530232130d407f89afee0964997f7a73e83be698b288febcf88e3e03c4f0757ea8964e59b63d93708b138cc42a66eb3",
     "4e2448a4c6f486bb16b6562c73b4020bf3043e3a731bce721ae1b303d97e6d4c7181eebdb6c57e277d0e34957114cbd6c797fc9d95d8b582d225292076d4eef5",
     "0c99005beb57eff50a7cf005560ddf5d29057fd86b20bfd62deca0f1ccea4af51fc15490eddc47af32bb2b66c34ff9ad8c6008ad677f77126953b226e4ed8b01"},
};

static std::string Digest(HASH& hash, const BYTES& bytes)
{
  hash.ResetResult();
  if (!hash.Do(bytes.data(), (int)bytes.size()))
    return "<failed>";
  XSTRING text;
  hash.GetResultString(text);
  return UTF8(text);
}

// SHA-1 and SHA-256 run on the portable path and, where the processor has
// them, on the SHA instructions.
class HashDigestPath : public PROCESSORPATHS<DIOCPUFEATURES::HasSHA>
{
};

INSTANTIATE_TEST_SUITE_P(Paths, HashDigestPath, ::testing::Values(true, false), PathName);

TEST_P(HashDigestPath, StandardVectors)
{
  BYTES million(1000000, 'a');
  for (const DIGESTKIND& kind : kinds)
  {
    std::unique_ptr<HASH> hash(kind.make());
    EXPECT_EQ(hash->GetType(), kind.type) << kind.name;
    EXPECT_EQ(hash->GetDefaultSizeResult(), kind.size) << kind.name;
    EXPECT_EQ(Digest(*hash, {}), kind.empty) << kind.name;
    EXPECT_EQ(Digest(*hash, Text("abc")), kind.abc) << kind.name;
    EXPECT_EQ(Digest(*hash, million), kind.million) << kind.name;
  }
  HASHSHA1 sha1;
  EXPECT_TRUE(sha1.GetOID().Compare(u"1.3.14.3.2.26") == 0);
}

// Replacing digests keep the last; appending ones keep both until reset.
TEST(HashDigest, ResultReplacedOrAppended)
{
  for (const DIGESTKIND& kind : kinds)
  {
    std::unique_ptr<HASH> hash(kind.make());
    BYTES one = Text("first text"), two = Text("abc");
    hash->Do(one.data(), (int)one.size());
    hash->Do(two.data(), (int)two.size());
    XSTRING text;
    hash->GetResultString(text);
    std::string expected = kind.appends ? Digest(*std::unique_ptr<HASH>(kind.make()), one) + kind.abc : kind.abc;
    EXPECT_EQ(UTF8(text), expected) << kind.name;
    EXPECT_FALSE(hash->Do((const unsigned char*)nullptr, 3)) << kind.name;
  }
  HASHSHA2 wrong((HASHSHA2TYPE)5);
  EXPECT_EQ(wrong.GetDefaultSizeResult(), 0);
  EXPECT_EQ(wrong.GetType(), HASHTYPE_NONE);
  EXPECT_FALSE(wrong.Do(Text("abc").data(), 3));
}

// Random inputs of random lengths (0 to 1 MiB, the block boundaries among
// them) against `openssl dgst` and Python's hashlib.
TEST_P(HashDigestPath, MatchesOpenSSLAndHashlib)
{
  if (!HaveProgram("openssl"))
    GTEST_SKIP() << "openssl missing";
  TempFolder dir;
  std::mt19937 random(104);
  std::vector<size_t> lengths = {0, 55, 56, 64, 111, 112, 128, 1000};
  for (int i = 0; i < 3; i++)
    lengths.push_back(random() % (1u << 20));
  for (size_t i = 0; i < lengths.size(); i++)
    WriteBytes(dir / ("in" + std::to_string(i)), RandomBytes(lengths[i], (uint32_t)i));

  for (const DIGESTKIND& kind : kinds)
  {
    std::string ours, theirs, files;
    std::unique_ptr<HASH> hash(kind.make());
    for (size_t i = 0; i < lengths.size(); i++)
    {
      std::string file = dir / ("in" + std::to_string(i));
      ours += Digest(*hash, ReadBytes(file)) + "\n";
      files += " " + file;
    }
    std::string out = Shell("openssl dgst -provider legacy -provider default -" + std::string(kind.name) + " -r" + files);
    for (size_t at = 0; at < out.size();)
    {
      size_t end = out.find('\n', at);
      theirs += out.substr(at, out.find(' ', at) - at) + "\n";
      at = end == std::string::npos ? out.size() : end + 1;
    }
    EXPECT_EQ(ours, theirs) << kind.name << " against openssl";
    if (std::string(kind.name) == "whirlpool")
      continue;
    std::string hashlib = RunPython(dir.path,
                                    "import sys, hashlib\n"
                                    "for i in range(" + std::to_string(lengths.size()) + "):\n"
                                    "  print(hashlib.new(sys.argv[2], open(sys.argv[1] + '/in%d' % i, 'rb').read()).hexdigest())\n",
                                    dir.path + " " + kind.name);
    EXPECT_EQ(ours, hashlib) << kind.name << " against hashlib";
  }
}
