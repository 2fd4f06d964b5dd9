/*
 * Tests CIPHER with a symmetrical key. It checks a repeating-key XOR round trip and that a failed
 * call leaves an empty result rather than the input bytes. It also checks how keys fill slots,
 * chosen either by key kind or by index, and the checks on the init vector and padding settings.
 * Each check reads the cipher's current result through Result or GetResultString right after the
 * call that produced it.
 */
#include <gtest/gtest.h>

#include "Reference.h"
#include "base/XBuffer.h"
#include "dataio/Cipher.h"

// Copies the cipher's current result into a vector, so later cipher calls cannot change what a
// test compares. A null result pointer gives an empty vector, so tests can check failure with
// empty().
static BYTES Result(CIPHER& cipher)
{
  int size = 0;
  const unsigned char* bytes = cipher.GetResult(&size);
  return bytes ? BYTES(bytes, bytes + size) : BYTES();
}

TEST(Cipher, RepeatingKeyXorRoundTrips)
{
  CIPHER cipher;
  CIPHERKEYSYMMETRICAL key;
  const unsigned char keybytes[] = {0x01, 0x02};
  ASSERT_TRUE(key.Set(keybytes, 2));
  EXPECT_EQ(key.GetSizeInBytes(), 2);
  ASSERT_TRUE(cipher.SetKey(&key));
  EXPECT_EQ(cipher.GetType(), CIPHERTYPE_XOR);

  const unsigned char zeros[3] = {0, 0, 0};
  ASSERT_TRUE(cipher.Cipher(zeros, 3));
  // The key 01 02 repeats over the input: 00^01, 00^02, 00^01 gives "010201".
  EXPECT_EQ(Hex(Result(cipher)), "010201");
  // The copy must be taken before Uncipher, because Uncipher replaces the result it would
  // otherwise read.
  BYTES enciphered = Result(cipher);
  ASSERT_TRUE(cipher.Uncipher(enciphered.data(), 3));
  EXPECT_EQ(Hex(Result(cipher)), "000000");

  // The input may be the cipher's own result.
  ASSERT_TRUE(cipher.Cipher(*cipher.GetResult()));
  EXPECT_EQ(Hex(Result(cipher)), "010201");

  const unsigned char zerokey[1] = {0};
  // SetKey is not called again, yet the next call already uses the new key. The expected "0aff" is
  // the input XORed with zero.
  key.Set(zerokey, 1);
  const unsigned char bytes[2] = {0x0A, 0xFF};
  ASSERT_TRUE(cipher.Cipher(bytes, 2));
  XSTRING text;
  // The result text is lowercase hex, two digits per byte.
  ASSERT_TRUE(cipher.GetResultString(text));
  EXPECT_TRUE(text.Compare(u"0aff") == 0);
}

// A failed call leaves nothing in the result, never the plain bytes.
TEST(Cipher, FailuresLeaveNoPlainText)
{
  CIPHER cipher;
  const unsigned char secret[4] = {'p', 'l', 'a', 'n'};
  EXPECT_FALSE(cipher.Cipher(secret, 4));
  EXPECT_TRUE(Result(cipher).empty());

  // A key with no bytes set fails to cipher just as a missing key does.
  CIPHERKEYSYMMETRICAL empty;
  cipher.SetKey(&empty);
  EXPECT_FALSE(cipher.Cipher(secret, 4));
  EXPECT_TRUE(Result(cipher).empty());
  XSTRING text;
  // An empty result also makes the text form fail.
  EXPECT_FALSE(cipher.GetResultString(text));
}

TEST(Cipher, KeySlotsByKind)
{
  CIPHER cipher;
  CIPHERKEYSYMMETRICAL first, second;
  // A null key is refused outright.
  EXPECT_FALSE(cipher.SetKey(nullptr));
  ASSERT_TRUE(cipher.SetKey(&first));
  EXPECT_EQ(cipher.GetKey(0), &first);
  // Slot 0 can be reached by index or by CIPHERKEYTYPE_SYMMETRICAL. A private key goes to slot 1,
  // and a key of unknown kind is refused.
  EXPECT_EQ(cipher.GetKey(CIPHERKEYTYPE_SYMMETRICAL), &first);
  second.SetType(CIPHERKEYTYPE_PRIVATE);
  ASSERT_TRUE(cipher.SetKey(&second));
  EXPECT_EQ(cipher.GetKey(1), &second);
  EXPECT_EQ(cipher.GetKey(CIPHERKEYTYPE_PRIVATE), &second);
  second.SetType(CIPHERKEYTYPE_UNKNOWN);
  EXPECT_FALSE(cipher.SetKey(&second));

  // Only indices 0 and 1 exist. Reads outside them give null, writes outside them are refused, and
  // writing null to a slot clears it.
  EXPECT_EQ(cipher.GetKey(2), nullptr);
  EXPECT_EQ(cipher.GetKey(-1), nullptr);
  EXPECT_FALSE(cipher.SetKey(-1, &first));
  EXPECT_FALSE(cipher.SetKey(2, &first));
  EXPECT_TRUE(cipher.SetKey(1, nullptr));
  EXPECT_EQ(cipher.GetKey(1), nullptr);

  // A null vector is refused. Three bytes are accepted and read back as stored.
  EXPECT_FALSE(cipher.SetInitVector(nullptr, 4));
  const unsigned char iv[3] = {7, 8, 9};
  ASSERT_TRUE(cipher.SetInitVector(iv, 3));
  EXPECT_EQ(Hex(cipher.GetInitVector(), 3), "070809");
  // Padding type 8 and an adjust size of 0 are both refused.
  EXPECT_FALSE(cipher.SetPaddingType(8));
  EXPECT_FALSE(cipher.SetPaddingAdjustSize(0));
}
