/*
 * Checks XSTRING's conversions between its text and integers, reals, booleans, byte and word
 * copies, length-prefixed records and UTF-8. Each test builds an XSTRING from char16_t literals
 * and compares the result with fixed values. Text() turns an XSTRING into a std::u16string for the
 * comparisons. The number readers take a start index, an optional scanf-style mask and a validate
 * flag, and the number writers take printf-style masks. Masks that would read or write anything
 * but one number of the right kind are refused. The UTF-8 tests pair the size query with the
 * encoder and then decode the output again, so both must agree on every byte count.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "XString.h"
#include "XStringText.h"

TEST(XStringConvert, TextToInteger)
{
  // Each CASE is one ConvertToInt call: the text, the start index, the mask (null for plain
  // decimal), the validate flag and the integer expected back.
  struct CASE
  {
    const XCHAR* text;
    int start;
    const XCHAR* mask;
    bool validate;
    int value;
  };
  // With validate true the whole text must be a decimal number, so "12ab", " 42", "0x1A" and ""
  // give 0. With validate false the leading number is read, so "12ab" gives 12 and " 42" gives 42.
  // A start past the end (5 on "7") or below zero gives 0. "%2d" on "123" reads two digits, giving
  // 12. Length modifiers such as "%ld" and "%hhd" are accepted and still fill an int.
  const CASE cases[] = {
      {u"-7", 0, nullptr, true, -7},      {u"12ab", 0, nullptr, true, 0},   {u" 42", 0, nullptr, true, 0},
      {u"0x1A", 0, nullptr, true, 0},     {u"", 0, nullptr, true, 0},       {u"12ab", 0, nullptr, false, 12},
      {u" 42", 0, nullptr, false, 42},    {u"1A", 0, u"%X", false, 26},     {u"abc123", 3, nullptr, false, 123},
      {u"+15", 0, nullptr, true, 15},     {u"4F", 0, u"%02X", false, 79},   {u"123", 0, u"%2d", false, 12},
      {u"x=5", 0, u"x=%d", false, 5},     {u"7", 5, nullptr, false, 0},     {u"7", -1, nullptr, false, 0},
      {u"99", 0, u"%ld", false, 99},      {u"99", 0, u"%hhd", false, 99},
      // Masks that do not read an integer are refused.
      {u"12", 0, u"%s", false, 0},        {u"12", 0, u"%d%d", false, 0},   {u"12", 0, u"%f", false, 0},
      {u"12", 0, u"%*d", false, 0},       {u"12", 0, u"%n", false, 0},     {u"12", 0, u"", false, 0},
  };
  for(const CASE& c : cases)
  {
    XSTRING s(c.text);
    // The failure message narrows each character to char so a failing case shows its text; Get()
    // and GetSize() bound the copy without relying on a terminator.
    EXPECT_EQ(s.ConvertToInt(c.start, c.mask, c.validate), c.value)
        << std::string(s.Get(), s.Get() + s.GetSize()).c_str();
  }

  // 4294967295 is the largest 32-bit unsigned value and 1099511627776 is 2^40, so these reach past
  // the range of int.
  EXPECT_EQ(XSTRING(u"4294967295").ConvertToDWord(), 4294967295u);
  EXPECT_EQ(XSTRING(u"1099511627776").ConvertToQWord(), 1099511627776ull);
  // A negative text read as a QWORD keeps its two's complement bits, so casting the result back to
  // int64_t gives -5 again.
  EXPECT_EQ((int64_t)XSTRING(u"-5").ConvertToQWord(), -5);
}

TEST(XStringConvert, TextToReal)
{
  EXPECT_FLOAT_EQ(XSTRING(u"1.5").ConvertToFloat(), 1.5f);
  EXPECT_FLOAT_EQ(XSTRING(u"-2.5e2").ConvertToFloat(), -250.0f);
  // A comma is not a decimal point; under the default validation the text is refused and 0 comes
  // back.
  EXPECT_EQ(XSTRING(u"1,5").ConvertToFloat(), 0.0f);
  // With validate false the reader stops at the trailing 'x' and keeps the 1.25 read so far.
  EXPECT_FLOAT_EQ(XSTRING(u"1.25x").ConvertToFloat(0, nullptr, false), 1.25f);
  EXPECT_DOUBLE_EQ(XSTRING(u"0.1").ConvertToDouble(), 0.1);
  EXPECT_DOUBLE_EQ(XSTRING(u"0.1").ConvertToDouble(0, u"%f"), 0.1);
  // "%d" reads no real, so this mask is refused and 0.0 is returned.
  EXPECT_EQ(XSTRING(u"0.1").ConvertToDouble(0, u"%d"), 0.0);

  // A float is read as a float: reading a double first and narrowing it
  // rounds twice and can land one step off.
  EXPECT_EQ(XSTRING(u"1.000000059604644775390625001").ConvertToFloat(), 1.00000011920928955078125f);
  float f = 0;
  // The text lies just above 1 + 2^-24, the midpoint between 1.0f and the next float, 1 + 2^-23.
  // Read directly as a float it rounds up. Read as a double it becomes exactly 1 + 2^-24, and
  // narrowing then ties to even, giving 1.0f. UnFormat with "%f" into a float* must take the
  // direct path too.
  EXPECT_TRUE(XSTRING(u"1.000000059604644775390625001").UnFormat(u"%f", &f));
  EXPECT_EQ(f, 1.00000011920928955078125f);
}

TEST(XStringConvert, NumberToText)
{
  // One XSTRING is reused throughout; each ConvertFrom call replaces the whole content rather than
  // appending to it.
  XSTRING s;
  // Without a mask a float prints six decimals, "1.500000", while a double prints its short form,
  // "1.5".
  EXPECT_TRUE(s.ConvertFromFloat(1.5f));
  EXPECT_EQ(Text(s), u"1.500000");
  EXPECT_TRUE(s.ConvertFromDouble(1.5));
  EXPECT_EQ(Text(s), u"1.5");
  // Flags and width work as in printf: zero padding to five characters keeps the sign in front, so
  // -3 becomes "-0003".
  EXPECT_TRUE(s.ConvertFromInt(-3, u"%05d"));
  EXPECT_EQ(Text(s), u"-0003");
  EXPECT_TRUE(s.ConvertFromInt(42));
  EXPECT_EQ(Text(s), u"42");
  // Text around the directive is copied as it is, and "%x" prints lowercase hex, so 255 becomes
  // "[ff]".
  EXPECT_TRUE(s.ConvertFromInt(255, u"[%x]"));
  EXPECT_EQ(Text(s), u"[ff]");
  EXPECT_TRUE(s.ConvertFromInt(7, u"%ld"));
  EXPECT_EQ(Text(s), u"7");
  EXPECT_TRUE(s.ConvertFromDWord(4294967295u));
  EXPECT_EQ(Text(s), u"4294967295");
  EXPECT_TRUE(s.ConvertFromQWord(1099511627776ull));
  EXPECT_EQ(Text(s), u"1099511627776");
  // Under "%d" the QWORD is printed as a signed value, so (uint64_t)-2 gives "-2" rather than a
  // twenty-digit number.
  EXPECT_TRUE(s.ConvertFromQWord((uint64_t)-2, u"%d"));
  EXPECT_EQ(Text(s), u"-2");
  // "%%" prints one percent sign and does not count as a second directive, so the mask is
  // accepted.
  EXPECT_TRUE(s.ConvertFromInt(5, u"100%%: %d"));
  EXPECT_EQ(Text(s), u"100%: 5");

  // A double handed on as the eight bytes of a 64-bit integer.
  int64_t big = 1099511627776;
  double carrier;
  memcpy(&carrier, &big, sizeof(carrier));
  // With "%lld", ConvertFromDouble prints the eight bytes of its argument as a 64-bit integer, so
  // the 2^40 copied in comes back as its decimal digits.
  EXPECT_TRUE(s.ConvertFromDouble(carrier, u"%lld"));
  EXPECT_EQ(Text(s), u"1099511627776");

  // Wide fields are cut at the work area.
  EXPECT_TRUE(s.ConvertFromInt(1, u"%2000d"));
  // A 2000-character field still returns true but keeps only 1023 characters.
  EXPECT_EQ(s.GetSize(), 1023u);

  // Masks that would read another type are refused.
  s = u"old";
  // A refused mask returns false and leaves the string empty, not holding "old".
  EXPECT_FALSE(s.ConvertFromInt(1, u"%s"));
  EXPECT_EQ(s.GetSize(), 0u);
  EXPECT_FALSE(s.ConvertFromInt(1, u"%d %d"));
  EXPECT_FALSE(s.ConvertFromInt(1, u"%*d"));
  EXPECT_FALSE(s.ConvertFromInt(1, u"%n"));
  // The float and double writers refuse masks that are not real conversions, such as "%d" and
  // "%p".
  EXPECT_FALSE(s.ConvertFromFloat(1, u"%d"));
  EXPECT_FALSE(s.ConvertFromDouble(1, u"%p"));

  // The second argument picks the upper-case form: true with it gives "YES", and false without it
  // gives "no".
  EXPECT_TRUE(s.ConvertFromBoolean(true, true));
  EXPECT_EQ(Text(s), u"YES");
  EXPECT_TRUE(s.ConvertFromBoolean(false));
  EXPECT_EQ(Text(s), u"no");
}

TEST(XStringConvert, TextToBoolean)
{
  // "no", "FALSE" and "0" read as false, with case ignored as "FALSE" and "True" show. Every other
  // text here reads as true, including the empty text, "2" and "maybe".
  const XCHAR* trueTexts[] = {u"YES", u"True", u"2", u"", u"maybe"};
  const XCHAR* falseTexts[] = {u"no", u"FALSE", u"0"};
  for(const XCHAR* t : trueTexts) EXPECT_TRUE(XSTRING(t).ConvertToBoolean());
  for(const XCHAR* t : falseTexts) EXPECT_FALSE(XSTRING(t).ConvertToBoolean());
}

TEST(XStringConvert, CharAndWordCopies)
{
  // The string holds two characters, 0x0041 and 0x20AC.
  XSTRING s(u"A\u20AC");
  char* bytes = nullptr;
  // CreateCharString allocates an array that the caller frees with delete[]. Each character keeps
  // only its low byte, so 0x20AC becomes 0xAC, and a zero byte ends the array.
  ASSERT_TRUE(s.CreateCharString(bytes));
  EXPECT_EQ((unsigned char)bytes[0], 0x41);
  EXPECT_EQ((unsigned char)bytes[1], 0xAC);
  EXPECT_EQ(bytes[2], 0);
  delete[] bytes;

  unsigned short* words = nullptr;
  // With true, the two bytes of each word are swapped: 0x0041 becomes 0x4100 and 0x20AC becomes
  // 0xAC20.
  ASSERT_TRUE(s.CreateWordString(words, true));
  EXPECT_EQ(words[0], 0x4100);
  EXPECT_EQ(words[1], 0xAC20);
  EXPECT_EQ(words[2], 0);
  delete[] words;

  // An empty string still gets an array, holding only the terminator.
  ASSERT_TRUE(XSTRING().CreateCharString(bytes));
  EXPECT_EQ(bytes[0], 0);
  delete[] bytes;
}

TEST(XStringConvert, LengthPrefixedRecord)
{
  // 300 characters is more than a single length byte can count.
  XSTRING s(std::u16string(300, u'q').c_str());
  uint8_t record[256];
  // Filling with 0xEE first makes any byte the writer leaves untouched visible.
  memset(record, 0xEE, sizeof(record));
  // The text is cut to 255 characters. Byte 0 holds the length and bytes 1 to 255 hold the
  // characters, so all 256 bytes are used.
  EXPECT_TRUE(s.ConvertToLengthPrefixed(record));
  EXPECT_EQ(record[0], 255);
  for(int c = 1; c < 256; c++) ASSERT_EQ(record[c], 'q') << c;

  XSTRING back;
  EXPECT_TRUE(back.ConvertFromLengthPrefixed(record));
  EXPECT_EQ(back.GetSize(), 255u);

  XSTRING shortText(u"hi");
  // For a shorter text the rest of the record is zeroed: after length 2 and "hi", both record[3]
  // and record[255] read 0.
  EXPECT_TRUE(shortText.ConvertToLengthPrefixed(record));
  EXPECT_EQ(record[0], 2);
  EXPECT_EQ(record[3], 0);
  EXPECT_EQ(record[255], 0);
  EXPECT_TRUE(back.ConvertFromLengthPrefixed(record));
  EXPECT_EQ(Text(back), u"hi");

  // A length byte of zero makes ConvertFromLengthPrefixed return false.
  record[0] = 0;
  EXPECT_FALSE(back.ConvertFromLengthPrefixed(record));
}

TEST(XStringConvert, UTF8RoundTrips)
{
  struct CASE
  {
    std::u16string text;
    std::string bytes;
  };
  // The cases cover the one-, two- and three-byte forms and their boundaries 0x7FF, 0x800 and
  // 0xFFFF. A character beyond 0xFFFF is held as two surrogates, and each is encoded on its own as
  // three bytes, so decoding gives back the same two code units.
  const CASE cases[] = {
      {u"A", "\x41"},
      {u"\u00E9", "\xC3\xA9"},
      {u"\u20AC", "\xE2\x82\xAC"},
      {u"A\u00E9\u20AC", "\x41\xC3\xA9\xE2\x82\xAC"},
      {u"\u07FF\u0800\uFFFF", "\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
      // Surrogate halves travel as two three-byte sequences.
      {u"\U0001F600", "\xED\xA0\xBD\xED\xB8\x80"},
  };
  for(const CASE& c : cases)
  {
    XSTRING s(c.text.c_str());
    // GetSizeConvertToUTF8 must predict exactly the byte count that ConvertToUTF8 then reports,
    // terminator excluded.
    ASSERT_EQ(s.GetSizeConvertToUTF8(), (int)c.bytes.size());
    unsigned char out[32];
    // The 0xEE fill shows that a zero byte is written right after the n encoded bytes.
    memset(out, 0xEE, sizeof(out));
    int n = -1;
    ASSERT_TRUE(s.ConvertToUTF8(out, n));
    ASSERT_EQ(n, (int)c.bytes.size());
    EXPECT_EQ(std::string((char*)out, n), c.bytes);
    EXPECT_EQ(out[n], 0);

    XSTRING back;
    ASSERT_TRUE(back.ConvertFromUTF8(out, n));
    EXPECT_EQ(Text(back), c.text);
  }
}

// Long texts in which runs of ASCII of every length up to twenty (so every
// place against blocks of several characters) alternate with two- and
// three-byte characters; a zero character ends the encoding wherever it
// stands.
TEST(XStringConvert, UTF8EncodingOfLongTexts)
{
  struct PIECE
  {
    std::u16string text;
    std::string bytes;
  };
  const PIECE wide[] = {{u"\u00E9", "\xC3\xA9"}, {u"\u20AC", "\xE2\x82\xAC"}, {u"\u07FF", "\xDF\xBF"}};
  std::u16string text;
  std::string bytes;
  // Run r adds r letters, starting at letter (2r mod 26) and wrapping past 'z', and then the wide
  // piece r mod 3. The 21 runs give 210 ASCII characters and 21 wide ones.
  for(int run = 0; run <= 20; run++)
  {
    for(int c = 0; c < run; c++)
    {
      text += (char16_t)(u'a' + (run + c) % 26);
      bytes += (char)('a' + (run + c) % 26);
    }
    text += wide[run % 3].text;
    bytes += wide[run % 3].bytes;
  }
  // npos means no zero is placed, 0 makes the string empty by its first character, and 7, 40 and
  // 131 put the zero inside different runs.
  for(size_t zero : {std::u16string::npos, (size_t)0, (size_t)7, (size_t)40, (size_t)131})
  {
    std::u16string withzero = text;
    std::string expected = bytes;
    if(zero != std::u16string::npos)
    {
      withzero[zero] = 0;
      // The bytes of the characters before the zero.
      expected.clear();
      size_t at = 0;
      for(size_t c = 0; c < zero; c++)
      {
        char16_t ch = text[c];
        // The byte length follows the character's value, so the expected bytes are walked in step
        // with the text: below 0x80 one byte, below 0x800 two, otherwise three.
        size_t length = ch < 0x80 ? 1 : (ch < 0x800 ? 2 : 3);
        expected += bytes.substr(at, length);
        at += length;
      }
    }
    // The length constructor keeps the zero and the characters after it in the size, so the
    // encoder itself must stop at the zero.
    XSTRING s(withzero.data(), (int)withzero.size());
    ASSERT_EQ(s.GetSizeConvertToUTF8(), (int)expected.size()) << zero;
    // One extra byte leaves room for the terminator, and the 0x55 fill shows that it is written.
    std::string out(expected.size() + 1, '\x55');
    int n = -1;
    if(zero == 0)
    {
      // Empty by its first character: nothing to encode.
      EXPECT_FALSE(s.ConvertToUTF8((unsigned char*)out.data(), n));
      continue;
    }
    ASSERT_TRUE(s.ConvertToUTF8((unsigned char*)out.data(), n));
    ASSERT_EQ(n, (int)expected.size());
    EXPECT_EQ(out.substr(0, n), expected) << zero;
    EXPECT_EQ(out[n], 0);
  }
}

TEST(XStringConvert, UTF8DecodingEdges)
{
  XSTRING s;
  // A four-byte sequence cannot fit one XCHAR, so the decoder stores '?' and still returns true.
  const unsigned char four[] = {0xF0, 0x9F, 0x98, 0x80};
  EXPECT_TRUE(s.ConvertFromUTF8(four, 4));
  EXPECT_EQ(Text(s), u"?");

  // Continuation bytes without a lead byte decode to nothing, and the call returns false; a null
  // buffer also returns false.
  const unsigned char onlyContinuation[] = {0x80, 0xBF};
  EXPECT_FALSE(s.ConvertFromUTF8(onlyContinuation, 2));
  EXPECT_FALSE(s.ConvertFromUTF8(nullptr, 3));

  // A lead byte cut off at the end reads nothing past the given bytes.
  const unsigned char cut[] = {0x41, 0xE2, 0x82};
  // The two bytes present of the cut three-byte sequence decode with the missing low bits as zero:
  // E2 82 gives 0x2080.
  EXPECT_TRUE(s.ConvertFromUTF8(cut, 3));
  EXPECT_EQ(Text(s), u"A\u2080");

  // n starts at 5 so the test can see that an empty string resets it to 0 while returning false.
  int n = 5;
  unsigned char out[4];
  EXPECT_FALSE(XSTRING().ConvertToUTF8(out, n));
  EXPECT_EQ(n, 0);
  EXPECT_EQ(XSTRING().GetSizeConvertToUTF8(), 0);
}
