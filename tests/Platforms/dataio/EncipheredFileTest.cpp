#include <gtest/gtest.h>

#include "Platforms/TempFolder.h"
#include "Platforms/UTF8Text.h"
#include "Windows/XWindowsFactory.h"
#include "Windows/XWindowsFile.h"
#include "base/XBuffer.h"
#include "dataio/CipherAES.h"
#include "dataio/Reference.h"

class EncipheredFile : public ::testing::Test
{
 protected:
  void SetUp() override
  {
    xfactory = &factory;
    key.Set(RandomBytes(16, 1).data(), 16);
    aes.SetKey(&key);
    aes.SetChainingMode(CIPHERCHAININGMODE_CTR);
    aes.SetInitVector(RandomBytes(16, 2).data(), 16);
  }
  void TearDown() override { xfactory = nullptr; }

  XWINDOWSFACTORY factory;
  TempFolder dir;
  CIPHERKEYSYMMETRICAL key;
  CIPHERAES aes;
};

// Written through AES-CTR, the file holds what openssl makes of the plain
// bytes, and reads back to them.
TEST_F(EncipheredFile, WritesAndReadsThroughTheCipher)
{
  BYTES plain = RandomBytes(5000, 3);
  XWINDOWSFILE file;
  ASSERT_TRUE(file.Create(U(dir / "secret").c_str()));
  ASSERT_TRUE(file.Write(plain.data(), (int)plain.size(), &aes));
  EXPECT_EQ(file.GetSize(), 5000);
  file.Close();

  BYTES stored = ReadBytes(dir / "secret");
  EXPECT_NE(stored, plain);
  WriteBytes(dir / "plain", plain);
  ASSERT_EQ(Shell("openssl enc -aes-128-ctr -K " + Hex(RandomBytes(16, 1)) + " -iv " + Hex(RandomBytes(16, 2)) +
                  " -in " + (dir / "plain") + " -out " + (dir / "openssl")),
            "");
  EXPECT_EQ(stored, ReadBytes(dir / "openssl"));

  ASSERT_TRUE(file.Open(U(dir / "secret").c_str(), true));
  BYTES back(5000);
  ASSERT_TRUE(file.Read(back.data(), 5000, &aes));
  EXPECT_EQ(back, plain);

  // By pointer, asking for more than there is: the bytes that came are
  // delivered deciphered, the count is set and the answer is false.
  ASSERT_TRUE(file.SetPosition(0));
  BYTES more(6000);
  int size = 6000;
  EXPECT_FALSE(file.Read(more.data(), &size, &aes));
  EXPECT_EQ(size, 5000);
  EXPECT_EQ(BYTES(more.begin(), more.begin() + 5000), plain);
}

// A cipher that pads changes the length: the write is refused and nothing
// of the plain text reaches the file. A cipher that cannot run (no mode)
// fails the read.
TEST_F(EncipheredFile, RefusesCiphersThatCannotKeepTheLength)
{
  XWINDOWSFILE file;
  ASSERT_TRUE(file.Create(U(dir / "padded").c_str()));
  aes.SetChainingMode(CIPHERCHAININGMODE_CBC);
  aes.SetPaddingType(XBUFFER_PADDINGTYPE_PKCS7);
  BYTES plain = Text("thirty-two bytes of plain text!!");
  EXPECT_FALSE(file.Write(plain.data(), (int)plain.size(), &aes));
  EXPECT_EQ(file.GetSize(), 0);

  // Whole blocks without padding keep their length.
  aes.SetPaddingType(XBUFFER_PADDINGTYPE_NONE);
  ASSERT_TRUE(file.Write(plain.data(), (int)plain.size(), &aes));
  ASSERT_TRUE(file.SetPosition(0));
  BYTES back(32);
  ASSERT_TRUE(file.Read(back.data(), 32, &aes));
  EXPECT_EQ(back, plain);

  ASSERT_TRUE(file.SetPosition(0));
  aes.SetChainingMode(CIPHERCHAININGMODE_UNKNOWN);
  EXPECT_FALSE(file.Read(back.data(), 32, &aes));
  ASSERT_TRUE(file.SetPosition(0));
  aes.SetChainingMode(CIPHERCHAININGMODE_ECB);
  int size = 20;  // not whole blocks
  EXPECT_FALSE(file.Read(back.data(), &size, &aes));
  file.Close();
}

// Padding with random bytes needs the factory's random numbers.
TEST_F(EncipheredFile, RandomPaddingRoundTrips)
{
  aes.SetChainingMode(CIPHERCHAININGMODE_CBC);
  aes.SetPaddingType(XBUFFER_PADDINGTYPE_ISO10126);
  BYTES plain = RandomBytes(21, 7);
  ASSERT_TRUE(aes.Cipher(plain.data(), 21));
  XBUFFER enciphered;
  enciphered.Add(*aes.GetResult());
  ASSERT_EQ(enciphered.GetSize(), 32u);
  ASSERT_TRUE(aes.Uncipher(enciphered));
  EXPECT_EQ(Hex(aes.GetResult()->Get(), 21), Hex(plain));
  EXPECT_EQ(aes.GetResult()->Get()[31], 11);
}
