/*
 * Exercises the font manager and the fonts it loads, through the FONTTEST fixture, which supplies
 * a `fonts` manager and a `Font` helper that returns loaded fonts. The tests check four areas.
 * First, registration by name and the errors left after failed lookups or loads. Second, the
 * default font name. Third, glyph elements: front faces at z 0, walls reaching to -0.5, and the
 * font file's metrics copied into the bounding box, with attributes choosing front, back, walls
 * and stroke. Fourth, the empty space glyph and `SplitAtWidth`. Glyph meshes are read back as
 * triangles through `TrianglesOf` and sorted by their z values and the sign of their area in the
 * xy plane.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../../TraceRecorder.h"
#include "FontTestTools.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMesh.h"

using GRPFontTest = FONTTEST;

TEST_F(GRPFontTest, ManagerRegistersByNameOnceAndCaseSensitively)
{
  // The recorder must exist before the first load to capture its trace line; the loads below are
  // expected to be numbered from [0].
  TRACERECORDER trace;
  ASSERT_TRUE(fonts->Load(U16(FONT_DEJAVU).c_str(), u"DejaVu"));
  GRPFONT* font = fonts->Get(u"DejaVu");
  ASSERT_NE(nullptr, font);
  EXPECT_EQ(0, fonts->GetLastError());
  EXPECT_EQ(0, font->GetName()->Compare(u"DejaVu"));
  EXPECT_EQ(0, font->GetStatus());
  EXPECT_TRUE(trace.Has(u"[0] Font loaded: DejaVu"));

  // An existing name loads nothing, even with another file.
  ASSERT_TRUE(fonts->Load(U16(FONT_LIBERATION).c_str(), u"DejaVu"));
  // Still one font: the second `Load` returned true but added nothing, and the stored path stays
  // the DejaVu file's.
  EXPECT_EQ(1u, fonts->GetFonts()->GetSize());
  EXPECT_EQ(font, fonts->Get(u"DejaVu"));
  EXPECT_EQ(0, font->GetPath()->Compare(u"" FONT_DEJAVU));

  // Without a name the path is the key, and no check is made.
  ASSERT_TRUE(fonts->Load(U16(FONT_LIBERATION).c_str()));
  ASSERT_TRUE(fonts->Load(U16(FONT_LIBERATION).c_str()));
  // Three entries now: DejaVu plus two entries keyed by the same path, since the unnamed loads
  // skip the duplicate check.
  EXPECT_EQ(3u, fonts->GetFonts()->GetSize());
  EXPECT_NE(nullptr, fonts->Get(U16(FONT_LIBERATION).c_str()));
  EXPECT_TRUE(trace.Has(u"[1] Font loaded: " FONT_LIBERATION));

  // Lookups match names case-sensitively, so the lowercase name misses and the miss leaves 2 in
  // `GetLastError`.
  EXPECT_EQ(nullptr, fonts->Get(u"dejavu"));
  EXPECT_EQ(2, fonts->GetLastError());

  // A file that cannot be read leaves the count at three and sets the same error value as the
  // failed lookup.
  EXPECT_FALSE(fonts->Load(u"/nonexistent/font.ttf", u"Missing"));
  EXPECT_EQ(2, fonts->GetLastError());
  EXPECT_EQ(nullptr, fonts->Get(u"Missing"));
  EXPECT_EQ(3u, fonts->GetFonts()->GetSize());
}

TEST_F(GRPFontTest, DefaultFontNameAfterConstructionAndClean)
{
  // A manager of its own, apart from the fixture's, so writing its public `defaultfontname` field
  // touches nothing else; `Clean` restores the constructor's default.
  GRPFONTMANAGER manager;
  EXPECT_EQ(0, manager.GetDefaultFontName().Compare(u"arial.ttf"));
  manager.defaultfontname = u"other.ttf";
  EXPECT_EQ(0, manager.GetDefaultFontName().Compare(u"other.ttf"));
  manager.Clean();
  EXPECT_EQ(0, manager.GetDefaultFontName().Compare(u"arial.ttf"));
}

TEST_F(GRPFontTest, DefaultGlyphIsFrontAndWallsWithItsMetrics)
{
  GRPFONT* font = Font(FONT_DEJAVU, "DejaVu");
  ASSERT_NE(nullptr, font);
  std::unique_ptr<GRPELEMENT> glyph(font->CreateGlyph(u'O'));
  ASSERT_NE(nullptr, glyph);
  EXPECT_EQ(0, glyph->GetName()->Compare(u"Glyph [O]"));
  EXPECT_EQ(4, glyph->GetRenderMode());
  ASSERT_NE(nullptr, glyph->GetMesh());
  EXPECT_TRUE(glyph->GetMesh()->IsGeometryNotStored());

  // Triangles are sorted by z: all at 0 is front, all at -0.5 would be back, anything spanning
  // both is a wall; the default attributes give front and walls but no back.
  int front = 0, back = 0, walls = 0;
  for (const TRIANGLE3D& t : TrianglesOf(glyph.get()))
  {
    if (t.AllAtZ(0.0f))
    {
      EXPECT_GT(t.SignedAreaZ(), 0.0f) << "front faces face +z";
      front++;
    }
    else if (t.AllAtZ(-0.5f))
      back++;
    else
    {
      // A wall corner lies on one of the two depths, never in between.
      for (int c = 0; c < 3; c++) EXPECT_TRUE(t.p[c][2] == 0.0f || t.p[c][2] == -0.5f);
      walls++;
    }
  }
  EXPECT_GT(front, 0);
  EXPECT_EQ(0, back);
  EXPECT_GT(walls, 0);

  GRPBB* box = glyph->GetBoundingBox();
  EXPECT_FLOAT_EQ(0.0f, box->max.z);
  EXPECT_FLOAT_EQ(-0.5f, box->min.z);
  // Unlike the space glyph's box, this one is not fixed; its metrics equal the file's for the same
  // character, with zero kerning and zero margins on both axes.
  EXPECT_FALSE(box->IsFixed());
  float advance = 0, bearing = 0, ascent = 0, descent = 0;
  ASSERT_TRUE(font->GetFileTTF()->GetMetrics(u'O', &advance, &bearing, &ascent, &descent, nullptr));
  EXPECT_FLOAT_EQ(advance, box->GetAdvanceWidth());
  EXPECT_FLOAT_EQ(bearing, box->GetLeftSideBearing());
  EXPECT_FLOAT_EQ(ascent, box->GetAscent());
  EXPECT_FLOAT_EQ(descent, box->GetDescent());
  EXPECT_FLOAT_EQ(0.0f, box->GetKerning());
  for (int axis = 0; axis < 2; axis++)
  {
    EXPECT_EQ(0.0f, box->GetMarginBefore(axis));
    EXPECT_EQ(0.0f, box->GetMarginAfter(axis));
  }
  // The mesh box: the outline's extent, scaled.
  EXPECT_NEAR(bearing, box->min.x, 1e-4);
}

TEST_F(GRPFontTest, AttributesChooseFacesAndStroke)
{
  // Each case sets `back` and `extrude` and says which kinds of face the glyph must then have.
  struct CASE
  {
    const char* name;
    bool back;
    float extrude;
    float stroke;
    bool wantfront, wantback, wantwalls;
  } cases[] = {
      {"flat", false, 0.0f, 0.0f, true, false, false},
      {"flatback", true, 0.0f, 0.0f, true, true, false},
      {"solid", true, -0.25f, 0.0f, true, true, true},
  };
  for (const CASE& c : cases)
  {
    GRPFONTATTRIBUTES attributes;
    attributes.back = c.back;
    attributes.extrude = c.extrude;
    GRPFONT* font = Font(FONT_LIBERATION, c.name, &attributes);
    ASSERT_NE(nullptr, font) << c.name;
    std::unique_ptr<GRPELEMENT> glyph(font->CreateGlyph(u'B'));
    ASSERT_NE(nullptr, glyph) << c.name;
    float frontarea = 0.0f, backarea = 0.0f;
    int walls = 0;
    for (const TRIANGLE3D& t : TrianglesOf(glyph.get()))
    {
      // Triangles at the extrude depth are back faces unless the depth is 0; with extrude -0.25
      // the front triangles fall to the next branch instead.
      if (t.AllAtZ(c.extrude))
      {
        // At extrude 0 front and back share z = 0: the winding tells them apart.
        if (t.SignedAreaZ() > 0)
          frontarea += t.SignedAreaZ();
        else
          backarea -= t.SignedAreaZ();
      }
      else if (t.AllAtZ(0.0f))
        frontarea += t.SignedAreaZ();
      else
        walls++;
    }
    EXPECT_EQ(c.wantfront, frontarea > 0) << c.name;
    EXPECT_EQ(c.wantback, backarea > 0) << c.name;
    if (c.wantback)
    {
      // Front and back cover the same outline, so their areas must agree within 0.01 percent.
      EXPECT_NEAR(frontarea, backarea, frontarea * 1e-4) << c.name;
    }
    EXPECT_EQ(c.wantwalls, walls > 0) << c.name;
  }

  GRPFONTATTRIBUTES stroked;
  stroked.extrude = 0.0f;
  stroked.strokeleftwidth = 0.002f;
  stroked.strokerightwidth = 0.002f;
  GRPFONT* font = Font(FONT_LIBERATION, "stroked", &stroked);
  ASSERT_NE(nullptr, font);
  GRPFONT* plain = Font(FONT_LIBERATION, "flat");
  std::unique_ptr<GRPELEMENT> withstroke(font->CreateGlyph(u'l'));
  std::unique_ptr<GRPELEMENT> without(plain->CreateGlyph(u'l'));
  ASSERT_NE(nullptr, withstroke);
  ASSERT_NE(nullptr, without);
  // The stroke widths add ribbons along the outline, so the stroked 'l' needs more indices than
  // the same glyph of the font named "flat".
  EXPECT_GT(withstroke->GetMesh()->GetNIndex(), without->GetMesh()->GetNIndex());
}

TEST_F(GRPFontTest, SpaceIsAnEmptyFixedBoxHoldingItsAdvance)
{
  GRPFONT* font = Font(FONT_DEJAVU, "DejaVu");
  ASSERT_NE(nullptr, font);
  std::unique_ptr<GRPELEMENT> space(font->CreateGlyph(u' '));
  ASSERT_NE(nullptr, space);
  ASSERT_NE(nullptr, space->GetMesh());
  EXPECT_EQ(0u, space->GetMesh()->GetNIndex());
  EXPECT_EQ(0u, space->GetMesh()->GetNVertex());
  // With an empty mesh, the fixed box keeps the advance itself, and `UpdateBoundingBox` below must
  // not replace it from the absent vertices.
  EXPECT_TRUE(space->GetBoundingBox()->IsFixed());
  EXPECT_GT(font->GetSpaceAdvance(), 0.0f);
  EXPECT_FLOAT_EQ(font->GetSpaceAdvance(), space->GetBoundingBox()->GetAdvanceWidth());
  space->UpdateBoundingBox();
  EXPECT_FLOAT_EQ(font->GetSpaceAdvance(), space->GetBoundingBox()->GetAdvanceWidth());

  // A character the font lacks maps to glyph 0, the missing-glyph box.
  EXPECT_NE(nullptr, font->GetGlyphShape(0x4E00));
  // Asking for a missing glyph leaves the font's status at 0.
  EXPECT_EQ(0, font->GetStatus());
}

TEST_F(GRPFontTest, SplitAtWidth)
{
  GRPFONT* font = Font(FONT_DEJAVU, "DejaVu");
  ASSERT_NE(nullptr, font);
  GRPFILETTF* file = font->GetFileTTF();
  // Advance width straight from the file, used to build a width that ends halfway through the
  // second character.
  auto advance = [&](XCHAR c) {
    float a = 0;
    file->GetMetrics(c, &a, nullptr, nullptr, nullptr, nullptr);
    return a;
  };

  // The cases give the split rules. A newline ends the first part and starts the rest. At width 0
  // one character still goes first. Text that fits leaves `rest` untouched. The \b control
  // character is left out of `first`. A leading newline gives an empty first part.
  struct CASE
  {
    const char16_t* text;
    float width;
    const char16_t* first;
    const char16_t* rest;
  } cases[] = {
      {u"ab\ncd", 100.0f, u"ab", u"\ncd"},
      {u"ab\ncd", 0.0f, u"a", u"b\ncd"},
      {u"abc", 100.0f, u"abc", u"untouched"},
      {u"a\bb", 100.0f, u"ab", u"untouched"},
      {u"\nxy", 100.0f, u"", u"\nxy"},
      {u"", 1.0f, u"", u"untouched"},
      // The crossing character stays in the first part.
      {u"Wxyz", advance(u'W') + file->GetKerning(u'W', u'x') + advance(u'x') * 0.5f, u"Wx", u"yz"},
  };
  for (const CASE& c : cases)
  {
    XSTRING text, first, rest;
    text.Set(c.text);
    // `rest` starts as "untouched" so that the cases where all text fits can show `SplitAtWidth`
    // did not write it.
    rest.Set(u"untouched");
    EXPECT_TRUE(font->SplitAtWidth(c.width, text, first, rest));
    // `&c - cases` is the index of the case in the array.
    EXPECT_EQ(0, first.Compare(c.first)) << "first of case " << (&c - cases);
    EXPECT_EQ(0, rest.Compare(c.rest)) << "rest of case " << (&c - cases);
  }
}
