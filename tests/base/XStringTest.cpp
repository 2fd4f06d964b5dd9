/*
 * Checks the XSTRING class itself. It covers storage and its terminator, assignment and appending,
 * character access and classes, comparison order, searching, deleting and trimming. It also covers
 * replacing, inserting, padding, copying between indexes or marks, splitting, and the static
 * helpers for raw text buffers. The size from GetSize and the text up to the first zero can
 * differ. Sized constructors and ReAllocBuffer keep a size while the text reads empty, and appends
 * land at the first zero. ReplaceAll is checked against a plain delete-and-insert version built
 * from Find, DeleteCharacters and Insert, on random small texts and on large inputs.
 */
#include <gtest/gtest.h>

#include <string>

#include "XString.h"
#include "XStringText.h"
#include "XVector.h"

namespace
{
// Z reads only up to the first zero, while Text keeps the whole size, zeros included.
std::u16string Z(const XSTRING& s)
{
  return std::u16string(s.Get());
}
}  // namespace

TEST(XString, StorageKeepsTerminatorAndZerosWhatShrinkingLeaves)
{
  XSTRING s;
  EXPECT_EQ(s.GetSize(), 0u);
  ASSERT_NE(s.Get(), nullptr);
  EXPECT_EQ(s.Get()[0], 0);
  EXPECT_TRUE(s.IsEmpty());
  // On a new empty string, FreeBuffer returns false.
  EXPECT_FALSE(s.FreeBuffer());

  // Every character from the size to the old size reads as zero.
  EXPECT_TRUE(s.ReAllocBuffer(63));
  EXPECT_EQ(s.GetSize(), 63u);
  s.Fill(u'a');
  EXPECT_EQ(s.Get()[63], 0);
  EXPECT_TRUE(s.ReAllocBuffer(64));
  s.Fill(u'b');
  EXPECT_EQ(s.Get()[64], 0);
  // Shrinking to 10 zeros every character from 10 up to the old size 64, not only the one at 10.
  EXPECT_TRUE(s.ReAllocBuffer(10));
  EXPECT_EQ(Text(s), std::u16string(10, u'b'));
  for(int c = 10; c <= 64; c++) EXPECT_EQ(s.Get()[c], 0) << c;
  // Growing again within the storage shows zeros, not the old characters.
  EXPECT_TRUE(s.ReAllocBuffer(64));
  EXPECT_EQ(Text(s).substr(0, 10), std::u16string(10, u'b'));
  for(int c = 10; c <= 64; c++) EXPECT_EQ(s.Get()[c], 0) << c;
  // A long string built one character at a time.
  XSTRING built;
  for(int c = 0; c < 100000; c++) EXPECT_TRUE(built.Add(u'x'));
  EXPECT_EQ(Text(built), std::u16string(100000, u'x'));
  EXPECT_TRUE(s.ReAllocBuffer(0));
  EXPECT_EQ(s.GetSize(), 0u);
}

TEST(XString, SizedStringIsEmptyYetKeepsItsSize)
{
  // XSTRING(3) has size 3 but no text, so IsEmpty is true. Empty on it returns false and leaves
  // the size at 3.
  XSTRING s(3);
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(s.GetSize(), 3u);
  EXPECT_FALSE(s.Empty());
  EXPECT_EQ(s.GetSize(), 3u);
  // Add writes at the first zero, so "ab" fills positions 0 and 1, while the size grows by two,
  // from 3 to 5.
  EXPECT_TRUE(s.Add(u"ab"));
  EXPECT_EQ(Z(s), u"ab");
  EXPECT_EQ(s.GetSize(), 5u);

  XSTRING t(u"xy");
  // On a string with text, Empty returns true and sets the size to 0.
  EXPECT_TRUE(t.Empty());
  EXPECT_EQ(t.GetSize(), 0u);
}

TEST(XString, AssignmentForms)
{
  XSTRING s(u"keep");
  // Setting null returns false but still empties the string, while Set("") returns true.
  EXPECT_FALSE(s.Set((const XCHAR*)nullptr));
  EXPECT_EQ(s.GetSize(), 0u);
  s = u"abc";
  EXPECT_TRUE(s.Set(u""));
  EXPECT_EQ(s.GetSize(), 0u);

  // The char form gives each byte its own value as a character, so 0xE9 becomes é.
  EXPECT_TRUE(s.Set("h\xE9llo"));
  EXPECT_EQ(Text(s), u"h\u00E9llo");
  EXPECT_FALSE(s.Set((const char*)nullptr));
  EXPECT_EQ(s.GetSize(), 0u);

  const XCHAR withZero[] = {u'a', 0, u'b'};
  // The form with a length keeps embedded zeros in the size, and the copy constructor copies all
  // three characters.
  EXPECT_TRUE(s.Set(withZero, 3));
  EXPECT_EQ(s.GetSize(), 3u);
  XSTRING copy(s);
  EXPECT_EQ(copy.GetSize(), 3u);
  EXPECT_EQ(copy.Get()[2], u'b');
  EXPECT_TRUE(copy.IsEqual(s));

  const unsigned short words[] = {0x41, 0x20AC, 0};
  // The unsigned short form reads up to the first zero word.
  EXPECT_TRUE(s.Set(words));
  EXPECT_EQ(Text(s), u"A\u20AC");

  EXPECT_TRUE(s.Set(u'Q'));
  EXPECT_EQ(Text(s), u"Q");
  EXPECT_TRUE(s.Set((XCHAR)0));
  EXPECT_EQ(s.GetSize(), 0u);

  const unsigned char bytes[] = {0x41, 0x00, 0xFF};
  // The byte form with a length keeps the zero byte inside the text.
  EXPECT_TRUE(s.Set(bytes, 3));
  EXPECT_EQ(Text(s), std::u16string(u"A\0\u00FF", 3));

  // Own text, whole or in part.
  s = u"abcdef";
  // The string can be set from itself, whole or from a pointer into its own buffer.
  EXPECT_TRUE(s.Set(s));
  EXPECT_EQ(Text(s), u"abcdef");
  EXPECT_TRUE(s.Set(s.Get() + 2));
  EXPECT_EQ(Text(s), u"cdef");
}

TEST(XString, Appending)
{
  XSTRING s;
  // Empty or null additions of every kind return false and add nothing.
  EXPECT_FALSE(s.Add(u""));
  EXPECT_FALSE(s.Add((const XCHAR*)nullptr));
  EXPECT_FALSE(s.Add(""));
  EXPECT_FALSE(s.Add((XCHAR)0));
  EXPECT_FALSE(s.Add(XSTRING()));
  EXPECT_TRUE(s.Add(u"ab"));
  EXPECT_TRUE(s.Add("cd"));
  EXPECT_TRUE(s.Add(u'e'));
  EXPECT_TRUE(s += XSTRING(u"f"));
  EXPECT_EQ(Text(s), u"abcdef");

  // Appending itself, across a growth of the storage.
  XSTRING big(std::u16string(40, u'x').c_str());
  // big is appended to itself while its storage grows, and the result is still 80 copies of 'x'.
  EXPECT_TRUE(big.Add(big));
  EXPECT_EQ(Text(big), std::u16string(80, u'x'));

  // Appends always land at the first zero, also after edits made one.
  XSTRING z(u"ab");
  EXPECT_TRUE(z.Add(u"cd"));
  EXPECT_TRUE(z.ReplaceCharacter(u'b', 0));
  // After 'b' becomes zero, the text is "a\0cd". 'X' lands at index 1, and the size grows to 5
  // with a zero at 4. "YZ" then lands at index 4, giving size 7.
  EXPECT_TRUE(z.Add(u'X'));
  EXPECT_EQ(Text(z), std::u16string(u"aXcd\0", 5));
  EXPECT_TRUE(z.Add(u"YZ"));
  EXPECT_EQ(Text(z), std::u16string(u"aXcdYZ\0", 7));
  // sized has size 3. "ab" lands at index 0, giving size 5, and "c" lands at index 2, giving size
  // 6: "abc" followed by three zeros.
  XSTRING sized(3);
  EXPECT_TRUE(sized.Add(u"ab"));
  EXPECT_TRUE(sized.Add(u"c"));
  EXPECT_EQ(Text(sized), std::u16string(u"abc\0\0\0", 6));

  // The byte form writes after the size, zeros included.
  XSTRING b(u"a");
  const unsigned char bytes[] = {0, 0xE9};
  // Unlike the text forms, the byte form with a length appends after the size and keeps the zero
  // byte.
  EXPECT_TRUE(b.Add(bytes, 2));
  EXPECT_EQ(Text(b), std::u16string(u"a\0\u00E9", 3));
}

TEST(XString, CharacterAccess)
{
  XSTRING s(u"abc");
  // Indexes are clamped: -5 reads the first character and 10 reads the last.
  EXPECT_EQ(s.GetCharacter(-5), u'a');
  EXPECT_EQ(s.GetCharacter(10), u'c');
  EXPECT_EQ(s.GetCharacter(1), u'b');
  EXPECT_EQ(XSTRING().GetCharacter(0), 0);
  EXPECT_EQ(XSTRING(u"a").GetLastCharacter(), u'a');
  EXPECT_EQ(XSTRING().GetLastCharacter(), 0);
  EXPECT_EQ(XSTRING().GetFirstCharacter(), 0);
  // z ends with zeros after "xy", and GetLastCharacter passes over them and returns 'y'.
  XSTRING z(5);
  z.Set(u"xy");
  z.ReAllocBuffer(5);
  EXPECT_EQ(z.GetLastCharacter(), u'y');

  // The zero character counts as white space.
  EXPECT_TRUE(XSTRING::Character_IsWhiteSpace(0));
  EXPECT_TRUE(XSTRING::Character_IsWhiteSpace(u'\t'));
  EXPECT_FALSE(XSTRING::Character_IsWhiteSpace(u'x'));
  EXPECT_EQ(XSTRING::Character_ToUpper(u'q'), u'Q');
  EXPECT_EQ(XSTRING::Character_ToLower(u'Q'), u'q');
  EXPECT_EQ(XSTRING::Character_ToUpper(u'\u0161'), u'\u0161');  // above 255: left alone

  // An empty string counts as printable ASCII but not as numeric, and '-' makes "-1" non-numeric.
  EXPECT_TRUE(XSTRING(u"a~ ").IsPrintableASCII());
  EXPECT_FALSE(XSTRING(u"a\u00E9").IsPrintableASCII());
  EXPECT_TRUE(XSTRING().IsPrintableASCII());
  EXPECT_TRUE(XSTRING(u" \t x").HaveCharacters());
  EXPECT_FALSE(XSTRING(u" \t\r\n").HaveCharacters());
  EXPECT_TRUE(XSTRING(u"0123").IsNumeric());
  EXPECT_FALSE(XSTRING(u"-1").IsNumeric());
  EXPECT_FALSE(XSTRING().IsNumeric());
  // AreValidCharacters is true only when every character is in the given set; a null set gives
  // false.
  EXPECT_TRUE(XSTRING(u"1-2").AreValidCharacters(u"0123456789-"));
  EXPECT_FALSE(XSTRING(u"1x").AreValidCharacters(u"0123456789-"));
  EXPECT_FALSE(XSTRING(u"1").AreValidCharacters(nullptr));

  XSTRING c(u"aB1z");
  EXPECT_TRUE(c.ToUpperCase());
  EXPECT_EQ(Text(c), u"AB1Z");
  EXPECT_TRUE(c.ToLowerCase());
  EXPECT_EQ(Text(c), u"ab1z");
  EXPECT_FALSE(XSTRING().ToUpperCase());
}

TEST(XString, OrderIsLengthFirstThenFromTheLastCharacter)
{
  struct CASE
  {
    const XCHAR* a;
    const XCHAR* b;
    bool ignoreCase;
    int result;
  };
  // A shorter text orders first ("b" before "aa"). Texts of equal length are compared from the
  // last character backwards: "ab" is above "ba" because 'b' > 'a'. Case-sensitive, 'C' (0x43) is
  // below 'c', and 0xFF is below 0x100, so whole character values are compared.
  const CASE cases[] = {
      {u"b", u"aa", false, -1},  {u"aa", u"b", false, 1},   {u"ab", u"ba", false, 1},
      {u"ba", u"ab", false, -1}, {u"ABC", u"abc", true, 0}, {u"ABC", u"abc", false, -1},
      {u"abc", u"ABC", false, 1}, {u"", u"", false, 0},      {u"abc", u"abc", false, 0},
      {u"xa", u"ya", false, -1}, {u"a\u00FF", u"a\u0100", false, -1},
      {u"a1", u"A1", true, 0},
  };
  for(const CASE& c : cases)
  {
    XSTRING a(c.a);
    EXPECT_EQ(a.Compare(c.b, c.ignoreCase), c.result);
    EXPECT_EQ(XSTRING::Compare(c.a, c.b, c.ignoreCase), c.result);
    EXPECT_EQ(a.Compare(XSTRING(c.b), c.ignoreCase), c.result);
  }

  XSTRING s(u"ab");
  EXPECT_EQ(s.Compare("ab"), 0);
  // With a count of 2, only the first two characters are compared, so "abzz" equals "ab".
  EXPECT_EQ(s.Compare(u"abzz", 2), 0);
  // operator< follows the same order as Compare, and == is case-sensitive.
  EXPECT_TRUE(XSTRING(u"b") < XSTRING(u"aa"));
  EXPECT_FALSE(XSTRING(u"ab") < XSTRING(u"ba"));
  EXPECT_TRUE(XSTRING(u"x") == XSTRING(u"x"));
  EXPECT_FALSE(XSTRING(u"x") == XSTRING(u"X"));
  EXPECT_FALSE(XSTRING(u"x").IsEqual(XSTRING(u"X")));
}

TEST(XString, Search)
{
  XSTRING s(u"abcabc");
  // The third argument is the start index and the second ignores case, so "bc" from 2 is found at
  // 4.
  EXPECT_EQ(s.Find(u"bc"), 1);
  EXPECT_EQ(s.Find(u"bc", false, 2), 4);
  EXPECT_EQ(s.Find(u"BC", true, 0), 1);
  EXPECT_EQ(s.Find(u"BC", false, 0), -1);
  // An empty find text, a start at the end, a find text longer than the string, an empty string
  // and a negative start all give -1.
  EXPECT_EQ(s.Find(u""), -1);
  EXPECT_EQ(XSTRING(u"abc").Find(u"c", false, 3), -1);
  EXPECT_EQ(XSTRING(u"abc").Find(u"abcd"), -1);
  EXPECT_EQ(XSTRING().Find(u"a"), -1);
  EXPECT_EQ(s.Find(u"a", false, -1), -1);
  EXPECT_EQ(s.Find(XSTRING(u"ca")), 2);

  XSTRING a(u"abca");
  // With true, the search runs backwards, with the start counted from the end. Start 0 finds the
  // 'a' at 3, and start 1 begins at index 2 and finds 0. Searching forwards from 1 gives 3.
  EXPECT_EQ(a.FindCharacter(u'a', 0, true), 3);
  EXPECT_EQ(a.FindCharacter(u'a', 1, true), 0);
  EXPECT_EQ(a.FindCharacter(u'a', 1), 3);
  EXPECT_EQ(a.FindCharacter(u'a', 4, false), -1);
  EXPECT_EQ(a.FindCharacter(u'z'), -1);
  // FindDifferentCharacter gives the first index whose character differs, counting backwards when
  // asked, and -1 when none does.
  EXPECT_EQ(XSTRING(u"aab").FindDifferentCharacter(u'a'), 2);
  EXPECT_EQ(XSTRING(u"baa").FindDifferentCharacter(u'a', 0, true), 0);
  EXPECT_EQ(XSTRING(u"aaa").FindDifferentCharacter(u'a'), -1);
  // Counting from 1 finds one 'a' either way: forwards at 3, or backwards at 0. A start of 9 gives
  // 0.
  EXPECT_EQ(a.CountCharacter(u'a'), 2);
  EXPECT_EQ(a.CountCharacter(u'a', 1, false), 1);
  EXPECT_EQ(a.CountCharacter(u'a', 1, true), 1);
  EXPECT_EQ(a.CountCharacter(u'a', 9, false), 0);
}

TEST(XString, DeletingAndTrimming)
{
  XSTRING s(u"abcdef");
  // A count of 0 returns true and changes nothing, a count past the end is cut at the end, and a
  // start at the end returns false.
  EXPECT_TRUE(s.DeleteCharacters(1, 0));
  EXPECT_TRUE(s.DeleteCharacters(1, 2));
  EXPECT_EQ(Text(s), u"adef");
  EXPECT_TRUE(s.DeleteCharacters(2, 100));
  EXPECT_EQ(Text(s), u"ad");
  EXPECT_FALSE(s.DeleteCharacters(2, 1));
  EXPECT_FALSE(XSTRING().DeleteCharacters(0, 1));

  // Context 0 removes the leading run, 1 the trailing run, and 2 every occurrence, as d, e and f
  // show. A text of only spaces empties under both 0 and 1.
  for(int context = 0; context < 2; context++)
  {
    XSTRING blanks(u"   ");
    EXPECT_TRUE(blanks.DeleteCharacter(u' ', context));
    EXPECT_EQ(blanks.GetSize(), 0u) << context;
  }
  XSTRING d(u"xxaxbxx");
  XSTRING e(d), f(d);
  d.DeleteCharacter(u'x', 0);
  e.DeleteCharacter(u'x', 1);
  f.DeleteCharacter(u'x', 2);
  EXPECT_EQ(Text(d), u"axbxx");
  EXPECT_EQ(Text(e), u"xxaxb");
  EXPECT_EQ(Text(f), u"ab");
  EXPECT_FALSE(XSTRING().DeleteCharacter(u'x', 2));

  XSTRING w(u"\n \tX");
  // Only "\n " is removed from the front here; the tab stays.
  EXPECT_TRUE(w.DeleteWhiteSpace(0));
  EXPECT_EQ(Text(w), u"\tX");

  XSTRING t(u" a b ");
  // Trim(2) also removes the inner space, giving "ab" with size 2. Trim(1) removes the trailing "
  // \r\n" but keeps the leading space, and Trim(7) leaves " a" as it is.
  EXPECT_TRUE(t.Trim(2));
  EXPECT_EQ(Text(t), u"ab");
  EXPECT_EQ(t.GetSize(), 2u);
  XSTRING t1(u" a \r\n");
  EXPECT_TRUE(t1.Trim(1));
  EXPECT_EQ(Text(t1), u" a");
  EXPECT_TRUE(t1.Trim(7));
  EXPECT_EQ(Text(t1), u" a");
}

TEST(XString, ReplacingAndInserting)
{
  XSTRING s(u"a b c");
  // ReplaceAll returns false when the find text does not occur.
  EXPECT_TRUE(s.ReplaceAll(u" ", u"%20"));
  EXPECT_EQ(Text(s), u"a%20b%20c");
  EXPECT_FALSE(s.ReplaceAll(u"zz", u"y"));

  XSTRING r(u"aaaa");
  // The search starts again from the beginning after each replacement, so "aaaa" becomes "aa" and
  // then "a".
  r.ReplaceAll(u"aa", u"a");
  EXPECT_EQ(Text(r), u"a");

  // A replacement holding the find text must not loop forever.
  XSTRING g(u"xax");
  // When the replacement holds the find text, the search goes on after each inserted replacement,
  // so "a" is doubled once.
  EXPECT_TRUE(g.ReplaceAll(u"a", u"aa"));
  EXPECT_EQ(Text(g), u"xaax");
  XSTRING h(u"a.b");
  EXPECT_TRUE(h.ReplaceAll(".", u"\\."));
  EXPECT_EQ(Text(h), u"a\\.b");

  XSTRING f(u"one two two");
  // ReplaceFirst returns the index of the occurrence it replaced, 4 here, or -1 when none is
  // found.
  EXPECT_EQ(f.ReplaceFirst(u"two", u"2"), 4);
  EXPECT_EQ(Text(f), u"one 2 two");
  EXPECT_EQ(f.ReplaceFirst(u"six", u"6"), -1);

  XSTRING i(u"ad");
  // An index past the end appends, and 0 puts the text in front.
  EXPECT_TRUE(i.Insert(XSTRING(u"bc"), 1));
  EXPECT_EQ(Text(i), u"abcd");
  EXPECT_TRUE(i.Insert(XSTRING(u"!"), 99));
  EXPECT_EQ(Text(i), u"abcd!");
  EXPECT_TRUE(i.Insert(XSTRING(u">"), 0));
  EXPECT_EQ(Text(i), u">abcd!");

  XSTRING p(u"abc");
  // Characters 0 and 1 are swapped; the odd last 'c' stays in place.
  EXPECT_TRUE(p.SwapCharacterPairs());
  EXPECT_EQ(Text(p), u"bac");
  EXPECT_FALSE(XSTRING().SwapCharacterPairs());

  XSTRING c(u"a.b.");
  // ReplaceCharacter returns false once no match is left, and Fill sets every character but
  // returns false on an empty string.
  EXPECT_TRUE(c.ReplaceCharacter(u'.', u'-'));
  EXPECT_EQ(Text(c), u"a-b-");
  EXPECT_FALSE(c.ReplaceCharacter(u'.', u'-'));
  EXPECT_TRUE(c.Fill(u'z'));
  EXPECT_EQ(Text(c), u"zzzz");
  EXPECT_FALSE(XSTRING().Fill(u'z'));
}

namespace
{
// ReplaceAll done the plain way: replace the first occurrence and search
// again from the start; when the replacement holds the find text, search on
// after each inserted replacement instead.
std::u16string PlainReplaceAll(const std::u16string& text, const std::u16string& find, const std::u16string& repl)
{
  XSTRING s(text.c_str(), (int)text.size());
  // holds selects which of the two search rules described above is used.
  bool holds = repl.find(find) != std::u16string::npos;
  int from = 0;
  for(;;)
  {
    // Without holds, every search starts at 0, so an occurrence joined across a replacement and
    // its neighbours is found.
    int at = s.Find(find.c_str(), false, holds ? from : 0);
    if(at < 0) break;
    s.DeleteCharacters(at, (int)find.size());
    s.Insert(XSTRING(repl.c_str()), at);
    // from points just past the inserted replacement, so that replacement is never searched again.
    from = at + (int)repl.size();
  }
  return Text(s);
}
}  // namespace

TEST(XString, ReplaceAllMatchesThePlainWay)
{
  // Small alphabets make occurrences that a replacement joins with the text
  // around it, which the next search from the start must find.
  unsigned seed = 12345;
  // A linear congruential generator with a fixed seed makes every run draw the same 3000 rounds;
  // the low 16 bits are dropped before the modulo.
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  // The texts draw from all three entries, zero included, while the find and replacement texts use
  // only 'a' and 'b'.
  const XCHAR alphabet[] = {u'a', u'b', 0};
  for(int round = 0; round < 3000; round++)
  {
    std::u16string text, find, repl;
    // The text has 0 to 11 characters, the find text 1 to 3, and the replacement 0 to 3.
    for(unsigned c = next(12); c > 0; c--) text += alphabet[next(3)];
    for(unsigned c = next(3) + 1; c > 0; c--) find += alphabet[next(2)];
    for(unsigned c = next(4); c > 0; c--) repl += alphabet[next(2)];
    // Rewritings that grow without end are outside the contract.
    if(repl.size() > find.size() && repl.find(find) == std::u16string::npos) continue;

    XSTRING s(text.c_str(), (int)text.size());
    std::u16string expected = PlainReplaceAll(text, find, repl);
    // ReplaceAll reports true when the text changed or the find text occurred at all, including a
    // replacement equal to what it replaces.
    EXPECT_EQ(s.ReplaceAll(find.c_str(), repl.c_str()), expected != text || text.find(find) != std::u16string::npos);
    ASSERT_EQ(Text(s), expected) << "round " << round;
  }
}

TEST(XString, ReplaceAllStaysLinear)
{
  std::u16string big;
  // 100000 copies of "<a" make 200000 characters; replacing each '<' with "&lt;" gives 100000 × 5
  // = 500000.
  for(int c = 0; c < 100000; c++) big += u"<a";
  XSTRING s(big.c_str());
  EXPECT_TRUE(s.ReplaceAll(u"<", u"&lt;"));
  EXPECT_EQ(s.GetSize(), 500000u);
  EXPECT_EQ(std::u16string(s.Get(), 10), u"&lt;a&lt;a");
  EXPECT_TRUE(s.ReplaceAll(u"&lt;", u"<"));
  EXPECT_EQ(Text(s), big);
  EXPECT_TRUE(s.ReplaceAll(u"a", u"aa"));
  // Doubling every 'a' in the 200000 characters gives 300000; removing the 'a's then leaves 100000
  // '<'.
  EXPECT_EQ(s.GetSize(), 300000u);
  EXPECT_TRUE(s.ReplaceAll(u"a", u""));
  EXPECT_EQ(Text(s), std::u16string(100000, u'<'));
}

// A replacement that makes a new occurrence every round gives up, string
// unchanged, once the text outgrows its input by a few times; one that grows
// and then ends still gives the repeated replacement's result.
TEST(XString, ReplaceAllThatKeepsGrowingGivesUp)
{
  XSTRING s(u"aab");
  // On failure the string keeps its original text.
  EXPECT_FALSE(s.ReplaceAll(u"ab", u"bbaa"));
  EXPECT_EQ(Text(s), u"aab");

  std::u16string big(5000, u'a');
  big += u'b';
  XSTRING t(big.c_str());
  EXPECT_FALSE(t.ReplaceAll(u"ab", u"bba"));  // would double for every 'a'
  EXPECT_EQ(Text(t), big);

  // These texts stop growing after a few rounds, so ReplaceAll succeeds and matches the plain
  // version.
  for(const char16_t* text : {u"aaab", u"abab", u"baab"})
  {
    XSTRING u(text);
    EXPECT_TRUE(u.ReplaceAll(u"ab", u"bba"));
    EXPECT_EQ(Text(u), PlainReplaceAll(text, u"ab", u"bba")) << Narrow(text);
  }
}

TEST(XString, AdjustSize)
{
  XSTRING s(u"42");
  // The arguments are the new size, padding at the start, the fill text and web mode. "42" grows
  // to "00042". Cutting to 1 keeps the front, "4", and an unchanged size returns false.
  EXPECT_TRUE(s.AdjustSize(5, true, u"0", false));
  EXPECT_EQ(Text(s), u"00042");
  XSTRING c(u"42");
  EXPECT_TRUE(c.AdjustSize(1, true, u"0", false));
  EXPECT_EQ(Text(c), u"4");
  XSTRING e(u"42");
  EXPECT_FALSE(e.AdjustSize(2, true, u"0", false));
  EXPECT_EQ(Text(e), u"42");

  XSTRING end(u"ab");
  // Outside web mode only the first fill character is used, so "xy" pads with 'x'.
  EXPECT_TRUE(end.AdjustSize(4, false, u"xy", false));
  EXPECT_EQ(Text(end), u"abxx");
  XSTRING web(u"ab");
  // In web mode the whole fill text counts as one position, so two positions add "&nbsp&nbsp".
  EXPECT_TRUE(web.AdjustSize(4, true, u"&nbsp", true));
  EXPECT_EQ(Text(web), u"&nbsp&nbspab");

  XSTRING zeros(u"ab");
  // The default fill is zero; with padding at the start the default is '-' instead.
  EXPECT_TRUE(zeros.AdjustSize(4));
  EXPECT_EQ(Text(zeros), std::u16string(u"ab\0\0", 4));
  XSTRING dashes(u"ab");
  EXPECT_TRUE(dashes.AdjustSize(4, true));
  EXPECT_EQ(Text(dashes), u"--ab");

  XSTRING cut(10);
  cut.Set(u"abc");
  cut.AdjustSize(10);
  // Without a size, the string shrinks to its text before the first zero, and a string with no
  // text returns false.
  EXPECT_TRUE(cut.AdjustSize());
  EXPECT_EQ(Text(cut), u"abc");
  EXPECT_FALSE(XSTRING(4).AdjustSize());

  XSTRING a;
  // AllocBuffer(3) gives size 3 with no text.
  EXPECT_TRUE(a.AllocBuffer(3));
  EXPECT_EQ(a.GetSize(), 3u);
  EXPECT_TRUE(a.IsEmpty());
}

TEST(XString, CopyBetweenIndexesAndMarks)
{
  XSTRING s(u"x<b>bold</b>y");
  XSTRING out(u"untouched");
  // Equal indexes return -1 and leave out untouched. Otherwise the characters from the first index
  // up to the second are copied, with the end clamped to the size; these calls return 13.
  EXPECT_EQ(s.Copy(2, 2, out), -1);
  EXPECT_EQ(Text(out), u"untouched");
  EXPECT_EQ(s.Copy(1, 4, out), 13);
  EXPECT_EQ(Text(out), u"<b>");
  EXPECT_EQ(s.Copy(9, 100, out), 13);
  EXPECT_EQ(Text(out), u"/b>y");
  EXPECT_EQ(s.Copy(12, out), 13);
  EXPECT_EQ(Text(out), u"y");

  // The mark form returns the index just past the end mark, 12. Case can be ignored. A missing
  // start mark returns -1 and empties out. A missing end mark copies to the end and returns 13. A
  // null start mark copies from the start.
  EXPECT_EQ(s.Copy(u"<b>", u"</b>", false, 0, out), 12);
  EXPECT_EQ(Text(out), u"bold");
  EXPECT_EQ(s.Copy(u"<B>", u"</B>", true, 0, out), 12);
  EXPECT_EQ(Text(out), u"bold");
  EXPECT_EQ(s.Copy(u"<i>", u"</i>", false, 0, out), -1);
  EXPECT_EQ(out.GetSize(), 0u);
  EXPECT_EQ(s.Copy(u"<b>", u"<i>", false, 0, out), 13);
  EXPECT_EQ(Text(out), u"bold</b>y");
  EXPECT_EQ(s.Copy(nullptr, u"<", false, 0, out), 2);
  EXPECT_EQ(Text(out), u"x");

  // From index 4 up to "</b>" gives "bold" and 12. From 9 the end mark is not found, so the copy
  // runs to the end. A start at the end returns -1.
  EXPECT_EQ(s.Copy(4, u"</b>", false, out), 12);
  EXPECT_EQ(Text(out), u"bold");
  EXPECT_EQ(s.Copy(9, u"</b>", false, out), 13);
  EXPECT_EQ(Text(out), u"/b>y");
  EXPECT_EQ(s.Copy(13, u"</b>", false, out), -1);

  // An end index of 3 lies before the text after "<b>", which starts at 4, so the call returns -1.
  EXPECT_EQ(s.Copy(u"<b>", 8, false, 0, out), 8);
  EXPECT_EQ(Text(out), u"bold");
  EXPECT_EQ(s.Copy(u"<b>", 3, false, 0, out), -1);

  // The string itself as the target.
  XSTRING self(s);
  // Each form also works with the string as its own target.
  EXPECT_EQ(self.Copy(u"<b>", u"</b>", false, 0, self), 12);
  EXPECT_EQ(Text(self), u"bold");
  self = s;
  EXPECT_EQ(self.Copy(4, u"</b>", false, self), 12);
  EXPECT_EQ(Text(self), u"bold");
  self = s;
  EXPECT_EQ(self.Copy(u"<b>", 8, false, 0, self), 8);
  EXPECT_EQ(Text(self), u"bold");
  self = s;
  EXPECT_EQ(self.Copy(4, 8, self), 13);
  EXPECT_EQ(Text(self), u"bold");
}

TEST(XString, RawTextHelpersStayInsideTheirTarget)
{
  XCHAR buffer[6] = {u'?', u'?', u'?', u'?', u'?', u'?'};
  // The size given includes the terminator, so six slots hold at most five characters. An append
  // that would need a seventh returns false and leaves the buffer as it was. A copy that does not
  // fit returns false and leaves the buffer empty.
  EXPECT_TRUE(XSTRING::CopyText(buffer, 6, u"abc"));
  EXPECT_EQ(std::u16string(buffer), u"abc");
  EXPECT_TRUE(XSTRING::AppendText(buffer, 6, u"de"));
  EXPECT_EQ(std::u16string(buffer), u"abcde");
  EXPECT_FALSE(XSTRING::AppendText(buffer, 6, u"f"));
  EXPECT_EQ(std::u16string(buffer), u"abcde");
  EXPECT_FALSE(XSTRING::CopyText(buffer, 6, u"abcdef"));
  EXPECT_EQ(buffer[0], 0);
  EXPECT_FALSE(XSTRING::CopyText(buffer, 6, nullptr));
  EXPECT_FALSE(XSTRING::AppendText(nullptr, 6, u"a"));
  // The static GetSize counts up to the first zero and gives 0 for null.
  EXPECT_EQ(XSTRING::GetSize(u"abcd"), 4);
  EXPECT_EQ(XSTRING::GetSize(nullptr), 0);
}

TEST(XString, SplitSkipsEmptyPieces)
{
  XVECTOR<XSTRING*> pieces;
  // Empty pieces between, before and after the separators are skipped. Each round ends with
  // DeleteContents and DeleteAll before the vector is reused.
  EXPECT_TRUE(XSTRING(u"a,,b,").Split(u',', pieces));
  ASSERT_EQ(pieces.GetSize(), 2u);
  EXPECT_EQ(Text(*pieces.Get(0)), u"a");
  EXPECT_EQ(Text(*pieces.Get(1)), u"b");
  pieces.DeleteContents();
  pieces.DeleteAll();

  // An empty string still returns true, with no pieces.
  EXPECT_TRUE(XSTRING().Split(u',', pieces));
  EXPECT_EQ(pieces.GetSize(), 0u);
  EXPECT_TRUE(XSTRING(u",x").Split(u',', pieces));
  ASSERT_EQ(pieces.GetSize(), 1u);
  EXPECT_EQ(Text(*pieces.Get(0)), u"x");
  pieces.DeleteContents();
  pieces.DeleteAll();
}
