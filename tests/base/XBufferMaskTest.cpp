/*
 * Tests the mask form of XBUFFER, where each field letter of a mask takes the next variadic
 * argument. B, W and D integers go most significant byte first; L and F go low byte first. A takes
 * bytes with a count or X, S takes a string and V a variant. The fixture comes from
 * BIGENDIANBUFFERTEST and Bytes compares contents. The tests check the bytes written, round trips
 * through GetWithMask (which leaves the buffer) and ExtractWithMask (which consumes it), short or
 * left-over data on decoding, and the insert and set variants.
 */
#include <gtest/gtest.h>

#include "BigEndianBufferTest.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "XBuffer.h"
#include "XDateTime.h"
#include "XString.h"
#include "XVariant.h"

namespace
{
using V = std::vector<unsigned char>;

class XBufferMaskTest : public BIGENDIANBUFFERTEST
{
};

const unsigned char seven89[] = {7, 8, 9};
}  // namespace

TEST_F(XBufferMaskTest, EncodedLayouts)
{
  XSTRING two(u"Hi");
  XSTRING empty;
  struct Case
  {
    const char* name;
    std::function<bool(XBUFFER&)> encode;
    V bytes;
  };
  // A with a null source or no count writes nothing but still uses its argument, so the following
  // B gets its value. S writes two bytes per character and a two-byte zero. Characters that are
  // not field letters, lowercase included, are skipped. Each L or F uses exactly one argument,
  // which the LBFB row shows.
  const Case cases[] = {
      {"BWD", [](XBUFFER& b) { return b.AddWithMask(u"BWD", 1, 2, 3); }, {1, 0, 2, 0, 0, 0, 3}},
      {"A3", [](XBUFFER& b) { return b.AddWithMask(u"A3", seven89); }, {7, 8, 9}},
      {"AX", [](XBUFFER& b) { return b.AddWithMask(u"AX", seven89, 2); }, {7, 8}},
      {"A12 cut by null", [](XBUFFER& b) { return b.AddWithMask(u"A12B", nullptr, 5); }, {5}},
      {"A without length", [](XBUFFER& b) { return b.AddWithMask(u"AB", seven89, 6); }, {6}},
      {"S", [&two](XBUFFER& b) { return b.AddWithMask(u"S", &two); }, {'H', 0, 'i', 0, 0, 0}},
      {"S empty", [&empty](XBUFFER& b) { return b.AddWithMask(u"S", &empty); }, {0, 0}},
      {"F", [](XBUFFER& b) { return b.AddWithMask(u"F", 1.5); }, {0, 0, 0xC0, 0x3F}},
      {"L", [](XBUFFER& b) { return b.AddWithMask(u"L", 1LL); }, {1, 0, 0, 0, 0, 0, 0, 0}},
      {"skipped characters", [](XBUFFER& b) { return b.AddWithMask(u"b B-x9 W", 0xAB, 0x1234); }, {0xAB, 0x12, 0x34}},
      {"slots after L and F", [](XBUFFER& b) { return b.AddWithMask(u"LBFB", 2LL, 3, 0.0, 4); },
       {2, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4}},
      {"XSTRING mask", [](XBUFFER& b) {
         XSTRING mask(u"DB");
         return b.AddWithMask(&mask, 0x01020304, 5);
       }, {1, 2, 3, 4, 5}},
  };
  for(const Case& c : cases)
  {
    XBUFFER b;
    EXPECT_TRUE(c.encode(b)) << c.name;
    EXPECT_EQ(Bytes(b), c.bytes) << c.name;
  }

  XBUFFER b;
  // A mask with no field letter, whether lowercase, empty or null, answers false and adds nothing.
  EXPECT_FALSE(b.AddWithMask(u"bwd", 1, 2, 3));
  EXPECT_FALSE(b.AddWithMask(u""));
  EXPECT_FALSE(b.AddWithMask(static_cast<const XCHAR*>(nullptr)));
  EXPECT_TRUE(b.IsEmpty());
}

TEST_F(XBufferMaskTest, VariantLayouts)
{
  XVARIANT none;
  XVARIANT number;
  number = 0x01020304;
  XVARIANT text;
  text = u"ab";
  XBUFFER b;
  ASSERT_TRUE(b.AddWithMask(u"VVV", &none, &number, &text));
  V expected = {0, 0, 0, 0, 1, 0, 0, 0, 0,                 // null: type, flag, size
                0, 0, 0, 2, 0, 0, 0, 0, 4, 4, 3, 2, 1,     // integer in machine order
                0, 0, 0, 4, 0, 0, 0, 0, 4, 'a', 0, 'b', 0};  // string characters
  EXPECT_EQ(Bytes(b), expected);

  XVARIANT a, c, d;
  a = 99;
  // Extracting the null variant overwrites the earlier 99 with null.
  ASSERT_TRUE(b.ExtractWithMask(u"VVV", &a, &c, &d));
  EXPECT_TRUE(a.IsNull());
  EXPECT_EQ(a.GetType(), 0);
  EXPECT_EQ(static_cast<int>(c), 0x01020304);
  EXPECT_EQ(std::u16string(static_cast<const XCHAR*>(d)), u"ab");
}

TEST_F(XBufferMaskTest, RoundTripOfEveryField)
{
  XSTRING name(u"name\u00e9");
  XVARIANT when;
  XDATETIME date;
  date.SetYear(2024).SetMonth(3).SetDay(15).SetHours(14).SetMinutes(5).SetSeconds(9);
  when = date;
  XVARIANT ratio;
  ratio = 0.75f;

  XBUFFER b;
  ASSERT_TRUE(b.AddWithMask(u"A3BWDLFSVV", seven89, 0xF1, 0xBEEF, 0xCAFEBABE, -2LL, 2.5, &name, &when, &ratio));

  // Keeps a copy to show that GetWithMask reads without removing anything.
  XBUFFER before;
  before.Add(b);
  unsigned char raw[3] = {};
  unsigned char byte = 0;
  unsigned short word = 0;
  unsigned int dword = 0;
  long long qword = 0;
  float real = 0;
  XSTRING outname;
  XVARIANT outwhen, outratio;
  XSTRING mask(u"A3BWDLFSVV");
  ASSERT_TRUE(b.GetWithMask(&mask, raw, &byte, &word, &dword, &qword, &real, &outname, &outwhen, &outratio));
  EXPECT_TRUE(b.Compare(&before));
  EXPECT_EQ(memcmp(raw, seven89, 3), 0);
  EXPECT_EQ(byte, 0xF1);
  EXPECT_EQ(word, 0xBEEF);
  EXPECT_EQ(dword, 0xCAFEBABEu);
  EXPECT_EQ(qword, -2);
  EXPECT_EQ(real, 2.5f);
  EXPECT_EQ(outname, name);
  EXPECT_EQ(outwhen.GetType(), XVARIANT_TYPE_DATETIME);
  XSTRING text;
  outwhen.ToString(text);
  // The date variant reads back as day/month/year hours:minutes:seconds.
  EXPECT_EQ(std::u16string(text.Get()), u"15/03/2024 14:05:09");
  EXPECT_EQ(static_cast<float>(outratio), 0.75f);

  // Extract consumes the buffer.
  ASSERT_TRUE(b.ExtractWithMask(u"AXBWDLFSVV", raw, 3, &byte, &word, &dword, &qword, &real, &outname, &outwhen,
                                &outratio));
  EXPECT_TRUE(b.IsEmpty());
}

TEST_F(XBufferMaskTest, DecodingReportsLeftoversAndShortfalls)
{
  const unsigned char exact[] = {1, 0, 2};
  XBUFFER b;
  b.Add(exact, 3);
  unsigned char byte = 0;
  unsigned short word = 0;
  EXPECT_TRUE(b.ExtractWithMask(u"BW", &byte, &word));
  EXPECT_EQ(byte, 1);
  EXPECT_EQ(word, 2);

  const unsigned char more[] = {1, 0, 2, 5};
  b.Add(more, 4);
  // Both fields are filled, but the byte left over makes the answer false.
  EXPECT_FALSE(b.ExtractWithMask(u"BW", &byte, &word));
  EXPECT_EQ(Bytes(b), (V{5}));

  // Too few bytes for a field: the variable is not touched, the rest is
  // consumed, and the buffer ending empty still reports false.
  word = 77;
  EXPECT_FALSE(b.ExtractWithMask(u"W", &word));
  EXPECT_EQ(word, 77);
  EXPECT_TRUE(b.IsEmpty());

  // Raw bytes take what there is.
  unsigned char raw[4] = {};
  b.Add(exact, 3);
  // Only three bytes exist for A4, so all three are copied and the answer is false.
  EXPECT_FALSE(b.ExtractWithMask(u"A4", raw));
  EXPECT_EQ(raw[2], 2);

  // A string without its zero ends at the end of the data.
  const unsigned char unterminated[] = {'a', 0, 'b', 0, 'c'};
  b.Add(unterminated, 5);
  XSTRING s;
  EXPECT_FALSE(b.ExtractWithMask(u"S", &s));
  EXPECT_EQ(s, XSTRING(u"ab"));
  EXPECT_TRUE(b.IsEmpty());

  // A variant whose size runs past the data is left null.
  const unsigned char badvariant[] = {0, 0, 0, 2, 0, 0, 0, 0, 8, 1, 2, 3};
  b.Add(badvariant, sizeof(badvariant));
  XVARIANT v;
  v = 5;
  EXPECT_FALSE(b.ExtractWithMask(u"V", &v));
  EXPECT_TRUE(v.IsNull());
  EXPECT_TRUE(b.IsEmpty());

  // A date of the wrong size is refused.
  const unsigned char baddate[] = {0, 0, 0, 7, 0, 0, 0, 0, 2, 1, 2};
  b.Add(baddate, sizeof(baddate));
  EXPECT_FALSE(b.ExtractWithMask(u"V", &v));
  EXPECT_TRUE(v.IsNull());

  // A null mask fails, but an empty mask on an empty buffer succeeds, unlike AddWithMask.
  EXPECT_FALSE(b.ExtractWithMask(static_cast<const XCHAR*>(nullptr)));
  EXPECT_TRUE(b.ExtractWithMask(u""));
}

TEST_F(XBufferMaskTest, InsertAndSet)
{
  XBUFFER b(4, false);
  // Inserts the three field bytes before index 2 of four zeros, giving seven bytes.
  ASSERT_TRUE(b.InsertWithMask(u"BW", 2, 0xAA, 0xBBCC));
  EXPECT_EQ(Bytes(b), (V{0, 0, 0xAA, 0xBB, 0xCC, 0, 0}));
  // Index 7 equals the size, and insertion is only allowed before an existing byte.
  EXPECT_FALSE(b.InsertWithMask(u"B", 7, 1));
  XSTRING mask(u"B");
  ASSERT_TRUE(b.InsertWithMask(&mask, 0, 9));
  EXPECT_EQ(b.Get()[0], 9);

  // SetWithMask replaces the whole contents and returns the new size, here 4 plus 1.
  EXPECT_EQ(b.SetWithMask(u"DB", 1, 2), 5u);
  EXPECT_EQ(Bytes(b), (V{0, 0, 0, 1, 2}));
  EXPECT_EQ(b.SetWithMask(static_cast<const XCHAR*>(nullptr)), 0u);
  EXPECT_EQ(b.GetSize(), 5u);
  // An empty mask also answers 0 but, unlike the null mask, leaves the buffer empty.
  EXPECT_EQ(b.SetWithMask(u""), 0u);
  EXPECT_TRUE(b.IsEmpty());
  XSTRING w(u"W");
  EXPECT_EQ(b.SetWithMask(&w, 0x0102), 2u);
  EXPECT_EQ(Bytes(b), (V{1, 2}));
}
