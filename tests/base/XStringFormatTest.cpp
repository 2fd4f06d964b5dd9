/*
 * Checks XSTRING's printf-style writer Format, its appending form AddFormat, the web mode of
 * FormatArg and the scanf-style reader UnFormat. It also checks the Base64 and hexadecimal
 * conversions and the Spanish number words. Number output is compared with what snprintf prints
 * for the same directive. Text directives, scan sets and edge cases are compared with fixed
 * results. Several tests pass the string's own buffer as an argument or a target, so Format,
 * AddFormat, ReplaceAll, Copy and UnFormat must read their input before they overwrite it.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "XString.h"
#include "XStringText.h"

namespace
{
// WebFormat reaches FormatArg with its web flag set to true through a va_list, since FormatArg
// takes the list rather than the arguments. va_end must run before returning because the list was
// started here.
bool WebFormat(XSTRING& out, const XCHAR* format, ...)
{
  va_list arg;
  va_start(arg, format);
  bool result = out.FormatArg(format, arg, true);
  va_end(arg);
  return result;
}
}  // namespace

TEST(XStringFormat, FormatterTable)
{
  XSTRING s;
  struct CASE
  {
    std::u16string expected;
    std::u16string result;
  };
  // F formats into a fresh XSTRING, checks that Format returned true and gives back the text, so
  // every case in the table is run while the array is built.
  auto F = [](auto... args) {
    XSTRING out;
    EXPECT_TRUE(out.Format(args...));
    return Text(out);
  };
  // A width pads on the left, or on the right with '-', and never cuts: "%3s" keeps "abcdef", and
  // "%.1s" keeps all of "abc". "%c" keeps the low 16 bits, so 0x120AC prints 0x20AC. A null "%s"
  // argument prints nothing. "%f" prints at single precision: 0.1 under "%.10f" gives
  // 0.1000000015.
  const CASE cases[] = {
      {u"   ab|cd   |", F(u"%5s|%-5s|", u"ab", u"cd")},
      {u"abc", F(u"%.1s", u"abc")},
      {u"abcdef", F(u"%3s", u"abcdef")},
      {u"5%", F(u"%d%%", 5)},
      {u"A", F(u"%c", 65)},
      {u"\u20AC", F(u"%c", 0x120AC)},
      {u"", F(u"%s", (const XCHAR*)nullptr)},
      {u"[\u00E9t\u00E9]", F(u"[%s]", u"\u00E9t\u00E9")},
      {u"0002.500", F(u"%08.3f", 2.5)},
      {u"0.100000", F(u"%f", 0.1)},
      {u"0.1000000015", F(u"%.10f", 0.1)},
      {u"1099511627776", F(u"%lld", (int64_t)1 << 40)},
      {u"-1099511627776", F(u"%lld", -((int64_t)1 << 40))},
      {u"ffffffffff", F(u"%llx", (int64_t)0xFFFFFFFFFF)},
      {u"5", F(u"%ld", (int64_t)0x100000005)},
      {u"FF", F(u"%X", 255)},
      {u"00ff", F(u"%04x", 255)},
      {u"%4F", F(u"%%%02X", 0x4F)},
      {u"4294967295", F(u"%u", -1)},
      {u"-42", F(u"%i", -42)},
      {u"17", F(u"%o", 15)},
      {u"1.5 2.5", F(u"%g %G", 1.5, 2.5)},
      {u"ab", F(u"a%eb", 1.0)},
      {u"ab-7", F(u"a%eb%n%p-%d", 7)},
      {u"x", F(u"x%")},
      {u"1 two 3.000000 c", F(u"%d %s %f %c", 1, u"two", 3.0, (int)u'c')},
  };
  // More of the cases: "%ld" reads an int, so 0x100000005 prints 5, and "%u" of -1 prints
  // 4294967295. "%e", "%n" and "%p" print nothing and take no argument, so the 7 reaches the "%d"
  // after them. A '%' at the very end is dropped.
  for(const CASE& c : cases) EXPECT_EQ(c.result, c.expected);

  // A null format returns false and leaves the string empty.
  EXPECT_FALSE(s.Format(nullptr));
  EXPECT_EQ(s.GetSize(), 0u);
}

// Numbers print as the C library prints them with the same directive (the
// library is the reference): integers of both widths with flags and
// widths, and reals across magnitudes, signs and precisions.
TEST(XStringFormat, NumbersAsTheCLibraryPrintsThem)
{
  // wide widens each byte to a char16_t, so a mask and snprintf's output for it can be compared
  // with XSTRING text; this only suits ASCII.
  auto wide = [](const char* text) {
    std::u16string out;
    for(; *text; text++) out += (char16_t)(unsigned char)*text;
    return out;
  };
  char expected[512];
  // The masks cover width, '-', '0', '+', space, precision and '#'. The values include 0, 1, -1,
  // INT_MAX and INT_MIN, written as (int)0x80000000u.
  const char* intMasks[] = {"%d", "%i", "%u", "%x", "%X", "%o", "%5d", "%-5d|", "%05d", "%-05d|", "%012X", "%+d", "% d", "%.3d", "%#x"};
  const int ints[] = {0, 1, -1, 42, -42, 99999, 2147483647, (int)0x80000000u, 0xBEEF};
  for(const char* mask : intMasks)
  {
    for(int value : ints)
    {
      snprintf(expected, sizeof(expected), mask, value);
      XSTRING out;
      EXPECT_TRUE(out.Format(wide(mask).c_str(), value));
      EXPECT_EQ(Text(out), wide(expected)) << mask << " " << value;
    }
  }
  const char* longMasks[] = {"%lld", "%llu", "%llx", "%llX", "%20lld", "%-20lld|", "%020llx"};
  const int64_t longs[] = {0, -1, 123456789012LL, -123456789012LL, INT64_MAX, INT64_MIN};
  for(const char* mask : longMasks)
  {
    for(int64_t value : longs)
    {
      // The value is cast to long long so that snprintf gets the type that "%ll" expects.
      snprintf(expected, sizeof(expected), mask, (long long)value);
      XSTRING out;
      EXPECT_TRUE(out.Format(wide(mask).c_str(), value));
      EXPECT_EQ(Text(out), wide(expected)) << mask << " " << value;
    }
  }
  const char* realMasks[] = {"%g", "%f", "%.0f", "%.2f", "%.9f", "%G", "%e", "%10.3f", "%-8g|", "%+g"};
  // The values cover signed zero, very small and very large magnitudes, the halves 0.5 and 2.5
  // where rounding to integers is decided, 1/3, and 1e15 + 0.3, which needs many digits.
  const double reals[] = {0.0, -0.0, 1.0, -1.5, 0.1, 3.25, 123456.0, 1234567.0, 1e-5, 0.0001, 1e21, -2.5e-300,
                          1e300, 0.5, 2.5, 1.0 / 3.0, 1e15 + 0.3};
  for(const char* mask : realMasks)
  {
    // "%e" prints nothing and takes no argument.
    if(!strcmp(mask, "%e")) continue;
    for(double value : reals)
    {
      // "%f" prints the value at single precision.
      bool single = mask[strlen(mask) - 1] == 'f';
      snprintf(expected, sizeof(expected), mask, single ? (double)(float)value : value);
      XSTRING out;
      EXPECT_TRUE(out.Format(wide(mask).c_str(), value));
      EXPECT_EQ(Text(out), wide(expected)) << mask << " " << value;
    }
  }
}

TEST(XStringFormat, OwnTextAsArgument)
{
  XSTRING s(u"abc");
  // The string's own buffer is passed twice, and "<abc|abc>" shows that both arguments are read
  // before the string is rewritten.
  EXPECT_TRUE(s.Format(u"<%s|%s>", s.Get(), s.Get()));
  EXPECT_EQ(Text(s), u"<abc|abc>");
  // AddFormat with its own text appends a copy of the whole old content, doubling it.
  EXPECT_TRUE(s.AddFormat(u"%s", s.Get()));
  EXPECT_EQ(Text(s), u"<abc|abc><abc|abc>");

  XSTRING r(u"a-b");
  // Both arguments point into r: the find text is "-b" and the replacement is "a-b". Replacing
  // "-b" in "a-b" gives "aa-b", so both were read as they were before the edit.
  EXPECT_TRUE(r.ReplaceAll(r.Get() + 1, r.Get()));
  EXPECT_EQ(Text(r), u"aa-b");
  XSTRING c(u"a>a>");
  // The start mark "a>" is found at 0, and the text from 2 up to the end mark ">" at 3 is "a". 4
  // is the index just past the end mark. Both marks are read from c before c is overwritten as the
  // target.
  EXPECT_EQ(c.Copy(c.Get() + 2, c.Get() + 3, false, 0, c), 4);
  EXPECT_EQ(Text(c), u"a");
}

TEST(XStringFormat, AddFormatAppends)
{
  XSTRING s(u"n=");
  // Unlike Format, which replaces the text, each AddFormat appends after what is already there.
  EXPECT_TRUE(s.AddFormat(u"%d;", 12));
  EXPECT_TRUE(s.AddFormat(u"%s", u"x"));
  EXPECT_EQ(Text(s), u"n=12;x");
}

TEST(XStringFormat, TooLongDirectiveIsRefused)
{
  XSTRING s;
  // 15 characters are allowed, the 16th stops the formatting.
  EXPECT_TRUE(s.Format(u"<%0000000000005d>", 7));
  EXPECT_EQ(Text(s), u"<00007>");
  // One more zero makes the directive 16 characters long. Format returns false, but keeps the text
  // produced before the directive, here "<".
  EXPECT_FALSE(s.Format(u"<%00000000000005d>", 7));
  EXPECT_EQ(Text(s), u"<");
}

TEST(XStringFormat, WebMode)
{
  XSTRING s;
  // In web mode a space outside a tag becomes "&nbsp" and a newline becomes "<br />".
  EXPECT_TRUE(WebFormat(s, u"a b\n"));
  EXPECT_EQ(Text(s), u"a&nbspb<br />");
  // Text between '<' and '>' is copied unchanged, so the space and newline inside the tag stay as
  // they are.
  EXPECT_TRUE(WebFormat(s, u"<a b\n>c d"));
  EXPECT_EQ(Text(s), u"<a b\n>c&nbspd");
  EXPECT_TRUE(WebFormat(s, u"\u00E9\u0080<\u00E9>"));
  EXPECT_EQ(Text(s), u"&#233\u0080<\u00E9>");
  // The padding spaces that a width adds are turned into "&nbsp" too.
  EXPECT_TRUE(WebFormat(s, u"[%4s]", u"ab"));
  EXPECT_EQ(Text(s), u"[&nbsp&nbspab]");
}

TEST(XStringFormat, UnFormatReadsNumbersAndTexts)
{
  int h = -1, m = -1, sec = -1, ms = -1;
  // Literal ':' and '.' in the mask must match the text, and "05" and "09" read as 5 and 9 in
  // decimal.
  EXPECT_TRUE(XSTRING(u"14:05:09.250").UnFormat(u"%d:%d:%d.%d", &h, &m, &sec, &ms));
  EXPECT_EQ(h, 14);
  EXPECT_EQ(m, 5);
  EXPECT_EQ(sec, 9);
  EXPECT_EQ(ms, 250);

  XSTRING a, b;
  // Text fields are stored into XSTRING targets, and "%s" stops at white space; with a width of 2
  // it stops after two characters.
  EXPECT_TRUE(XSTRING(u"ab cd").UnFormat(u"%s %s", &a, &b));
  EXPECT_EQ(Text(a), u"ab");
  EXPECT_EQ(Text(b), u"cd");
  EXPECT_TRUE(XSTRING(u"abcd").UnFormat(u"%2s", &a));
  EXPECT_EQ(Text(a), u"ab");

  int hex = 0;
  EXPECT_TRUE(XSTRING(u"4F").UnFormat(u"%02X", &hex));
  EXPECT_EQ(hex, 79);

  int major = 0, minor = 0, code = 0;
  XSTRING reason;
  // After the last number, "%s" reads one word, so "Not" is stored.
  EXPECT_TRUE(XSTRING(u"HTTP/1.1 404 Not").UnFormat(u"HTTP/%d.%d %d %s", &major, &minor, &code, &reason));
  EXPECT_EQ(major, 1);
  EXPECT_EQ(minor, 1);
  EXPECT_EQ(code, 404);
  EXPECT_EQ(Text(reason), u"Not");

  XSTRING host;
  int port = 0;
  // A "%s" stops at the ':' that follows it in the mask, so the host and the port are read
  // separately.
  EXPECT_TRUE(XSTRING(u"example:8080").UnFormat(u"%s:%d", &host, &port));
  EXPECT_EQ(Text(host), u"example");
  EXPECT_EQ(port, 8080);

  double x = 0, y = 0, z = 0;
  float fx = 0;
  // "%g" reads like "%f", and "-2" without a decimal point still reads as -2.0.
  EXPECT_TRUE(XSTRING(u"1.5,-2,0.25").UnFormat(u"%f,%f,%g", &x, &y, &z));
  EXPECT_DOUBLE_EQ(x, 1.5);
  EXPECT_DOUBLE_EQ(y, -2.0);
  EXPECT_DOUBLE_EQ(z, 0.25);
  EXPECT_TRUE(XSTRING(u"0.1").UnFormat(u"%f", &fx));
  EXPECT_FLOAT_EQ(fx, 0.1f);

  long long id = 0;
  unsigned int vendor = 0, product = 0;
  EXPECT_TRUE(XSTRING(u"1099511627776").UnFormat(u"%lld", &id));
  EXPECT_EQ(id, 1099511627776ll);
  XSTRING pre, serial, rest;
  // Each "%s" runs up to the literal '#' that follows it in the mask, so "6&3a1c&0&2" keeps its
  // '&' characters. "%04x" reads the hex digits 1234 and abcd.
  EXPECT_TRUE(XSTRING(u"usb#vid_1234&pid_abcd#6&3a1c&0&2#x")
                  .UnFormat(u"%s#vid_%04x&pid_%04x#%s#%s", &pre, &vendor, &product, &serial, &rest));
  EXPECT_EQ(Text(pre), u"usb");
  EXPECT_EQ(vendor, 0x1234u);
  EXPECT_EQ(product, 0xABCDu);
  EXPECT_EQ(Text(serial), u"6&3a1c&0&2");
  EXPECT_EQ(Text(rest), u"x");

  XCHAR c = 0;
  int after = 0;
  // "%c" stores one XCHAR through an XCHAR* target.
  EXPECT_TRUE(XSTRING(u"Q,9").UnFormat(u"%c,%d", &c, &after));
  EXPECT_EQ(c, u'Q');
  EXPECT_EQ(after, 9);
}

TEST(XStringFormat, UnFormatEdges)
{
  int v = 5;
  // An empty string, a sized string with no text, an empty mask and a null mask all return false,
  // and v keeps 5.
  EXPECT_FALSE(XSTRING().UnFormat(u"%d", &v));
  EXPECT_FALSE(XSTRING(3).UnFormat(u"%d", &v));
  EXPECT_FALSE(XSTRING(u"1").UnFormat(u"", &v));
  EXPECT_FALSE(XSTRING(u"1").UnFormat(nullptr, &v));
  EXPECT_EQ(v, 5);

  // A numeric field that cannot be read stores 0; a missing one too.
  int a = 7, b = 7;
  // The call still returns true although neither number could be read.
  EXPECT_TRUE(XSTRING(u"x:").UnFormat(u"%d:%d", &a, &b));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);

  // Null targets, targets of the wrong kind and missing targets store nothing.
  double d = 3.0;
  XSTRING word(u"keep");
  int n = 0;
  // The null target lets the 12 pass unstored, and "ab" leaves d at 3.0. The word that follows
  // still receives "4", so the later fields stay in step.
  EXPECT_TRUE(XSTRING(u"12 ab 4").UnFormat(u"%d %d %s", nullptr, &d, &word));
  EXPECT_EQ(d, 3.0);
  EXPECT_EQ(Text(word), u"4");
  // "%d" aimed at an XSTRING leaves its text unchanged.
  EXPECT_TRUE(XSTRING(u"5").UnFormat(u"%d", &word));
  EXPECT_EQ(Text(word), u"4");
  // With no second target, only n is set, and the call still returns true.
  EXPECT_TRUE(XSTRING(u"12 13").UnFormat(u"%d %d", &n));
  EXPECT_EQ(n, 12);

  // "%%", "%e", "%n" and "%p" take no target.
  int p = 0;
  EXPECT_TRUE(XSTRING(u"%x9").UnFormat(u"%%%e%n%p%d", &p));

  // Directives longer than 15 characters are refused; values read before stay.
  int first = 0;
  XSTRING text;
  EXPECT_FALSE(XSTRING(u"1 abcdef").UnFormat(u"%d %000000000000004s", &first, &text));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(text.GetSize(), 0u);

  // The string may be its own target.
  XSTRING self(u"first second 3");
  int three = 0;
  // self is both the source and the first "%s" target, yet "second" and 3 are still read
  // correctly, so the source text is taken before self is rewritten.
  EXPECT_TRUE(self.UnFormat(u"%s %s %d", &self, &text, &three));
  EXPECT_EQ(Text(self), u"first");
  EXPECT_EQ(Text(text), u"second");
  EXPECT_EQ(three, 3);

  // A text field longer than anything a fixed buffer would hold.
  XSTRING longWord;
  std::u16string big(5000, u'z');
  // All 5000 characters reach the target, and the next field is still found after them.
  EXPECT_TRUE(XSTRING((big + u" end").c_str()).UnFormat(u"%s %s", &longWord, &text));
  EXPECT_EQ(longWord.GetSize(), 5000u);
  EXPECT_EQ(Text(text), u"end");
}

TEST(XStringFormat, UnFormatScanSets)
{
  XSTRING a, b;
  int n = 0;
  // "%[a-z]" reads a range, and "%[^,]" reads everything but a comma, so "rest of it" keeps its
  // spaces.
  EXPECT_TRUE(XSTRING(u"abc123,rest of it").UnFormat(u"%[a-z]%d,%[^,]", &a, &n, &b));
  EXPECT_EQ(Text(a), u"abc");
  EXPECT_EQ(n, 123);
  EXPECT_EQ(Text(b), u"rest of it");

  // A width before the set limits it to three characters.
  EXPECT_TRUE(XSTRING(u"hello world").UnFormat(u"%3[a-z]", &a));
  EXPECT_EQ(Text(a), u"hel");

  // A trailing 's' after the set is passed over.
  EXPECT_TRUE(XSTRING(u"key=value").UnFormat(u"%[^=]s=%s", &a, &b));
  EXPECT_EQ(Text(a), u"key");
  EXPECT_EQ(Text(b), u"value");

  // No matching character: the target keeps its value.
  a = u"old";
  EXPECT_TRUE(XSTRING(u"123").UnFormat(u"%[a-z]", &a));
  EXPECT_EQ(Text(a), u"old");

  // A '-' first in the set is an ordinary character, not the start of a range.
  EXPECT_TRUE(XSTRING(u"-a-b+").UnFormat(u"%[-ab]", &a));
  EXPECT_EQ(Text(a), u"-a-b");

  // Letters inside the brackets belong to the set: they do not end the
  // directive as conversions of their own.
  EXPECT_TRUE(XSTRING(u"3fa9x,12").UnFormat(u"%[0-9a-f]x,%d", &a, &n));
  EXPECT_EQ(Text(a), u"3fa9");
  EXPECT_EQ(n, 12);
  // Reading stops at the first character outside the set, the 'g' in "cabbage".
  EXPECT_TRUE(XSTRING(u"cabbage").UnFormat(u"%[abc]", &a));
  EXPECT_EQ(Text(a), u"cabba");
  // "%[sd]" on "sad" stops at the 'a', storing only "s".
  EXPECT_TRUE(XSTRING(u"nope sad").UnFormat(u"%[^ ] %[sd]", &a, &b));
  EXPECT_EQ(Text(a), u"nope");
  EXPECT_EQ(Text(b), u"s");
  // A ']' first in the set is one of its characters.
  EXPECT_TRUE(XSTRING(u"]]a]b").UnFormat(u"%[]a]", &a));
  EXPECT_EQ(Text(a), u"]]a]");
  // A ']' right after '^' is part of the excluded set, so reading stops before the first ']'.
  EXPECT_TRUE(XSTRING(u"xy]z").UnFormat(u"%[^]]", &a));
  EXPECT_EQ(Text(a), u"xy");

  // A scan set ends with its own directive: the ']' of the next one is an
  // ordinary character there, and its 'c' stores a character.
  XCHAR ch = u'?';
  EXPECT_TRUE(XSTRING(u"aaZ").UnFormat(u"%[a]%]c", &a, &ch));
  EXPECT_EQ(Text(a), u"aa");
  EXPECT_EQ(ch, u'Z');
}

// Widths past what an int holds read as "no limit that matters", not as a
// wrapped number.
TEST(XStringFormat, UnFormatHugeWidths)
{
  // Each case reads one field into an XSTRING. 2147483648 is one past the largest int, 4294967298
  // is 2^32 + 2, and 99999999999 fits no 32-bit value. The last case, width 2, shows that ordinary
  // widths still cut.
  struct CASE
  {
    const XCHAR* text;
    const XCHAR* mask;
    const XCHAR* expected;
  } cases[] = {
      {u"abc", u"%2147483648s", u"abc"},   {u"abc", u"%-2147483648s", u"abc"}, {u"abc", u"%99999999999s", u"abc"},
      {u"aab", u"%9999999999[a]", u"aa"}, {u"aab", u"%4294967298[a]", u"aa"}, {u"abc", u"%2s", u"ab"},
  };
  for(const CASE& c : cases)
  {
    XSTRING out;
    // Narrow gives the mask as narrow text for the failure message.
    EXPECT_TRUE(XSTRING(c.text).UnFormat(c.mask, &out)) << Narrow(c.mask);
    EXPECT_EQ(Text(out), c.expected) << Narrow(c.mask);
  }
}

TEST(XStringFormat, Base64RFC4648Vectors)
{
  struct CASE
  {
    const XCHAR* plain;
    const XCHAR* encoded;
  };
  // These include the RFC 4648 test vectors. The last case encodes the bytes FF FE as "//4=".
  const CASE cases[] = {
      {u"", u""},           {u"f", u"Zg=="},         {u"fo", u"Zm8="},         {u"foo", u"Zm9v"},
      {u"foob", u"Zm9vYg=="}, {u"fooba", u"Zm9vYmE="}, {u"foobar", u"Zm9vYmFy"}, {u"Man", u"TWFu"},
      {u"Ma", u"TWE="},     {u"M", u"TQ=="},         {u"\u00FF\u00FE", u"//4="},
  };
  for(const CASE& c : cases)
  {
    // out starts as "junk" so the test can see that the encoder replaces its target instead of
    // appending to it.
    XSTRING out(u"junk");
    EXPECT_TRUE(XSTRING(c.plain).ConvertToBase64(out));
    EXPECT_EQ(Text(out), c.encoded);
    // Decoding is skipped for the empty case, because decoding empty input returns false.
    if(!c.plain[0]) continue;
    XSTRING back;
    EXPECT_TRUE(back.ConvertFromBase64(XSTRING(c.encoded)));
    EXPECT_EQ(Text(back), c.plain);
  }

  // Only the low byte of each character is encoded.
  XSTRING out;
  // 0x014D keeps its low byte 0x4D, 'M', so it encodes exactly as "M" does.
  EXPECT_TRUE(XSTRING(u"\u014D").ConvertToBase64(out));
  EXPECT_EQ(Text(out), u"TQ==");

  XSTRING back(u"x");
  // Empty input returns false and clears the old "x".
  EXPECT_FALSE(back.ConvertFromBase64(XSTRING()));
  EXPECT_EQ(back.GetSize(), 0u);
  // Zero bytes inside the data are dropped; a short last group is padded.
  EXPECT_TRUE(back.ConvertFromBase64(XSTRING(u"AEEA")));
  EXPECT_EQ(Text(back), u"A");
  // "TWE" without its '=' decodes as "TWE=" would, giving "Ma".
  EXPECT_TRUE(back.ConvertFromBase64(XSTRING(u"TWE")));
  EXPECT_EQ(Text(back), u"Ma");

  // The index form maps 0 to 63 onto the Base64 alphabet and gives 0 outside that range. The
  // character form maps '=' to index 0.
  EXPECT_EQ(XSTRING::ConvertIndexBase64ToXCHAR(0), u'A');
  EXPECT_EQ(XSTRING::ConvertIndexBase64ToXCHAR(63), u'/');
  EXPECT_EQ(XSTRING::ConvertIndexBase64ToXCHAR(64), 0);
  EXPECT_EQ(XSTRING::ConvertIndexBase64ToXCHAR(-1), 0);
  EXPECT_EQ(XSTRING::ConvertXCHARToIndexBase64(u'+'), 62);
  EXPECT_EQ(XSTRING::ConvertXCHARToIndexBase64(u'='), 0);
}

TEST(XStringFormat, Hexadecimal)
{
  XSTRING s(u"a\\x41b");
  // Each "\x" followed by two hex digits becomes one character, so "\x41" becomes 'A'.
  EXPECT_TRUE(s.DecodeHexEscapes());
  EXPECT_EQ(Text(s), u"aAb");

  XSTRING t(u"\\x4a\\x00!\\x");
  // The "\x00" escape and the trailing "\x" with no digits are both dropped, leaving "J!".
  EXPECT_TRUE(t.DecodeHexEscapes());
  EXPECT_EQ(Text(t), u"J!");

  XSTRING z(u"\\x00");
  // A text that would decode to nothing returns false and keeps its escape unchanged; an empty
  // string returns false too.
  EXPECT_FALSE(z.DecodeHexEscapes());
  EXPECT_EQ(Text(z), u"\\x00");
  EXPECT_FALSE(XSTRING().DecodeHexEscapes());

  XSTRING out;
  // Each character prints as two hex digits, upper case when the flag is true: 0xAB and newline
  // 0x0A give "AB0A".
  EXPECT_TRUE(XSTRING(u"\u00AB\n").ConvertToHexString(out, true));
  EXPECT_EQ(Text(out), u"AB0A");
  EXPECT_TRUE(XSTRING(u"\u00AB").ConvertToHexString(out, false));
  EXPECT_EQ(Text(out), u"ab");
  // Characters above 255 print as "%02X" prints them.
  EXPECT_TRUE(XSTRING(u"\u0100\u20AC\u0001").ConvertToHexString(out, true));
  // 0x100 prints as "100", 0x20AC as "20AC" and 0x01 as "01", each joined without a separator.
  EXPECT_EQ(Text(out), u"10020AC01");
  EXPECT_TRUE(XSTRING().ConvertToHexString(out, true));
  EXPECT_EQ(out.GetSize(), 0u);

  // Large inputs stay linear.
  std::u16string big(200000, u'A');
  XSTRING encoded;
  EXPECT_TRUE(XSTRING(big.c_str()).ConvertToBase64(encoded));
  XSTRING decoded;
  EXPECT_TRUE(decoded.ConvertFromBase64(encoded));
  // The 200000 characters survive the round trip through Base64.
  EXPECT_EQ(decoded.GetSize(), 200000u);
}

TEST(XStringFormat, SpanishNumberWords)
{
  struct CASE
  {
    double value;
    const char16_t* words;
  };
  // The cases show where the words change form: 100 is "cien" but 101 is "ciento uno", and 1000000
  // is "un millon" but 21000000 is "veintiuno millones". 16, 21 and 1000000000000 ("un billon")
  // are also covered.
  const CASE cases[] = {
      {1, u"uno"},
      {15, u"quince"},
      {16, u"dieciseis"},
      {20, u"veinte"},
      {21, u"veintiuno"},
      {30, u"treinta"},
      {45, u"cuarenta y cinco"},
      {100, u"cien"},
      {101, u"ciento uno"},
      {245, u"doscientos cuarenta y cinco"},
      {500, u"quinientos"},
      {700, u"setecientos"},
      {999, u"novecientos noventa y nueve"},
      {1000, u"mil"},
      {1001, u"mil uno"},
      {2500, u"dos mil quinientos"},
      {1000000, u"un millon"},
      {1000001, u"un millon uno"},
      {3000000, u"tres millones"},
      {21000000, u"veintiuno millones"},
      {1000000000000.0, u"un billon"},
      {2000000000005.0, u"dos billones cinco"},
  };
  for(const CASE& c : cases)
  {
    XSTRING s;
    double ip = -1, fp = -1;
    // With the fraction flag false, only the integer words are written; ip receives the integer
    // part, and fp the fraction, 0 here.
    EXPECT_TRUE(s.ConvertToSpanishWords(c.value, true, false, ip, fp));
    EXPECT_EQ(Text(s), c.words) << c.value;
    EXPECT_EQ(ip, c.value);
    EXPECT_EQ(fp, 0.0);
  }

  XSTRING s;
  double ip, fp;
  // With the fraction flag true, the fraction's two decimals follow "con": 12.57 gives "doce con
  // cincuenta y siete". fp is only near 0.57 because of binary rounding.
  EXPECT_TRUE(s.ConvertToSpanishWords(12.57, true, true, ip, fp));
  EXPECT_EQ(Text(s), u"doce con cincuenta y siete");
  EXPECT_EQ(ip, 12.0);
  EXPECT_NEAR(fp, 0.57, 1e-9);

  // An integer part of zero writes "cero" but returns false.
  EXPECT_FALSE(s.ConvertToSpanishWords(0.5, true, true, ip, fp));
  EXPECT_EQ(Text(s), u"cero");

  // With the integer flag false, only the fraction is written, so 3.25 gives "veinticinco".
  EXPECT_TRUE(s.ConvertToSpanishWords(3.25, false, true, ip, fp));
  EXPECT_EQ(Text(s), u"veinticinco");

  // A requested fraction that is zero writes only the integer words and returns false.
  EXPECT_FALSE(s.ConvertToSpanishWords(7.0, true, true, ip, fp));
  EXPECT_EQ(Text(s), u"siete");

  // A negative value returns false and leaves the string empty.
  EXPECT_FALSE(s.ConvertToSpanishWords(-3, true, false, ip, fp));
  EXPECT_EQ(s.GetSize(), 0u);
}
