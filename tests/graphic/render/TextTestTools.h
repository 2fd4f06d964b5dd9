// Shared pieces of the text, rolling-digit and console tests: the drawing
// fixture with the object builder (and so the font manager) made afresh,
// Debian's DejaVu Sans loaded as "DejaVu" with the console's glyph
// settings (quality 3, front faces only), and fonttools as the independent
// measure of advances and kerning.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Platforms/files/Python.h"
#include "RenderTestTools.h"
#include "graphic/images/GRPFont.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/render/GRPTextFont.h"
#include "graphic/scene/GRPMaterialLibrary.h"

#define TEXTTEST_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

class TEXTFIXTURE : public RENDERFIXTURE
{
 protected:
  void SetUp() override
  {
    RENDERFIXTURE::SetUp();
    if (IsSkipped()) return;
    if (!std::ifstream(TEXTTEST_FONT).good()) GTEST_SKIP() << "missing test font " << TEXTTEST_FONT;
    // Loading makes a shape of every glyph: done once per program, while
    // the object builder that owns the font manager lives.
    font = GRPTEXTFONT_Find(u"DejaVu");
    if (!font)
    {
      ASSERT_TRUE(GRPTEXTFONT_Load(u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", u"DejaVu", 3, 0.0f, false));
      font = GRPTEXTFONT_Find(u"DejaVu");
    }
    ASSERT_NE(nullptr, font);
  }
  void TearDown() override
  {
    GRPMATERIALLIBRARY::DelInstance();
    RENDERFIXTURE::TearDown();
  }

  // fonttools' answer for the text: per character its advance width, the
  // kerning to the next character (kern table pairs and the GPOS pair
  // adjustments of the font), and its glyph's x extent, in font units.
  struct MEASURE
  {
    std::vector<double> advance;
    std::vector<double> kerning;
    std::vector<double> xmin;
    std::vector<double> xmax;
    double unitsperem = 0;
  };

  static MEASURE Measure(const std::string& text)
  {
    static const char* script = R"PY(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
text = sys.argv[2]
cmap = font.getBestCmap()
names = [cmap.get(ord(c), '.notdef') for c in text]

def gpos_pair(a, b):
    # The first pair-adjustment lookup that covers the pair decides, as a
    # subtable covering the first glyph ends the search.
    if 'GPOS' not in font:
        return None
    table = font['GPOS'].table
    for lookup in table.LookupList.Lookup:
        subtables = lookup.SubTable
        kind = lookup.LookupType
        if kind == 9:
            kind = subtables[0].ExtensionLookupType
            subtables = [s.ExtSubTable for s in subtables]
        if kind != 2:
            continue
        for sub in subtables:
            if a not in sub.Coverage.glyphs:
                continue
            if sub.ValueFormat1 != 4 or sub.ValueFormat2 != 0:
                return 0
            if sub.Format == 1:
                pairs = sub.PairSet[sub.Coverage.glyphs.index(a)].PairValueRecord
                for record in pairs:
                    if record.SecondGlyph == b:
                        return getattr(record.Value1, 'XAdvance', 0) or 0
                return 0
            c1 = sub.ClassDef1.classDefs.get(a, 0)
            c2 = sub.ClassDef2.classDefs.get(b, 0)
            return getattr(sub.Class1Record[c1].Class2Record[c2].Value1, 'XAdvance', 0) or 0
    return 0

def kern(a, b):
    value = gpos_pair(a, b)
    if value is not None:
        return value
    if 'kern' in font:
        return font['kern'].kernTables[0].kernTable.get((a, b), 0)
    return 0

glyf = font['glyf']
for i, name in enumerate(names):
    advance = font['hmtx'][name][0]
    k = kern(name, names[i + 1]) if i + 1 < len(names) else 0
    g = glyf[name]
    xmin = getattr(g, 'xMin', 0)
    xmax = getattr(g, 'xMax', 0)
    print(advance, k, xmin, xmax)
print(font['head'].unitsPerEm)
)PY";
    MEASURE m;
    std::string out = RunPython(::testing::TempDir(), script, std::string("'") + TEXTTEST_FONT + "' '" + text + "'");
    EXPECT_EQ(std::string::npos, out.find("<failed>")) << out;
    std::istringstream lines(out);
    for (size_t i = 0; i < text.size(); i++)
    {
      double a = 0, k = 0, x0 = 0, x1 = 0;
      lines >> a >> k >> x0 >> x1;
      m.advance.push_back(a);
      m.kerning.push_back(k);
      m.xmin.push_back(x0);
      m.xmax.push_back(x1);
    }
    lines >> m.unitsperem;
    return m;
  }

  GRPFONT* font = nullptr;
};
