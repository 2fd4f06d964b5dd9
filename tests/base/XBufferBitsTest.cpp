/*
 * Tests XBUFFERBITS, a cursor that reads and writes bits of an XBUFFER most significant first,
 * including Exp-Golomb codes through GetUE/GetSE and SetUE/SetSE. FillBits turns a string of '0'
 * and '1' into a buffer, so each Exp-Golomb case is checked both ways: decoding those bits and
 * encoding the value over zeros to the same bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XBufferBits.h"

namespace
{
// Packs a string of '0' and '1' into bytes, most significant bit first.
void FillBits(XBUFFER& b, const std::string& bits)
{
  // Rounds up to whole bytes (9 bits give 2) and leaves unused trailing bits zero.
  std::vector<unsigned char> bytes((bits.size() + 7) / 8, 0);
  for(size_t c = 0; c < bits.size(); c++)
    if(bits[c] == '1') bytes[c / 8] |= static_cast<unsigned char>(0x80 >> (c % 8));
  b.Empty();
  b.Add(bytes.data(), static_cast<unsigned int>(bytes.size()));
}
}  // namespace

TEST(XBufferBits, BitsMostSignificantFirst)
{
  XBUFFER b;
  const unsigned char bytes[] = {0xA0, 0x00};
  b.Add(bytes, 2);
  XBUFFERBITS r(&b);
  EXPECT_TRUE(r.IsByteAligned());
  EXPECT_EQ(r.GetBit(), 1u);
  EXPECT_EQ(r.GetBit(), 0u);
  EXPECT_EQ(r.GetBit(), 1u);
  EXPECT_EQ(r.GetBitPosition(), 3u);
  EXPECT_FALSE(r.IsByteAligned());
  for(int c = 0; c < 5; c++) EXPECT_EQ(r.GetBit(), 0u);
  EXPECT_TRUE(r.IsByteAligned());
  EXPECT_EQ(r.GetBytePosition(), 1u);

  // Seek takes a byte and a bit offset; Seek(0, 8) lands on byte 1, while byte 3 of a two-byte
  // buffer is refused.
  EXPECT_TRUE(r.Seek(0, 0));
  EXPECT_EQ(r.GetBits(0), 0u);
  EXPECT_EQ(r.GetBytePosition(), 0u);
  EXPECT_EQ(r.PeekBits(4), 0xAu);
  EXPECT_EQ(r.PeekBit(), 1u);
  EXPECT_EQ(r.GetBitPosition(), 0u);
  r.SkipBits(2);
  // After skipping 2 bits of 1010 0000, the next six are 100000, which is 0x20.
  EXPECT_EQ(r.GetBits(6), 0x20u);
  EXPECT_TRUE(r.Seek(0, 8));
  EXPECT_EQ(r.GetBit(), 0u);
  EXPECT_EQ(r.GetBytePosition(), 1u);
  EXPECT_FALSE(r.Seek(3, 0));
}

TEST(XBufferBits, ReadingPastTheEnd)
{
  XBUFFER b;
  b.Add(static_cast<unsigned char>(0xC3));
  XBUFFERBITS r(&b);
  // Missing bits read as zero, so 0xC3 read as 16 bits gives 0xC300. IsEnd holds at the end, and
  // IsPastEnd only after reading beyond it.
  EXPECT_EQ(r.GetBits(16), 0xC300u);
  EXPECT_TRUE(r.IsEnd());
  EXPECT_FALSE(r.IsPastEnd());
  EXPECT_EQ(r.GetBit(), 0u);
  EXPECT_TRUE(r.IsPastEnd());
  EXPECT_EQ(r.PeekBits(32), 0u);

  XBUFFER empty;
  XBUFFERBITS e(&empty);
  EXPECT_TRUE(e.IsEnd());
  EXPECT_EQ(e.GetUE(), 0u);
  XBUFFERBITS none(nullptr);
  EXPECT_EQ(none.GetBits(8), 0u);
  EXPECT_FALSE(none.SetBit(1));
}

TEST(XBufferBits, ExpGolombCodes)
{
  struct Case
  {
    const char* bits;
    unsigned int ue;
    int se;
  };
  const Case cases[] = {
      {"1", 0, 0},         {"010", 1, 1},        {"011", 2, -1},          {"00100", 3, 2},
      {"00101", 4, -2},    {"00110", 5, 3},      {"00111", 6, -3},        {"0001000", 7, 4},
      {"000011111", 30, -15}, {"00000000100000000", 255, 128},
  };
  for(const Case& c : cases)
  {
    XBUFFER b;
    FillBits(b, c.bits);
    XBUFFERBITS r(&b);
    EXPECT_EQ(r.GetUE(), c.ue) << c.bits;
    // The reader stops exactly at the end of the code, so bits consumed equal the string's length.
    EXPECT_EQ(r.GetBytePosition() * 8 + r.GetBitPosition(), std::string(c.bits).size()) << c.bits;
    XBUFFERBITS s(&b);
    EXPECT_EQ(s.GetSE(), c.se) << c.bits;

    // The writers produce the same bits over a zeroed buffer of that size.
    XBUFFER w(b.GetSize(), false);
    XBUFFERBITS wu(&w);
    wu.SetUE(c.ue);
    EXPECT_TRUE(w.Compare(&b)) << c.bits;
    XBUFFER w2(b.GetSize(), false);
    XBUFFERBITS ws(&w2);
    ws.SetSE(c.se);
    EXPECT_TRUE(w2.Compare(&b)) << c.bits;
  }
}

TEST(XBufferBits, WritingInPlace)
{
  XBUFFER b(2, false);
  b.Fill(0xFF);
  XBUFFERBITS w(&b);
  w.SetBits(4, 0x5);
  EXPECT_EQ(b.Get()[0], 0x5F);
  w.SetUE(4);  // 00101
  // 00101 lands in bits 4 to 8, giving 0101 0010 in byte 0; byte 1's top bit stays 1, so it is
  // still 0xFF.
  EXPECT_EQ(b.Get()[0], 0x52);
  EXPECT_EQ(b.Get()[1], 0xFF);
  w.SetBits(7, 0);
  // Nothing is written past the end and the buffer never grows.
  EXPECT_FALSE(w.SetBit(1));
  EXPECT_EQ(b.GetSize(), 2u);
  // The seven zero bits cleared bits 9 to 15 of 0xFF, leaving 1000 0000.
  EXPECT_EQ(b.Get()[1], 0x80);

  XBUFFERBITS r(&b);
  r.SkipBits(4);
  EXPECT_EQ(r.GetUE(), 4u);

  // Extreme values round-trip through the 64-bit code path.
  XBUFFER big(9, false);
  XBUFFERBITS wb(&big);
  wb.SetUE(0xFFFFFFFEu);
  XBUFFERBITS rb(&big);
  EXPECT_EQ(rb.GetUE(), 0xFFFFFFFEu);
}
