/*
 * Tests the AES cipher on both processor paths: fixed known answers for each key size and chaining
 * mode, output lengths under padding, refusals of bad keys, modes and input, and a randomized
 * comparison with the openssl command line. AESRUN holds a cipher and its key together, configures
 * them once, and turns each Cipher or Uncipher call into a byte vector. Padded builds the expected
 * padded plaintext, so openssl can run with its own padding off.
 */
#include <gtest/gtest.h>

#include "Platforms/TempFolder.h"
#include "Reference.h"
#include "base/XBuffer.h"
#include "dataio/CipherAES.h"

// Every test runs on the portable path and, where the processor has them,
// on the AES instructions.
class CipherAESPath : public PROCESSORPATHS<DIOCPUFEATURES::HasAES>
{
};

// Instantiates every TEST_P for both values of the path flag.
INSTANTIATE_TEST_SUITE_P(Paths, CipherAESPath, ::testing::Values(true, false), PathName);

struct AESRUN
{
  // key sits beside aes in the same object because SetKey is given its address.
  CIPHERAES aes;
  CIPHERKEYSYMMETRICAL key;

  AESRUN(const BYTES& keybytes, CIPHERCHAININGMODE mode, const BYTES& iv = {}, int padding = 0)
  {
    key.Set(keybytes.data(), (int)keybytes.size());
    aes.SetKey(&key);
    aes.SetChainingMode(mode);
    aes.SetPaddingType(padding);
    // Without an iv no init vector is set, as in the ECB cases.
    if (!iv.empty())
      aes.SetInitVector(iv.data(), (int)iv.size());
  }
  BYTES Run(bool encipher, const BYTES& in)
  {
    bool ok = encipher ? aes.Cipher(in.data(), (int)in.size()) : aes.Uncipher(in.data(), (int)in.size());
    if (!ok)
      return Text("<failed>");
    int size = 0;
    const unsigned char* bytes = aes.GetResult(&size);
    return BYTES(bytes, bytes + size);
  }
};

TEST_P(CipherAESPath, FIPS197Examples)
{
  struct
  {
    const char* key;
    const char* cipher;
  } cases[] = {
      {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
  };
  BYTES plain = FromHex("00112233445566778899aabbccddeeff");
  // Each key size enciphers the same plaintext to a fixed answer and deciphers it back.
  for (const auto& c : cases)
  {
    AESRUN run(FromHex(c.key), CIPHERCHAININGMODE_ECB);
    EXPECT_EQ(Hex(run.Run(true, plain)), c.cipher) << c.key;
    EXPECT_EQ(Hex(run.Run(false, FromHex(c.cipher))), Hex(plain)) << c.key;
  }
}

TEST_P(CipherAESPath, SP80038AModes)
{
  BYTES key = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
  BYTES plain = FromHex(
      "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
  BYTES iv = FromHex("000102030405060708090a0b0c0d0e0f");
  struct
  {
    CIPHERCHAININGMODE mode;
    BYTES iv;
    const char* cipher;
  } cases[] = {
      {CIPHERCHAININGMODE_ECB, {},
       "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
       "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4"},
      {CIPHERCHAININGMODE_CBC, iv,
       "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
       "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
      {CIPHERCHAININGMODE_CFB, iv,
       "3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b"
       "26751f67a3cbb140b1808cf187a4f4dfc04b05357c5d1c0eeac4c66f9ff7f2e6"},
      {CIPHERCHAININGMODE_CTR, FromHex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff"),
       "874d6191b620e3261bef6864990db6ce9806f66b7970fdff8617187bb9fffdff"
       "5ae4df3edbd5d35e5b4f09020db03eab1e031dda2fbe03d1792170a0f3009cee"},
  };
  for (const auto& c : cases)
  {
    // The same 64-byte plaintext and key go through each mode, and CTR uses its own counter block
    // as the init vector.
    AESRUN run(key, c.mode, c.iv);
    EXPECT_EQ(Hex(run.Run(true, plain)), c.cipher) << c.mode;
    EXPECT_EQ(Hex(run.Run(false, FromHex(c.cipher))), Hex(plain)) << c.mode;
    // Each call starts again from the init vector.
    EXPECT_EQ(Hex(run.Run(true, plain)), c.cipher) << c.mode;
  }
}

TEST_P(CipherAESPath, LengthsAndPadding)
{
  BYTES key = RandomBytes(16, 1), iv = RandomBytes(16, 2);
  {
    AESRUN cbc(key, CIPHERCHAININGMODE_CBC, iv);
    // With padding type 0, a whole-block input keeps its length.
    EXPECT_EQ(cbc.Run(true, RandomBytes(32, 3)).size(), 32u);
    cbc.aes.SetPaddingType(XBUFFER_PADDINGTYPE_ZEROS);
    // Zero padding on 32 bytes adds a full extra block, giving 48.
    EXPECT_EQ(cbc.Run(true, RandomBytes(32, 3)).size(), 48u);
    cbc.aes.SetPaddingType(XBUFFER_PADDINGTYPE_NONE);
    // Without padding, 31 bytes is not a whole block, so CBC refuses it.
    EXPECT_EQ(cbc.Run(true, RandomBytes(31, 3)), Text("<failed>"));
  }
  for (CIPHERCHAININGMODE mode : {CIPHERCHAININGMODE_CTR, CIPHERCHAININGMODE_CFB})
    for (size_t n : {1, 5, 15, 16, 17, 33, 200})
    {
      AESRUN run(key, mode, iv);
      BYTES plain = RandomBytes(n, (uint32_t)n);
      BYTES enciphered = run.Run(true, plain);
      // CTR and CFB keep any length, including 1 and 17, and decipher to the original.
      EXPECT_EQ(enciphered.size(), n);
      EXPECT_EQ(run.Run(false, enciphered), plain) << mode << " " << n;
    }
  // An init vector of fewer than 16 bytes counts as zeros, both ways.
  AESRUN shortiv(key, CIPHERCHAININGMODE_CBC, BYTES(15, 0x55));
  AESRUN zeroiv(key, CIPHERCHAININGMODE_CBC, BYTES(16, 0));
  BYTES plain = RandomBytes(48, 9);
  EXPECT_EQ(shortiv.Run(true, plain), zeroiv.Run(true, plain));
  EXPECT_EQ(shortiv.Run(false, zeroiv.Run(true, plain)), plain);
}

TEST_P(CipherAESPath, RefusalsLeaveNoPlainText)
{
  BYTES plain = Text("0123456789abcdef");
  // A 20-byte key is not an AES key size, so both directions fail.
  AESRUN badkey(RandomBytes(20, 1), CIPHERCHAININGMODE_ECB);
  EXPECT_EQ(badkey.Run(true, plain), Text("<failed>"));
  EXPECT_EQ(badkey.Run(false, plain), Text("<failed>"));

  AESRUN nomode(RandomBytes(16, 1), CIPHERCHAININGMODE_UNKNOWN, {}, XBUFFER_PADDINGTYPE_PKCS7);
  EXPECT_FALSE(nomode.aes.Cipher(plain.data(), 16));
  // A refused call leaves an empty result and no partial output.
  EXPECT_EQ(nomode.aes.GetResult()->GetSize(), 0u);

  CIPHERAES nokey;
  nokey.SetChainingMode(CIPHERCHAININGMODE_CTR);
  EXPECT_FALSE(nokey.Cipher(plain.data(), 16));
  EXPECT_EQ(nokey.GetResult()->GetSize(), 0u);

  AESRUN ok(RandomBytes(16, 1), CIPHERCHAININGMODE_CTR);
  // A zero length or a null input is refused even with a valid key and mode.
  EXPECT_FALSE(ok.aes.Cipher(plain.data(), 0));
  EXPECT_FALSE(ok.aes.Uncipher(nullptr, 16));
  // ECB and CBC refuse ciphertext that is not whole blocks.
  AESRUN ecb(RandomBytes(16, 1), CIPHERCHAININGMODE_ECB);
  EXPECT_EQ(ecb.Run(false, RandomBytes(17, 4)), Text("<failed>"));
}

// The expected padding of each kind, made here from its definition, for
// comparing against openssl run without its own padding.
static BYTES Padded(BYTES data, int kind)
{
  // p runs from 1 to 16: 20 bytes get 12 more, and a whole-block input gets a full extra block of
  // 16.
  size_t p = 16 - data.size() % 16;
  for (size_t i = 0; i < p; i++)
  {
    uint8_t b = 0;
    switch (kind)
    {
      case XBUFFER_PADDINGTYPE_SPACES: b = 0x20; break;
      // Only the last pad byte holds the count, and the rest are zero.
      case XBUFFER_PADDINGTYPE_ANSIX923: b = i + 1 == p ? (uint8_t)p : 0; break;
      case XBUFFER_PADDINGTYPE_PKCS7:
      case XBUFFER_PADDINGTYPE_PKCS5: b = (uint8_t)p; break;
      // A single 0x80 marker, then zeros.
      case XBUFFER_PADDINGTYPE_ISOIEC7816_4: b = i == 0 ? 0x80 : 0; break;
      // Any other kind pads with zero bytes.
      default: break;
    }
    data.push_back(b);
  }
  return data;
}

// Random inputs of random lengths up to 1 MiB against `openssl enc`, for
// every key size, mode and padding kind, enciphering and deciphering.
TEST_P(CipherAESPath, MatchesOpenSSL)
{
  if (!HaveProgram("openssl"))
    GTEST_SKIP() << "openssl missing";
  TempFolder dir;
  std::mt19937 random(2021);
  // The names are indexed by the mode value, so they follow the enum's order from ECB to CTR.
  const char* modes[] = {"", "ecb", "cbc", "cfb", "ctr"};
  int round = 0;
  for (int keybytes : {16, 24, 32})
    for (int mode = CIPHERCHAININGMODE_ECB; mode <= CIPHERCHAININGMODE_CTR; mode++)
      for (int padding : {0, 1, 2, 3, 5, 6, 7})
      {
        bool blocks = mode == CIPHERCHAININGMODE_ECB || mode == CIPHERCHAININGMODE_CBC;
        // Stream modes run only unpadded or with PKCS7.
        if (padding && !blocks && padding != XBUFFER_PADDINGTYPE_PKCS7)
          continue;
        // Every 19th round takes a length up to 1 MiB, and the rest take 1 to 300 bytes.
        size_t n = (round++ % 19 == 0) ? random() % (1u << 20) : 1 + random() % 300;
        if (blocks && !padding)
          n = (n / 16 + 1) * 16;
        BYTES key = RandomBytes(keybytes, round), iv = RandomBytes(16, round + 1000);
        BYTES plain = RandomBytes(n, round + 2000);
        AESRUN run(key, (CIPHERCHAININGMODE)mode, iv, padding);
        BYTES ours = run.Run(true, plain);

        std::string name = "aes-" + std::to_string(keybytes * 8) + "-" + modes[mode];
        // ECB takes no init vector, so openssl gets no -iv.
        std::string args = " -K " + Hex(key) + (mode == CIPHERCHAININGMODE_ECB ? "" : " -iv " + Hex(iv));
        // openssl runs with -nopad, so the file carries the padding this cipher is expected to
        // add.
        WriteBytes(dir / "plain", padding ? Padded(plain, padding) : plain);
        std::string command = "openssl enc -" + name + " -nopad" + args + " -in " + (dir / "plain") + " -out " +
                              (dir / "openssl");
        ASSERT_EQ(Shell(command), "") << command;
        EXPECT_EQ(ours, ReadBytes(dir / "openssl")) << name << " padding " << padding << " n " << n;

        // The other way: openssl's ciphertext deciphers here to the padded text.
        EXPECT_EQ(run.Run(false, ReadBytes(dir / "openssl")), ReadBytes(dir / "plain")) << name;
      }
}
