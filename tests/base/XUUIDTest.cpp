/*
 * Checks the identifier type's text form, copying, emptying and field access, and then the free
 * helpers for byte swapping, rounding, splitting integer and fraction parts, and packed decimal,
 * each against fixed tables.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/XString.h"
#include "base/XUUID.h"

TEST(XUUID, TextForm)
{
  const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  XUUID id;
  XSTRING text;
  EXPECT_TRUE(id.GetToString(text));
  // A default identifier is all zeros. It prints as groups of 8, 4, 4 and 16 hex digits.
  EXPECT_EQ(std::u16string(text.Get()), u"00000000-0000-0000-0000000000000000");

  EXPECT_TRUE(id.Set(0x12345678, 0x9ABC, 0xDEF0, bytes));
  XSTRING out;
  EXPECT_TRUE(id.GetToString(out));
  // The Data4 bytes print in array order after the last dash, and the wider fields print in
  // uppercase hex.
  EXPECT_EQ(std::u16string(out.Get()), u"12345678-9ABC-DEF0-0102030405060708");

  XUUID copy;
  EXPECT_TRUE(copy.CopyFrom(id));
  EXPECT_EQ(copy.GetData1(), 0x12345678u);
  EXPECT_EQ(copy.GetData2(), 0x9ABC);
  EXPECT_EQ(copy.GetData3(), 0xDEF0);
  EXPECT_EQ(copy.GetData4()[7], 8);
  XUUID other;
  EXPECT_TRUE(id.CopyTo(other));
  EXPECT_EQ(other.GetData4()[0], 1);
  other.Empty();
  EXPECT_EQ(other.GetData1(), 0u);
  EXPECT_EQ(other.GetData4()[0], 0);
  EXPECT_FALSE(other.SetData4(nullptr));
}

TEST(XNumeric, SwapsRoundingAndParts)
{
  EXPECT_EQ(SwapWORD(0x1234), 0x3412);
  EXPECT_EQ(SwapDWORD(0x12345678u), 0x78563412u);
  EXPECT_EQ(SwapQWORD(0x0102030405060708ull), 0x0807060504030201ull);

  struct { float in; float out; } rounds[] = {{2.5f, 3}, {-2.5f, -3}, {-2.4f, -2}, {2.4f, 2}, {0, 0}, {-0.5f, -1}};
  // Halves round away from zero: 2.5 gives 3, -2.5 gives -3 and -0.5 gives -1.
  for (auto& row : rounds) EXPECT_EQ(RoundFloat(row.in), row.out) << row.in;

  // Both parts keep the sign, so -2.75 splits into -2 and -0.75.
  EXPECT_EQ(GetIntegerPart(-2.75), -2.0);
  EXPECT_EQ(GetFractionPart(-2.75), -0.75);
  EXPECT_EQ(GetIntegerPart(3.5), 3.0);
  EXPECT_EQ(GetFractionPart(3.5), 0.5);
}

TEST(XNumeric, PackedBCD)
{
  struct { uint32_t value; uint64_t bcd; } table[] = {
    {1234, 0x1234}, {0, 0}, {9, 9}, {10, 0x10}, {4294967295u, 0x4294967295ull}};
  for (auto& row : table)
  {
    // Each decimal digit takes one nibble, so 4294967295 needs ten nibbles and a 64-bit result.
    EXPECT_EQ(DWORDToBCD(row.value), row.bcd) << row.value;
    EXPECT_EQ(BCDToDWORD(row.bcd), row.value) << row.value;
  }
  // A nibble above 9 is taken at its value.
  EXPECT_EQ(BCDToDWORD(0x1A), 20u);
}
