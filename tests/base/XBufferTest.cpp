/*
 * Covers the core of XBUFFER: typed adds, reads, removals, inserts and writes with their position
 * rules, plus storage operations, padding, BCD decoding, bit packing and conversions to and from
 * strings and base64. The fixture comes from BIGENDIANBUFFERTEST, and Bytes copies a buffer into a
 * vector for comparison. Integers are expected most significant byte first, except where a test
 * clears the little-endian flag; floats and doubles are expected low byte first throughout. The
 * last test runs a long random mix of operations against a plain vector to check the storage
 * shared between front removals and spare room at the end.
 */
#include <gtest/gtest.h>

#include "BigEndianBufferTest.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "XBuffer.h"

namespace
{
using V = std::vector<unsigned char>;

class XBufferTest : public BIGENDIANBUFFERTEST
{
};
}  // namespace

TEST_F(XBufferTest, TypedAddLayouts)
{
  struct Case
  {
    const char* name;
    std::function<bool(XBUFFER&)> add;
    V bytes;
  };
  const Case cases[] = {
      {"byte", [](XBUFFER& b) { return b.Add(static_cast<unsigned char>(0xAB)); }, {0xAB}},
      {"16-bit", [](XBUFFER& b) { return b.Add(static_cast<unsigned short>(0x0102)); }, {0x01, 0x02}},
      {"32-bit", [](XBUFFER& b) { return b.Add(0x01020304u); }, {0x01, 0x02, 0x03, 0x04}},
      {"signed 32-bit", [](XBUFFER& b) { return b.Add(-2); }, {0xFF, 0xFF, 0xFF, 0xFE}},
      {"64-bit", [](XBUFFER& b) { return b.Add(0x0102030405060708ULL); }, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"float", [](XBUFFER& b) { return b.Add(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
      {"double", [](XBUFFER& b) { return b.Add(1.0); }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
  };
  for(const Case& c : cases)
  {
    XBUFFER b;
    ASSERT_TRUE(c.add(b)) << c.name;
    EXPECT_EQ(Bytes(b), c.bytes) << c.name;
  }
}

TEST_F(XBufferTest, MachineOrderWhenFlagCleared)
{
  // With the flag cleared, integers go in the machine's own byte order, which memcpy of the native
  // value reproduces.
  XBUFFER::SetHardwareUseLittleEndian(false);
  XBUFFER b;
  ASSERT_TRUE(b.Add(0x01020304u));
  unsigned int native = 0x01020304u;
  V expected(4);
  memcpy(expected.data(), &native, 4);
  EXPECT_EQ(Bytes(b), expected);
}

TEST_F(XBufferTest, TypedRoundTrips)
{
  XBUFFER b;
  ASSERT_TRUE(b.Add(static_cast<unsigned char>(7)));
  ASSERT_TRUE(b.Add(static_cast<short>(-3)));
  ASSERT_TRUE(b.Add(0xDEADBEEFu));
  ASSERT_TRUE(b.Add(-5LL));
  ASSERT_TRUE(b.Add(2.5f));
  ASSERT_TRUE(b.Add(-0.25));
  // 1 + 2 + 4 + 8 + 4 + 8 = 27 bytes, with no padding between values.
  ASSERT_EQ(b.GetSize(), 1u + 2 + 4 + 8 + 4 + 8);

  // Sequential reads from the current position.
  unsigned char u8 = 0;
  short s16 = 0;
  unsigned int u32 = 0;
  long long s64 = 0;
  float f = 0;
  double d = 0;
  b.ResetPosition();
  ASSERT_TRUE(b.Get(u8));
  ASSERT_TRUE(b.Get(s16));
  ASSERT_TRUE(b.Get(u32));
  ASSERT_TRUE(b.Get(s64));
  ASSERT_TRUE(b.Get(f));
  ASSERT_TRUE(b.Get(d));
  EXPECT_EQ(u8, 7);
  EXPECT_EQ(s16, -3);
  EXPECT_EQ(u32, 0xDEADBEEFu);
  EXPECT_EQ(s64, -5);
  EXPECT_EQ(f, 2.5f);
  EXPECT_EQ(d, -0.25);
  EXPECT_EQ(b.GetPosition(), b.GetSize());
  // With the position at the end, any further read fails.
  EXPECT_FALSE(b.Get(u8));

  // Removal from the front consumes the same values.
  ASSERT_TRUE(b.Extract(u8));
  ASSERT_TRUE(b.Extract(s16));
  ASSERT_TRUE(b.Extract(u32));
  ASSERT_TRUE(b.Extract(s64));
  ASSERT_TRUE(b.Extract(f));
  ASSERT_TRUE(b.Extract(d));
  EXPECT_EQ(s64, -5);
  EXPECT_EQ(d, -0.25);
  EXPECT_TRUE(b.IsEmpty());
}

TEST_F(XBufferTest, InsertRules)
{
  XBUFFER empty;
  // Insertion goes before an existing byte, so an empty buffer and index 3 of three bytes are both
  // refused.
  EXPECT_FALSE(empty.Insert(static_cast<unsigned char>(9), 0));

  XBUFFER three;
  const unsigned char abc[] = {1, 2, 3};
  three.Add(abc, 3);
  EXPECT_FALSE(three.Insert(static_cast<unsigned char>(9), 3));
  EXPECT_TRUE(three.Insert(static_cast<unsigned char>(9), 1));
  EXPECT_EQ(Bytes(three), (V{1, 9, 2, 3}));
  // A null source or null buffer is refused.
  EXPECT_FALSE(three.Insert(static_cast<const unsigned char*>(nullptr), 2, 0));
  EXPECT_FALSE(three.Insert(static_cast<XBUFFER*>(nullptr), 0));

  XBUFFER zeros(4, false);
  ASSERT_TRUE(zeros.Insert(0x01020304u, 2));
  EXPECT_EQ(Bytes(zeros), (V{0, 0, 1, 2, 3, 4, 0, 0}));

  XBUFFER other;
  other.Add(abc, 2);
  ASSERT_TRUE(zeros.Insert(other, 0));
  EXPECT_EQ(Bytes(zeros), (V{1, 2, 0, 0, 1, 2, 3, 4, 0, 0}));
  // Inserting at index 9 of ten bytes gives 14; byte 12 is the float's last byte and byte 13 is
  // the zero that was at index 9.
  ASSERT_TRUE(zeros.Insert(1.0f, 9));
  EXPECT_EQ(zeros.GetSize(), 14u);
  EXPECT_EQ(zeros.Get()[12], 0x3F);
  EXPECT_EQ(zeros.Get()[13], 0);
}

TEST_F(XBufferTest, ExtractClipsAndReportsCount)
{
  XBUFFER b;
  const unsigned char five[] = {1, 2, 3, 4, 5};
  b.Add(five, 5);
  unsigned char target[10] = {};
  // Extract returns how many bytes it removed: from index 2 of five bytes only 3 exist, although
  // 10 were asked for.
  EXPECT_EQ(b.Extract(target, 2, 10), 3u);
  EXPECT_EQ(Bytes(b), (V{1, 2}));
  EXPECT_EQ(target[0], 3);
  EXPECT_EQ(target[2], 5);
  EXPECT_EQ(b.Extract(target, 2, 1), 0u);
  // A null target still removes the bytes, discarding them.
  EXPECT_EQ(b.Extract(nullptr, 0, 1), 1u);
  EXPECT_EQ(Bytes(b), (V{2}));

  // A typed removal needs all its bytes and otherwise changes nothing.
  unsigned int value = 77;
  EXPECT_FALSE(b.Extract(value));
  EXPECT_EQ(value, 77u);
  EXPECT_EQ(Bytes(b), (V{2}));
  double d = 0;
  // A typed removal at an index also needs all its bytes, and an index past the end is refused.
  EXPECT_FALSE(b.Extract(d, 0));
  unsigned char byte = 0;
  EXPECT_FALSE(b.Extract(byte, 1));
  EXPECT_TRUE(b.Extract(byte, 0));
  EXPECT_EQ(byte, 2);
  EXPECT_TRUE(b.IsEmpty());
}

TEST_F(XBufferTest, PositionRules)
{
  // Any change of size on a buffer holding bytes resets the position.
  XBUFFER ten(10, false);
  ten.SetPosition(3);
  ten.Add(static_cast<unsigned char>(1));
  EXPECT_EQ(ten.GetPosition(), 0u);

  // On an empty buffer a position past the new end moves to the last byte.
  XBUFFER empty;
  empty.SetPosition(8);
  const unsigned char two[] = {1, 2};
  empty.Add(two, 2);
  EXPECT_EQ(empty.GetPosition(), 1u);

  // Writing at the current position advances it; an explicit one does not.
  XBUFFER six(6, false);
  six.SetPosition(2);
  const unsigned char four[] = {9, 8, 7, 6};
  // Index -1 means the current position: the bytes go at 2 to 5 and the position moves to 6.
  EXPECT_TRUE(six.Set(four, 4, -1));
  EXPECT_EQ(six.GetPosition(), 6u);
  EXPECT_EQ(Bytes(six), (V{0, 0, 9, 8, 7, 6}));
  EXPECT_FALSE(six.Set(static_cast<unsigned char>(1), -1));
  EXPECT_TRUE(six.Set(static_cast<unsigned short>(0x0A0B), 0));
  EXPECT_EQ(six.GetPosition(), 6u);
  EXPECT_EQ(Bytes(six), (V{0x0A, 0x0B, 9, 8, 7, 6}));
  // A 32-bit write at index 3 of six bytes would run past the end, so nothing is written.
  EXPECT_FALSE(six.Set(0u, 3));
  // A null source writes zeros over the two bytes at index 4.
  EXPECT_TRUE(six.Set(static_cast<const unsigned char*>(nullptr), 2, 4));
  EXPECT_EQ(Bytes(six), (V{0x0A, 0x0B, 9, 8, 0, 0}));

  // A read at an explicit position leaves the position after it.
  unsigned short w = 0;
  EXPECT_TRUE(six.Get(w, 0));
  EXPECT_EQ(w, 0x0A0B);
  EXPECT_EQ(six.GetPosition(), 2u);
  // A failed read leaves the position where it was.
  EXPECT_FALSE(six.Get(w, 5));
  EXPECT_EQ(six.GetPosition(), 2u);

  // GetByte moves the position past the byte; out of range it returns 0 and leaves the position.
  EXPECT_EQ(six.GetByte(2), 9);
  EXPECT_EQ(six.GetPosition(), 3u);
  EXPECT_EQ(six.GetByte(6), 0);
  EXPECT_EQ(six.GetPosition(), 3u);
}

TEST_F(XBufferTest, StorageOperations)
{
  XBUFFER b(4, false);
  EXPECT_EQ(Bytes(b), (V{0, 0, 0, 0}));
  EXPECT_TRUE(b.Fill(0x5A));
  const unsigned char same[] = {0x5A, 0x5A, 0x5A, 0x5A};
  EXPECT_TRUE(b.Compare(same, 4));
  // Compare needs equal sizes as well as equal bytes.
  EXPECT_FALSE(b.Compare(same, 3));
  EXPECT_FALSE(b.Compare(nullptr, 4));

  XBUFFER other;
  other.Add(same, 4);
  EXPECT_TRUE(b.Compare(&other));
  EXPECT_FALSE(b.Compare(static_cast<XBUFFER*>(nullptr)));

  const unsigned char seq[] = {1, 2, 3};
  XBUFFER r;
  r.Add(seq, 3);
  EXPECT_TRUE(r.Reverse());
  EXPECT_EQ(Bytes(r), (V{3, 2, 1}));

  // Resize keeps the leading bytes and zero-fills the rest.
  EXPECT_TRUE(r.Resize(5));
  EXPECT_EQ(Bytes(r), (V{3, 2, 1, 0, 0}));
  EXPECT_TRUE(r.Resize(2));
  EXPECT_EQ(Bytes(r), (V{3, 2}));

  // SetSize only shrinks within the storage held.
  EXPECT_TRUE(r.SetSize(1));
  EXPECT_EQ(r.GetSize(), 1u);
  // After Resize(2), SetSize can go back up to 2 but not to 3.
  EXPECT_FALSE(r.SetSize(3));
  EXPECT_TRUE(r.SetSize(2));

  EXPECT_TRUE(r.Empty());
  EXPECT_TRUE(r.IsEmpty());
  // An empty buffer has no storage pointer, and adding a null source or zero bytes fails.
  EXPECT_EQ(r.Get(), nullptr);
  EXPECT_FALSE(r.Fill(1));
  EXPECT_FALSE(r.Add(static_cast<const unsigned char*>(nullptr), 3));
  EXPECT_FALSE(r.Add(seq, 0));
}

TEST_F(XBufferTest, Padding)
{
  struct Case
  {
    XBUFFER_PADDINGTYPE type;
    unsigned int size;
    V tail;
  };
  // Each row fills 13 or 14 bytes up to a 16-byte block. A buffer already 16 bytes long takes a
  // whole extra block of 16 bytes of 0x10 under PKCS7.
  const Case cases[] = {
      {XBUFFER_PADDINGTYPE_ZEROS, 13, {0, 0, 0}},
      {XBUFFER_PADDINGTYPE_SPACES, 13, {0x20, 0x20, 0x20}},
      {XBUFFER_PADDINGTYPE_ANSIX923, 13, {0, 0, 3}},
      {XBUFFER_PADDINGTYPE_PKCS7, 13, {3, 3, 3}},
      {XBUFFER_PADDINGTYPE_PKCS5, 14, {2, 2}},
      {XBUFFER_PADDINGTYPE_ISOIEC7816_4, 13, {0x80, 0, 0}},
      {XBUFFER_PADDINGTYPE_PKCS7, 16, V(16, 0x10)},
  };
  for(const Case& c : cases)
  {
    XBUFFER b(c.size, false);
    b.Fill(0xEE);
    ASSERT_TRUE(b.AddPadding(16, c.type)) << c.type;
    EXPECT_TRUE(b.IsPadded());
    EXPECT_EQ(b.GetPaddingSize(), c.tail.size());
    V all = Bytes(b);
    EXPECT_EQ(V(all.begin() + c.size, all.end()), c.tail) << c.type;
    // A buffer already padded refuses more padding until RemovePadding restores the original size.
    EXPECT_FALSE(b.AddPadding(16, c.type));
    EXPECT_TRUE(b.RemovePadding());
    EXPECT_EQ(b.GetSize(), c.size);
    EXPECT_FALSE(b.IsPadded());
    EXPECT_FALSE(b.RemovePadding());
  }

  XBUFFER b(3, false);
  // An unknown type (9) or a block size of 0 is refused and the buffer is left as it was.
  EXPECT_FALSE(b.AddPadding(8, 9));
  EXPECT_FALSE(b.IsPadded());
  EXPECT_EQ(b.GetSize(), 3u);
  EXPECT_FALSE(b.AddPadding(0, XBUFFER_PADDINGTYPE_ZEROS));
}

TEST_F(XBufferTest, DecodeBCD)
{
  const unsigned char bcd[] = {0x12, 0x34, 0x1A, 0x99, 0x00, 0x12, 0x34, 0x56, 0x78, 0x90};
  XBUFFER b;
  b.Add(bcd, sizeof(bcd));
  // Each byte holds two decimal digits, so 0x12 0x34 read as four digits give 1234.
  EXPECT_EQ(b.DecodeBCD(0, 2), 1234u);
  // A nibble above 9, such as the A in 0x1A, makes the whole result 0.
  EXPECT_EQ(b.DecodeBCD(2, 2), 0u);
  EXPECT_EQ(b.DecodeBCD(3, 2), 9900u);
  // A range running past the end, or starting at the end, also gives 0.
  EXPECT_EQ(b.DecodeBCD(9, 2), 0u);
  EXPECT_EQ(b.DecodeBCD(10, 1), 0u);
  // Six bytes from index 4 give the twelve digits 001234567890.
  EXPECT_EQ(b.DecodeBCDLong(4, 6), 1234567890ULL);

  XBUFFER high;
  high.Add(static_cast<unsigned char>(0xA1));
  EXPECT_EQ(high.DecodeBCD(0, 1), 0u);
}

TEST_F(XBufferTest, BitPacking)
{
  XBUFFER b;
  // AddBits needs a width set first.
  EXPECT_FALSE(b.AddBits(1));
  ASSERT_TRUE(b.SetBitsPerValue(12));
  // 0xABC fills one byte and the top half of the next, leaving 4 free bits. 0xDEF then fills those
  // 4 bits and one more byte, so 24 bits pack into AB CD EF.
  ASSERT_TRUE(b.AddBits(0xABC));
  EXPECT_EQ(b.GetFreeBits(), 4);
  ASSERT_TRUE(b.AddBits(0xDEF));
  EXPECT_EQ(b.GetFreeBits(), 0);
  EXPECT_EQ(Bytes(b), (V{0xAB, 0xCD, 0xEF}));
  ASSERT_TRUE(b.AddBits(0x123));
  // 0x123 starts a new byte pair, leaving the low nibble of 0x30 free.
  EXPECT_EQ(Bytes(b), (V{0xAB, 0xCD, 0xEF, 0x12, 0x30}));

  // Nine-bit codes run on without gaps: 8 codes fill 9 bytes.
  XBUFFER nine;
  ASSERT_TRUE(nine.SetBitsPerValue(9));
  for(int c = 0; c < 8; c++) ASSERT_TRUE(nine.AddBits(0x1FF));
  EXPECT_EQ(Bytes(nine), V(9, 0xFF));
  EXPECT_EQ(nine.GetFreeBits(), 0);

  XBUFFER sixteen;
  ASSERT_TRUE(sixteen.SetBitsPerValue(16));
  ASSERT_TRUE(sixteen.AddBits(0xBEEF));
  EXPECT_EQ(Bytes(sixteen), (V{0xBE, 0xEF}));

  // Widths 4 and 17 are refused, while 9, 12 and 16 are accepted above.
  EXPECT_FALSE(b.SetBitsPerValue(4));
  EXPECT_FALSE(b.SetBitsPerValue(17));

  // In place: the same layout written over zeros from the current position.
  XBUFFER in(3, false);
  ASSERT_TRUE(in.SetBitsPerValue(12));
  ASSERT_TRUE(in.SetBits(0xABC));
  ASSERT_TRUE(in.SetBits(0xDEF));
  EXPECT_EQ(Bytes(in), (V{0xAB, 0xCD, 0xEF}));
  // Three zeros hold exactly two 12-bit values, so a third finds no room.
  EXPECT_FALSE(in.SetBits(0x123));

  // The high bits of a continued value need a byte before the position.
  XBUFFER start(2, false);
  start.SetBitsPerValue(12);
  start.SetFreeBits(4);
  // With 4 free bits, the value's high bits would go into the byte before the position, and at
  // position 0 there is none.
  EXPECT_FALSE(start.SetBits(0xABC, 0));
  EXPECT_EQ(Bytes(start), (V{0, 0}));

  // Only the low bits of one byte can be free: a larger count is refused and
  // packing goes on as before.
  XBUFFER far;
  ASSERT_TRUE(far.SetBitsPerValue(12));
  ASSERT_TRUE(far.AddBits(0xABC));
  EXPECT_FALSE(far.SetFreeBits(200));
  EXPECT_EQ(far.GetFreeBits(), 4);
  ASSERT_TRUE(far.AddBits(0xDEF));
  EXPECT_EQ(Bytes(far), (V{0xAB, 0xCD, 0xEF}));
  // Eight, a whole byte, is accepted, unlike 200.
  EXPECT_TRUE(far.SetFreeBits(8));
}

#include "XString.h"

TEST_F(XBufferTest, StringForms)
{
  XSTRING ab(u"Ab");
  XBUFFER added;
  ASSERT_TRUE(added.Add(ab));
  // Add writes each character as four bytes, low byte first.
  EXPECT_EQ(Bytes(added), (V{0x41, 0, 0, 0, 0x62, 0, 0, 0}));

  XBUFFER set(8, false);
  ASSERT_TRUE(set.Set(ab, 0));
  // Set writes each character as four bytes, most significant first, so two characters need 8
  // bytes and 7 are too few.
  EXPECT_EQ(Bytes(set), (V{0, 0, 0, 0x41, 0, 0, 0, 0x62}));
  XBUFFER tooshort(7, false);
  EXPECT_FALSE(tooshort.Set(ab, 0));

  // Get writes into a string that already holds the characters.
  XSTRING target(u"xyz");
  // Two characters from index 0 overwrite the first two of xyz, and the position moves past the 8
  // bytes read.
  ASSERT_TRUE(set.Get(target, 2, 0));
  EXPECT_EQ(target, XSTRING(u"Abz"));
  EXPECT_EQ(set.GetPosition(), 8u);
  XSTRING small(u"q");
  // The target must already be long enough, and the buffer must hold all the characters asked for;
  // either failure leaves the string unchanged.
  EXPECT_FALSE(set.Get(small, 2, 0));
  EXPECT_EQ(small, XSTRING(u"q"));
  XSTRING three(u"abc");
  EXPECT_FALSE(set.Get(three, 3, 0));
  EXPECT_EQ(three, XSTRING(u"abc"));

  XBUFFER inserted(2, false);
  ASSERT_TRUE(inserted.Insert(ab, 1));
  // Inserting before index 1 puts the 8 bytes between the two zeros, in the same order Add uses.
  EXPECT_EQ(Bytes(inserted), (V{0, 0x41, 0, 0, 0, 0x62, 0, 0, 0, 0}));
  XSTRING empty;
  EXPECT_FALSE(inserted.Add(empty));
  EXPECT_FALSE(inserted.Insert(empty, 0));

  // Extract reads what Add wrote, and refuses a short buffer untouched.
  XSTRING out(u"old");
  ASSERT_TRUE(added.Extract(out, 0, 2));
  EXPECT_EQ(out, XSTRING(u"Ab"));
  EXPECT_TRUE(added.IsEmpty());
  XBUFFER partial;
  partial.Add(ab);
  // Three characters need 12 bytes and only 8 exist; the buffer is untouched but the target string
  // is emptied.
  EXPECT_FALSE(partial.Extract(out, 0, 3));
  EXPECT_TRUE(out.IsEmpty());
  EXPECT_EQ(partial.GetSize(), 8u);
}

TEST_F(XBufferTest, Base64)
{
  const struct
  {
    V bytes;
    const XCHAR* text;
  } cases[] = {{{'M', 'a', 'n'}, u"TWFu"}, {{'M', 'a'}, u"TWE="}, {{'M'}, u"TQ=="}, {{0x00, 0xFF, 0x80}, u"AP+A"}};
  for(const auto& c : cases)
  {
    XBUFFER b;
    b.Add(c.bytes.data(), static_cast<unsigned int>(c.bytes.size()));
    XSTRING text;
    ASSERT_TRUE(b.ConvertToBase64(text));
    EXPECT_EQ(text, XSTRING(c.text));
    XBUFFER back;
    // The stray byte shows that decoding replaces the buffer's contents.
    back.Add(static_cast<unsigned char>(0x99));
    ASSERT_TRUE(back.ConvertFromBase64(text));
    EXPECT_EQ(Bytes(back), c.bytes);
  }
  XBUFFER empty;
  XSTRING text(u"x");
  // Encoding an empty buffer fails and empties the text, and decoding an empty string fails.
  EXPECT_FALSE(empty.ConvertToBase64(text));
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_FALSE(empty.ConvertFromBase64(XSTRING()));
}

TEST_F(XBufferTest, StringBufferConversions)
{
  // Bytes widened one per character, zeros included.
  XBUFFER raw;
  const unsigned char bytes[] = {'h', 0, 0xE9};
  raw.Add(bytes, 3);
  XSTRING s;
  ASSERT_TRUE(s.Set(raw));
  EXPECT_EQ(s.GetSize(), 3u);
  EXPECT_EQ(s.Get()[2], 0xE9);
  ASSERT_TRUE(s.Add(raw));
  EXPECT_EQ(s.GetSize(), 6u);
  XBUFFER none;
  // An empty buffer sets the string to empty and still succeeds.
  EXPECT_TRUE(s.Set(none));
  EXPECT_EQ(s.GetSize(), 0u);

  // UTF-8 with its terminating zero.
  XSTRING euro(u"a\u20ac");
  XBUFFER utf8;
  ASSERT_TRUE(euro.ConvertToUTF8(utf8));
  EXPECT_EQ(Bytes(utf8), (V{'a', 0xE2, 0x82, 0xAC, 0}));
  XSTRING decoded;
  // Dropping the terminating zero leaves the four UTF-8 bytes of the two characters to decode.
  utf8.SetSize(4);
  ASSERT_TRUE(decoded.ConvertFromUTF8(utf8));
  EXPECT_EQ(decoded, euro);
  EXPECT_FALSE(XSTRING().ConvertToUTF8(utf8));

  // The 32-bit big-endian form and back.
  XBUFFER words;
  ASSERT_TRUE(euro.ConvertToXBUFFER(words));
  EXPECT_EQ(Bytes(words), (V{0, 0, 0, 'a', 0, 0, 0x20, 0xAC}));
  XSTRING back(u"longer text");
  // Decoding replaces the longer text instead of writing over its start.
  ASSERT_TRUE(back.ConvertFromXBUFFER(words));
  EXPECT_EQ(back, euro);
  XSTRING untouched;
  XBUFFER keep(3, false);
  // An empty string succeeds and leaves the buffer's 3 bytes in place.
  EXPECT_TRUE(XSTRING().ConvertToXBUFFER(keep));
  EXPECT_EQ(keep.GetSize(), 3u);

  // Hexadecimal pairs.
  XSTRING hex(u"00A1ff7e");
  XBUFFER fromhex;
  ASSERT_TRUE(hex.ConvertHexStringToBuffer(fromhex));
  EXPECT_EQ(Bytes(fromhex), (V{0x00, 0xA1, 0xFF, 0x7E}));
  XSTRING tohex;
  // The flag picks uppercase or lowercase hex digits.
  ASSERT_TRUE(tohex.ConvertHexStringFromBuffer(fromhex, true));
  EXPECT_EQ(tohex, XSTRING(u"00A1FF7E"));
  ASSERT_TRUE(tohex.ConvertHexStringFromBuffer(fromhex, false));
  EXPECT_EQ(tohex, XSTRING(u"00a1ff7e"));
}

// Spare room at the end and bytes taken from the front share one storage:
// a long mixed run of appends, removals at the front and inside, inserts,
// resizes and shrinks keeps the bytes a plain vector keeps.
TEST_F(XBufferTest, MixedGrowthAndRemovalKeepTheBytes)
{
  XBUFFER b;
  V model;
  uint32_t state = 7;
  // The fixed seed repeats the same run each time; chunks are 1 to 40 bytes.
  auto next = [&state](uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % n;
  };
  for (int round = 0; round < 20000; round++)
  {
    unsigned char chunk[64];
    unsigned n = 1 + next(40);
    for (unsigned c = 0; c < n; c++)
      chunk[c] = (unsigned char)next(256);
    // Of eight choices, three append, two remove from the front, and one each removes inside,
    // inserts or resizes.
    switch (next(8))
    {
      case 0:
      case 1:
      case 2:
        ASSERT_TRUE(b.Add(chunk, n));
        model.insert(model.end(), chunk, chunk + n);
        break;
      case 3:
      case 4:
      {
        unsigned char got[64];
        unsigned taken = b.Extract(got, 0, n);
        // Removal from the front is clipped to what the buffer holds.
        ASSERT_EQ(taken, std::min<size_t>(n, model.size()));
        ASSERT_TRUE(std::equal(got, got + taken, model.begin()));
        model.erase(model.begin(), model.begin() + taken);
        break;
      }
      case 5:
        if (!model.empty())
        {
          // The index is always inside the buffer, and the count taken is clipped at its end.
          unsigned index = next((uint32_t)model.size());
          unsigned taken = b.Extract(nullptr, index, n);
          ASSERT_EQ(taken, std::min<size_t>(n, model.size() - index));
          model.erase(model.begin() + index, model.begin() + index + taken);
        }
        break;
      case 6:
        if (!model.empty())
        {
          unsigned index = next((uint32_t)model.size());
          ASSERT_TRUE(b.Insert(chunk, n, index));
          model.insert(model.begin() + index, chunk, chunk + n);
        }
        break;
      default:
      {
        // New sizes range from 0 up to about twice the current size, so the buffer both grows and
        // shrinks.
        unsigned size = next(2 * (uint32_t)model.size() + 8);
        ASSERT_TRUE(b.Resize(size));
        model.resize(size, 0);
        // Shrinking within the last size and back exposes no other bytes.
        if (size > 2)
        {
          ASSERT_TRUE(b.SetSize(size - 2));
          ASSERT_TRUE(b.SetSize(size));
          ASSERT_FALSE(b.SetSize(size + 1));
        }
        break;
      }
    }
    // The full bytes are compared after every round, so the first diverging round is reported.
    ASSERT_EQ(Bytes(b), model) << "round " << round;
  }
}
