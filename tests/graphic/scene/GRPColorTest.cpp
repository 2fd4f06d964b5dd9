/*
 * Checks how GRPCOLOR turns text in each notation into four float components, what it traces when
 * a notation fails, and how its constructors, copies and setters treat the components and the text
 * they keep. A table of EXPECTED rows drives one parse per row, each under its own TRACERECORDER,
 * so a row sees only the trace lines its own parse wrote. ExpectColour compares components within
 * 1e-6, and Narrow turns the UTF-16 text into a label for failure messages.
 */
#include <gtest/gtest.h>

#include <string>

#include "GRPColor.h"
#include "TraceRecorder.h"

namespace
{
// One parse case. A null trace means the parse must write no trace line; otherwise it must write
// exactly one line containing trace, at the given level.
struct EXPECTED
{
  const char16_t* text;
  float r, g, b, a;
  const char16_t* trace = nullptr;
  uint8_t level = 0;
};

void ExpectColour(const GRPCOLOR& c, float r, float g, float b, float a, const std::string& what)
{
  EXPECT_NEAR(c.GetRed(), r, 1e-6) << what;
  EXPECT_NEAR(c.GetGreen(), g, 1e-6) << what;
  EXPECT_NEAR(c.GetBlue(), b, 1e-6) << what;
  EXPECT_NEAR(c.GetAlpha(), a, 1e-6) << what;
}

// Keeps only the low byte of each char16_t, which is enough for the ASCII texts used here; a null
// pointer gives an empty string.
std::string Narrow(const char16_t* text)
{
  std::string out;
  for (; text && *text; text++) out += static_cast<char>(*text);
  return out;
}
}  // namespace

TEST(GRPCOLOR, ParsesEveryNotation)
{
  const EXPECTED cases[] = {
    {u"rgba(1.0,0.5,0.25,1.0)", 1, 0.5f, 0.25f, 1},
    {u"8bit(255,128,0,255)", 1, 128 / 255.0f, 0, 1},
    {u"css(#ff8000)", 1, 128 / 255.0f, 0, 1},
    {u"css(#102030)", 16 / 255.0f, 32 / 255.0f, 48 / 255.0f, 1},
    {u"percent(100%,50%,0%,100%)", 1, 0.5f, 0, 1},
    {u"Gray", 0.3f, 0.3f, 0.3f, 1},
    {u"BLUE", 0, 0, 1, 1},
    {u"white", 1, 1, 1, 1},
    {u"black", 0, 0, 0, 1},
    {u"red", 1, 0, 0, 1},
    {u"Green", 0, 1, 0, 1},
    {u"0.2 0.4 0.6 1", 0.2f, 0.4f, 0.6f, 1},
    {u"0.1 0.2", 0.1f, 0.2f, 0, 0},
    // Notation words are lower case: this is neither a notation nor a name,
    // and the float scan of its word "rgba" reads nothing.
    {u"RGBA(1,0,0,1)", 0, 0, 0, 0},
    // Malformed or unsupported: what was read stays, the rest keeps white.
    {u"rgba(0.5,0.5)", 0.5f, 0.5f, 1, 1, u"Error encoding rgba color", 0x84},
    {u"8bit(0,51)", 0, 0.2f, 1, 1, u"Error encoding 8bit color", 0x84},
    {u"percent(20%)", 0.2f, 1, 1, 1, u"Error encoding percent color", 0x84},
    {u"css(#10)", 16 / 255.0f, 1, 1, 1, u"Error encoding css color", 0x84},
    {u"hsla(0,0,0,1)", 1, 1, 1, 1, u"HSLA color encoding unavailable", 0x83},
    {u"", 1, 1, 1, 1},
    {u"(1,2,3)", 1, 1, 1, 1},
  };
  for (const EXPECTED& c : cases)
  {
    // Made inside the loop so that each case starts with no recorded lines.
    TRACERECORDER trace;
    GRPCOLOR colour(c.text);
    if (c.trace)
    {
      ASSERT_EQ(trace.lines.size(), 1u) << Narrow(c.text);
      EXPECT_TRUE(trace.Has(c.trace)) << Narrow(c.text);
      EXPECT_EQ(trace.levels[0], c.level);
    }
    else
    {
      EXPECT_TRUE(trace.lines.empty()) << Narrow(c.text);
    }
    ExpectColour(colour, c.r, c.g, c.b, c.a, Narrow(c.text));
    // Each parse keeps the text it was given, even when that text fails or reads nothing.
    EXPECT_EQ(colour.GetText()->Compare(c.text), 0) << Narrow(c.text);
  }

  // Null text gives white with an empty text.
  GRPCOLOR none(static_cast<const XCHAR*>(nullptr));
  ExpectColour(none, 1, 1, 1, 1, "null");
  EXPECT_TRUE(none.GetText()->IsEmpty());
}

TEST(GRPCOLOR, ConstructorsAndCopies)
{
  GRPCOLOR white;
  ExpectColour(white, 1, 1, 1, 1, "default");
  EXPECT_TRUE(white.GetText()->IsEmpty());

  GRPCOLOR f(0.5f, 0.25f, 1.0f, 0.75f);
  EXPECT_EQ(f.GetText()->Compare(u"0.500000,0.250000,1.000000,0.750000"), 0);
  GRPCOLOR d(0.5, 0.125, 0.0, 1.0);
  ExpectColour(d, 0.5f, 0.125f, 0, 1, "double");
  EXPECT_EQ(d.GetText()->Compare(u"0.500000,0.125000,0.000000,1.000000"), 0);

  // Integer components are divided by 255, so 51 gives 0.2. Unlike the float and double
  // constructors, this one stores no text.
  GRPCOLOR i(255, 51, 0, 255);
  ExpectColour(i, 1, 0.2f, 0, 1, "int");
  EXPECT_TRUE(i.GetText()->IsEmpty());

  GRPVECTOR v(0.1f, 0.2f, 0.3f);
  v.w = 0.4f;
  ExpectColour(GRPCOLOR(v), 0.1f, 0.2f, 0.3f, 0.4f, "vector");

  GRPCOLOR copy(f);
  EXPECT_EQ(copy.GetText()->Compare(*f.GetText()), 0);
  GRPCOLOR assigned(u"red");
  // Assignment copies the components only, so the text stays "red".
  assigned = f;  // components only
  ExpectColour(assigned, 0.5f, 0.25f, 1, 0.75f, "assigned");
  EXPECT_EQ(assigned.GetText()->Compare(u"red"), 0);

  GRPCOLOR c;
  c.Set(0.1f, 0.2f, 0.3f, 0.4f);
  float r, g, b, a;
  c.Get(&r, &g, &b, &a);
  EXPECT_EQ(g, 0.2f);
  c.SetBlue(0.9f);
  EXPECT_EQ(c.GetBlue(), 0.9f);
  c.SetWhite();
  ExpectColour(c, 1, 1, 1, 1, "SetWhite");

  ExpectColour(GRPCOLOR::PURPLE, 0.572f, 0.247f, 0.635f, 1, "PURPLE");
  ExpectColour(GRPCOLOR::YELLOW, 0.905f, 0.874f, 0.431f, 1, "YELLOW");
}
