/*
 * Checks the variant value type: the type tag, byte size and text that each assignment leaves, the
 * numeric, string and date conversions it answers, deep copies, setting from raw bytes, and
 * holding a serializable object. Text() wraps ToString and expects it to succeed, and March15
 * supplies the one fixed date-time several tests share.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "XBuffer.h"
#include "XDateTime.h"
#include "XInterpolator.h"
#include "XString.h"
#include "XVariant.h"

namespace
{
std::u16string Text(XVARIANT& v)
{
  XSTRING out(u"untouched");
  EXPECT_TRUE(v.ToString(out));
  return std::u16string(out.Get());
}

XDATETIME March15()
{
  XDATETIME d;
  d.SetYear(2024).SetMonth(3).SetDay(15).SetHours(14).SetMinutes(5).SetSeconds(9).SetMilliSeconds(250);
  return d;
}
}  // namespace

TEST(XVariant, TextForms)
{
  XVARIANT v;
  EXPECT_TRUE(v.IsNull());
  EXPECT_EQ(Text(v), u"NULL");

  struct Case
  {
    void (*assign)(XVARIANT&);
    std::u16string text;
    int type;
    unsigned int size;
  };
  // Every row assigns into the same variant, so each case also checks that the previous type is
  // replaced. 4000000000u is kept in 4 bytes and printed signed, since 4000000000 - 4294967296 =
  // -294967296. Floats print six decimals, and a null XCHAR pointer still makes a string, an empty
  // one.
  const Case cases[] = {
      {[](XVARIANT& x) { x = 42; }, u"42", XVARIANT_TYPE_INTEGER, 4},
      {[](XVARIANT& x) { x = -7; }, u"-7", XVARIANT_TYPE_INTEGER, 4},
      {[](XVARIANT& x) { x = 4000000000u; }, u"-294967296", XVARIANT_TYPE_INTEGER, 4},
      {[](XVARIANT& x) { x = 5000000000LL; }, u"5000000000", XVARIANT_TYPE_INTEGER, 8},
      {[](XVARIANT& x) { x = static_cast<unsigned char>(200); }, u"200", XVARIANT_TYPE_INTEGER, 1},
      {[](XVARIANT& x) { x = 1.5f; }, u"1.500000", XVARIANT_TYPE_FLOAT, 4},
      {[](XVARIANT& x) { x = u"abc"; }, u"abc", XVARIANT_TYPE_STRING, sizeof(XSTRING)},
      {[](XVARIANT& x) { x = "50%"; }, u"50%", XVARIANT_TYPE_STRING, sizeof(XSTRING)},
      {[](XVARIANT& x) { x = XSTRING(u"xs"); }, u"xs", XVARIANT_TYPE_STRING, sizeof(XSTRING)},
      {[](XVARIANT& x) { x = static_cast<const XCHAR*>(nullptr); }, u"", XVARIANT_TYPE_STRING, sizeof(XSTRING)},
      {[](XVARIANT& x) { x = March15(); }, u"15/03/2024 14:05:09", XVARIANT_TYPE_DATETIME, sizeof(XDATETIME)},
  };
  for(const Case& c : cases)
  {
    c.assign(v);
    EXPECT_FALSE(v.IsNull()) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(v.GetType(), c.type);
    EXPECT_EQ(v.GetSize(), c.size);
    EXPECT_EQ(Text(v), c.text);
  }

  // Dates and times keep the held fields and print by their own kind.
  int fields[7] = {2024, 3, 15, 14, 5, 9, 250};
  // Seven ints in the order year, month, day, hours, minutes, seconds, milliseconds. DATE prints
  // year/month/day, while the DATETIME case above prints day/month/year.
  ASSERT_TRUE(v.Set(XVARIANT_TYPE_DATE, fields, sizeof(fields)));
  EXPECT_EQ(Text(v), u"2024/03/15");
  ASSERT_TRUE(v.Set(XVARIANT_TYPE_TIME, fields, sizeof(fields)));
  EXPECT_EQ(Text(v), u"14:05:09");
  // Converting a TIME back to a date-time keeps all seven fields, milliseconds included.
  XDATETIME back = v;
  EXPECT_EQ(back.GetMilliSeconds(), 250);

  // Set accepts type 9, but ToString refuses it and leaves the string as it was.
  ASSERT_TRUE(v.Set(9, fields, 4));
  XSTRING out(u"untouched");
  EXPECT_FALSE(v.ToString(out));
  EXPECT_EQ(std::u16string(out.Get()), u"untouched");
}

TEST(XVariant, Conversions)
{
  XVARIANT v;
  // A null variant converts to zero, a null string pointer and a date whose year is 0.
  EXPECT_EQ(static_cast<int>(v), 0);
  EXPECT_EQ(static_cast<float>(v), 0.0f);
  EXPECT_EQ(static_cast<const XCHAR*>(v), nullptr);
  EXPECT_EQ(static_cast<XDATETIME>(v).GetYear(), 0);

  v = 42;
  EXPECT_EQ(static_cast<int>(v), 42);
  EXPECT_EQ(static_cast<long long>(v), 42);
  EXPECT_EQ(static_cast<const XCHAR*>(v), nullptr);

  v = -5;
  EXPECT_EQ(static_cast<long long>(v), -5);

  // One held byte is never read as four.
  v = static_cast<unsigned char>(0xFE);
  EXPECT_EQ(static_cast<int>(v), 0xFE);
  EXPECT_EQ(static_cast<unsigned char>(v), 0xFE);

  v = 0x123456789ALL;
  EXPECT_EQ(static_cast<long long>(v), 0x123456789ALL);
  // Reading a 64-bit value as unsigned int keeps the low 32 bits: 0x123456789A gives 0x3456789A.
  EXPECT_EQ(static_cast<unsigned int>(v), 0x3456789Au);

  v = 2.25f;
  EXPECT_EQ(static_cast<float>(v), 2.25f);

  // Strings and dates give no numbers.
  v = u"12";
  // Text is not parsed, so "12" still converts to 0.
  EXPECT_EQ(static_cast<int>(v), 0);
  EXPECT_EQ(std::u16string(static_cast<const XCHAR*>(v)), u"12");
  v = March15();
  EXPECT_EQ(static_cast<long long>(v), 0);
  EXPECT_EQ(static_cast<XDATETIME>(v).GetDay(), 15);
}

TEST(XVariant, CopiesAreDeep)
{
  XVARIANT big;
  big = 0x1122334455667788LL;
  XVARIANT copy(big);
  EXPECT_EQ(copy.GetSize(), 8u);
  EXPECT_EQ(static_cast<long long>(copy), 0x1122334455667788LL);
  // The copy owns its own 8 bytes instead of sharing the source's buffer.
  EXPECT_NE(copy.GetData(), big.GetData());

  XVARIANT s;
  s = u"text";
  XVARIANT t;
  t = s;
  s = u"changed";
  EXPECT_EQ(std::u16string(static_cast<const XCHAR*>(t)), u"text");

  XVARIANT d;
  // A null data pointer with the full date-time size is accepted, and the copy still gets a
  // distinct buffer.
  ASSERT_TRUE(d.Set(XVARIANT_TYPE_TIME, nullptr, XVARIANT_DATETIMEBYTES));
  XVARIANT e(d);
  EXPECT_EQ(e.GetType(), XVARIANT_TYPE_TIME);
  EXPECT_NE(e.GetData(), d.GetData());

  // Null onto null changes nothing; null onto a value empties it.
  XVARIANT a, b;
  a = b;
  EXPECT_TRUE(a.IsNull());
  EXPECT_EQ(a.GetType(), 0);
  t = a;
  EXPECT_TRUE(t.IsNull());
  EXPECT_EQ(t.GetType(), 0);

  // Self-assignment keeps the value.
  XVARIANT& self = s;
  s = self;
  EXPECT_EQ(std::u16string(static_cast<const XCHAR*>(s)), u"changed");
  // Assigning the variant its own string pointer keeps the text intact.
  s = static_cast<const XCHAR*>(s);
  EXPECT_EQ(std::u16string(static_cast<const XCHAR*>(s)), u"changed");
}

TEST(XVariant, SetFromBytes)
{
  XVARIANT v;
  v = 3;
  int data = 9;
  // A zero size empties the variant, whatever the type and data.
  EXPECT_TRUE(v.Set(XVARIANT_TYPE_INTEGER, &data, 0));
  EXPECT_TRUE(v.IsNull());
  EXPECT_EQ(v.GetType(), 0);
  EXPECT_EQ(v.GetSize(), 0u);
  v = 3;
  EXPECT_TRUE(v.Set(XVARIANT_TYPE_NULL, &data, 4));
  EXPECT_TRUE(v.IsNull());

  EXPECT_TRUE(v.Set(XVARIANT_TYPE_INTEGER, &data, 4));
  EXPECT_EQ(static_cast<int>(v), 9);
  // A null data pointer with size 3 still records a size of 3.
  EXPECT_TRUE(v.Set(XVARIANT_TYPE_SERIALIZABLE, nullptr, 3));
  EXPECT_EQ(v.GetSize(), 3u);

  const XCHAR units[] = {u'h', u'i'};
  // The size is in bytes: 4 bytes are two XCHARs, read without a terminator.
  EXPECT_TRUE(v.Set(XVARIANT_TYPE_STRING, units, 4));
  EXPECT_EQ(std::u16string(static_cast<const XCHAR*>(v)), u"hi");

  // A date needs all seven fields.
  EXPECT_FALSE(v.Set(XVARIANT_TYPE_DATETIME, units, 4));
  EXPECT_TRUE(v.IsNull());
}

TEST(XVariant, SerializableObjects)
{
  XINTERPOLATOR source(XINTERPOLATOR_TYPE_STEPPED);
  source.SetValues(3, 9, 1.5f);
  XVARIANT v;
  // The object is held in serialized form, here 40 bytes, and prints only as a placeholder.
  v = source;
  EXPECT_EQ(v.GetType(), XVARIANT_TYPE_SERIALIZABLE);
  EXPECT_EQ(v.GetSize(), 40u);
  XSTRING out;
  v.ToString(out);
  EXPECT_EQ(std::u16string(out.Get()), u"[Object]");

  XINTERPOLATOR target(0);
  // Rebuilds the object into an existing target, overwriting the type it was made with.
  ASSERT_TRUE(v.GetSerializable(target));
  EXPECT_EQ(target.GetType(), 3);
  EXPECT_EQ(target.GetTarget(), 9u);
  EXPECT_EQ(target.GetFactor(), 1.5f);

  XVARIANT none;
  EXPECT_FALSE(none.GetSerializable(target));
}
