#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>

#include <sys/resource.h>

#include "../../Platforms/files/Python.h"
#include "../../TraceRecorder.h"
#include "FontTestTools.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMesh.h"

namespace
{
// Dumps, with fonttools, what the font says about some code points: glyph
// index, advance and left side bearing; the horizontal header's ascent,
// descent and line gap; the OS/2 typographic values; the kerning of letter
// and digit pairs as stb_truetype reads it (the first pair-adjustment
// subtable of the positioning table that covers the first glyph, else the
// first kerning subtable); and, per glyph of a set of characters, the
// outline's area (area pen), contour count and control-point bounds.
const char* kReference = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.areaPen import AreaPen
from fontTools.pens.boundsPen import ControlBoundsPen
from fontTools.pens.recordingPen import RecordingPen

f = TTFont(sys.argv[1])
order = f.getGlyphOrder()
gid = {n: i for i, n in enumerate(order)}
cmap = f.getBestCmap()
hmtx = f['hmtx']
hhea = f['hhea']
print('V', hhea.ascent, hhea.descent, hhea.lineGap)
if 'OS/2' in f:
    os2 = f['OS/2']
    print('T', os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap)

def name_of(cp):
    return cmap.get(cp, order[0])

for cp in list(range(0x20, 0x7f)) + [0xe9, 0x3a9, 0x20ac, 0x4e00, 0xfffd]:
    n = name_of(cp)
    adv, lsb = hmtx[n]
    print('G', cp, gid[n], adv, lsb)

def pairpos(n1, n2):
    for lookup in f['GPOS'].table.LookupList.Lookup:
        if lookup.LookupType != 2:
            continue
        for st in lookup.SubTable:
            cov = st.Coverage.glyphs
            if n1 not in cov:
                continue
            ci = cov.index(n1)
            if st.ValueFormat1 != 4 or st.ValueFormat2 != 0:
                return 0
            if st.Format == 1:
                if ci >= len(st.PairSet):
                    return 0
                for r in st.PairSet[ci].PairValueRecord:
                    if r.SecondGlyph == n2:
                        return getattr(r.Value1, 'XAdvance', 0) or 0
                continue
            if st.Format == 2:
                c1 = st.ClassDef1.classDefs.get(n1, 0)
                c2 = st.ClassDef2.classDefs.get(n2, 0)
                if c1 >= st.Class1Count or c2 >= st.Class2Count:
                    return 0
                v = st.Class1Record[c1].Class2Record[c2].Value1
                return (getattr(v, 'XAdvance', 0) or 0) if v else 0
            return 0
    return 0

def kern(n1, n2):
    if 'GPOS' in f:
        return pairpos(n1, n2)
    if 'kern' in f:
        t = f['kern'].kernTables[0]
        if t.format == 0 and t.coverage == 1:
            return t.kernTable.get((n1, n2), 0)
    return 0

chars = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,'
for a in chars:
    for b in chars:
        k = kern(name_of(ord(a)), name_of(ord(b)))
        if k:
            print('K', ord(a), ord(b), k)
print('K', 0, 0, 0)

gs = f.getGlyphSet()
for ch in sys.argv[2]:
    n = name_of(ord(ch))
    area = AreaPen(gs)
    gs[n].draw(area)
    bounds = ControlBoundsPen(gs)
    gs[n].draw(bounds)
    rec = RecordingPen()
    gs[n].draw(rec)
    contours = sum(1 for op, _ in rec.value if op in ('closePath', 'endPath'))
    print('A', ord(ch), abs(area.value), contours, *bounds.bounds)
)PY";

const char* kAreaCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789%&@";

struct REFERENCE
{
  bool ok = false;
  float ascent = 0, descent = 0, linegap = 0;
  bool typo = false;
  float typoascent = 0, typodescent = 0, typolinegap = 0;
  // code point -> glyph, advance, bearing
  std::map<int, std::tuple<int, int, int>> glyphs;
  std::map<std::pair<int, int>, int> kerning;
  struct AREA
  {
    double area;
    int contours;
    double xmin, ymin, xmax, ymax;
  };
  std::map<int, AREA> areas;
};

REFERENCE Dump(const char* font)
{
  REFERENCE ref;
  std::string out = RunPython(::testing::TempDir(), kReference, std::string("'") + font + "' '" + kAreaCharacters + "'");
  if (out.rfind("<failed>", 0) == 0)
  {
    ADD_FAILURE() << out;
    return ref;
  }
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line))
  {
    std::istringstream in(line);
    std::string tag;
    in >> tag;
    if (tag == "V")
      in >> ref.ascent >> ref.descent >> ref.linegap;
    else if (tag == "T")
    {
      in >> ref.typoascent >> ref.typodescent >> ref.typolinegap;
      ref.typo = true;
    }
    else if (tag == "G")
    {
      int cp, g, a, b;
      in >> cp >> g >> a >> b;
      ref.glyphs[cp] = {g, a, b};
    }
    else if (tag == "K")
    {
      int a, b, k;
      in >> a >> b >> k;
      if (a) ref.kerning[{a, b}] = k;
    }
    else if (tag == "A")
    {
      int cp;
      REFERENCE::AREA area;
      in >> cp >> area.area >> area.contours >> area.xmin >> area.ymin >> area.xmax >> area.ymax;
      ref.areas[cp] = area;
    }
  }
  ref.ok = !ref.glyphs.empty() && !ref.areas.empty();
  return ref;
}

// Front-face area of a glyph element: the triangles lying in z = 0 that face
// +z. Triangles there that face -z count as a failure.
double FrontArea(GRPELEMENT* element, int* backwards)
{
  double area = 0.0;
  for (const TRIANGLE3D& t : TrianglesOf(element))
  {
    if (!t.AllAtZ(0.0f)) continue;
    double a = t.SignedAreaZ();
    if (a < 0) (*backwards)++;
    area += a;
  }
  return area;
}

const float kScale = 6853.0f;
// The end of the fonttools scripts that build fonts at test time: the font's
// header, OS/2, post and name tables, then the file at the first argument.
std::string SaveFont(const char* family)
{
  return std::string("fb.setupHorizontalHeader(ascent=800, descent=-200)\n"
                     "fb.setupOS2()\n"
                     "fb.setupPost()\n"
                     "fb.setupNameTable({'familyName': '") +
         family + "', 'styleName': 'Regular'})\nfb.save(sys.argv[1])\n";
}

}  // namespace

using GRPFileTTFTest = FONTTEST;

TEST_F(GRPFileTTFTest, MetricsGlyphIndicesAndKerningMatchFontTools)
{
  if (!HavePython()) GTEST_SKIP() << "python3 missing";
  for (const char* path : {FONT_DEJAVU, FONT_LIBERATION, FONT_LMODERN})
  {
    SCOPED_TRACE(path);
    REFERENCE ref = Dump(path);
    ASSERT_TRUE(ref.ok);
    GRPFILETTF file;
    ASSERT_TRUE(file.Load(U16(path).c_str()));

    float ascent = -1, descent = -1, linegap = -1;
    ASSERT_TRUE(file.GetMetrics(u'A', nullptr, nullptr, &ascent, &descent, &linegap));
    EXPECT_FLOAT_EQ(ref.ascent / kScale, ascent);
    EXPECT_FLOAT_EQ(ref.descent / kScale, descent);
    EXPECT_FLOAT_EQ(ref.linegap / kScale, linegap);
    EXPECT_TRUE(file.GetMetrics(u'A', nullptr, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(ref.typo);
    ASSERT_TRUE(file.GetTypoMetrics(&ascent, &descent, &linegap));
    EXPECT_FLOAT_EQ(ref.typoascent / kScale, ascent);
    EXPECT_FLOAT_EQ(ref.typodescent / kScale, descent);
    EXPECT_FLOAT_EQ(ref.typolinegap / kScale, linegap);

    for (const auto& [cp, values] : ref.glyphs)
    {
      const auto& [glyph, advance, bearing] = values;
      EXPECT_EQ(glyph, file.GetGlyphIndex(cp)) << "code point " << cp;
      float a = -1, b = -1;
      ASSERT_TRUE(file.GetMetrics(cp, &a, &b, nullptr, nullptr, nullptr));
      EXPECT_FLOAT_EQ(advance / kScale, a) << "code point " << cp;
      EXPECT_FLOAT_EQ(bearing / kScale, b) << "code point " << cp;
    }

    const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,";
    int nonzero = 0;
    for (char a : chars)
      for (char b : chars)
      {
        auto found = ref.kerning.find({a, b});
        int expected = found == ref.kerning.end() ? 0 : found->second;
        nonzero += expected != 0;
        EXPECT_FLOAT_EQ(expected / kScale, file.GetKerning(a, b)) << a << b;
      }
    EXPECT_GT(nonzero, 10) << "the font kerns common pairs";
  }
}

TEST_F(GRPFileTTFTest, GlyphFrontAreasKeepTheirHolesAndMatchTheOutlines)
{
  if (!HavePython()) GTEST_SKIP() << "python3 missing";
  // At least six straight pieces per curve: at the default four, the chords
  // of the round Liberation glyphs alone lose 1.5 % of their area. The loss
  // falls with the square of the count, and so does the tolerance.
  const struct
  {
    int quality;
    double tolerance;
  } settings[] = {{6, 0.01}, {16, 0.003}};
  for (const char* path : {FONT_DEJAVU, FONT_LIBERATION})
  {
    SCOPED_TRACE(path);
    REFERENCE ref = Dump(path);
    ASSERT_TRUE(ref.ok);
    for (const auto& setting : settings)
    {
      SCOPED_TRACE(setting.quality);
      GRPFONTATTRIBUTES attributes;
      attributes.quality = setting.quality;
      const std::string name = std::string(path) + " " + std::to_string(setting.quality);
      GRPFONT* font = Font(path, name.c_str(), &attributes);
      ASSERT_NE(nullptr, font);
      for (const auto& [cp, expected] : ref.areas)
      {
        std::unique_ptr<GRPELEMENT> glyph(font->CreateGlyph((XCHAR)cp));
        ASSERT_NE(nullptr, glyph) << (char)cp;
        int backwards = 0;
        double area = FrontArea(glyph.get(), &backwards);
        double want = expected.area / ((double)kScale * kScale);
        EXPECT_NEAR(want, area, want * setting.tolerance) << "glyph " << (char)cp;
        EXPECT_EQ(0, backwards) << "glyph " << (char)cp;
      }
    }
    // The outlines themselves do not depend on the count.
    GRPFONT* font = fonts->Get(U16(std::string(path) + " 6").c_str());
    ASSERT_NE(nullptr, font);
    for (const auto& [cp, expected] : ref.areas)
    {
      GRPSHAPE* shape = font->GetGlyphShape((XCHAR)cp);
      ASSERT_NE(nullptr, shape);
      EXPECT_EQ((uint32_t)expected.contours, shape->GetNSplines()) << "glyph " << (char)cp;
      float low[2] = {1e9f, 1e9f}, high[2] = {-1e9f, -1e9f};
      for (uint32_t c = 0; c < shape->GetNSplines(); c++)
        for (uint32_t a = 0; a < shape->GetSpline(c)->GetNAnchors(); a++)
        {
          const GRPPOINT& p = shape->GetSpline(c)->GetAnchor(a)->value;
          EXPECT_EQ(0.0f, p.z);
          low[0] = std::fmin(low[0], p.x);
          low[1] = std::fmin(low[1], p.y);
          high[0] = std::fmax(high[0], p.x);
          high[1] = std::fmax(high[1], p.y);
        }
      EXPECT_FLOAT_EQ((float)(expected.xmin / kScale), low[0]) << "glyph " << (char)cp;
      EXPECT_FLOAT_EQ((float)(expected.ymin / kScale), low[1]) << "glyph " << (char)cp;
      EXPECT_FLOAT_EQ((float)(expected.xmax / kScale), high[0]) << "glyph " << (char)cp;
      EXPECT_FLOAT_EQ((float)(expected.ymax / kScale), high[1]) << "glyph " << (char)cp;
    }
  }
}

// The anchors of a contour follow the outline vertices: a move or a line
// gives one type-0 anchor, a quadratic curve the triple 1, 1, 3 (one type-0
// anchor when it is straight along x or y), a cubic 2, 3, 3, 2.
TEST_F(GRPFileTTFTest, OutlinesBecomeContoursOfTypedAnchors)
{
  for (const char* path : {FONT_DEJAVU, FONT_LMODERN})
  {
    SCOPED_TRACE(path);
    GRPFILETTF file;
    ASSERT_TRUE(file.Load(U16(path).c_str()));
    const bool cff = std::string(path) == FONT_LMODERN;
    EXPECT_EQ(cff, file.IsCFF());
    EXPECT_EQ(file.GetNGlyphs(), (int)file.GetGlyphs()->GetSize());
    EXPECT_EQ(file.GetNGlyphs(), (int)file.GetShapes()->GetSize());

    for (XCHAR c : {u'O', u'B', u'8', u'%', u'T', u'g'})
    {
      int g = file.GetGlyphIndex(c);
      GRPFILETTFGLYPH* glyph = file.GetGlyph(g);
      ASSERT_NE(nullptr, glyph);
      std::unique_ptr<GRPSHAPE> shape(file.CreateShape((uint16_t)g));
      ASSERT_NE(nullptr, shape);

      // Rebuild the expected anchor types and points per contour.
      std::vector<std::vector<std::pair<int, GRPPOINT>>> expected;
      const GRPFILETTFGLYPHVERTEX* previous = nullptr;
      for (uint32_t v = 0; v < glyph->vertices.GetSize(); v++)
      {
        const GRPFILETTFGLYPHVERTEX* x = glyph->vertices.Get(v);
        auto P = [](float a, float b) { return GRPPOINT(a / 6853.0f, b / 6853.0f, 0.0f); };
        if (x->type == 1)
          expected.push_back({{0, P(x->x, x->y)}});
        else if (x->type == 2)
          expected.back().push_back({0, P(x->x, x->y)});
        else if (x->type == 3)
        {
          if ((previous->y == x->y && x->y == x->cy) || (previous->x == x->x && x->x == x->cx))
          {
            expected.back().push_back({0, P(x->x, x->y)});
          }
          else
          {
            expected.back().push_back({1, P(previous->x, previous->y)});
            expected.back().push_back({1, P(x->x, x->y)});
            expected.back().push_back({3, P(x->cx, x->cy)});
          }
        }
        else if (x->type == 4)
        {
          if ((previous->y == x->cy && x->cy == x->cy1 && x->cy1 == x->y) ||
              (previous->x == x->cx && x->cx == x->cx1 && x->cx1 == x->x))
          {
            expected.back().push_back({0, P(x->x, x->y)});
            previous = x;
            continue;
          }
          expected.back().push_back({2, P(previous->x, previous->y)});
          expected.back().push_back({3, P(x->cx, x->cy)});
          expected.back().push_back({3, P(x->cx1, x->cy1)});
          expected.back().push_back({2, P(x->x, x->y)});
        }
        previous = x;
      }
      ASSERT_EQ(expected.size(), shape->GetNSplines()) << (char)c;
      if (c == u'O')
      {
        EXPECT_EQ(2u, shape->GetNSplines());
      }
      for (uint32_t s = 0; s < shape->GetNSplines(); s++)
      {
        GRPSPLINE* contour = shape->GetSpline(s);
        EXPECT_EQ(5, contour->segments);
        ASSERT_EQ(expected[s].size(), contour->GetNAnchors());
        uint32_t n = contour->GetNAnchors();
        for (uint32_t a = 0; a < n; a++)
        {
          // CFF contours run backwards.
          const auto& want = expected[s][cff ? n - 1 - a : a];
          const GRPANCHORPOINT* got = contour->GetAnchor(a);
          EXPECT_EQ(want.first, got->type);
          EXPECT_FLOAT_EQ(want.second.x, got->value.x);
          EXPECT_FLOAT_EQ(want.second.y, got->value.y);
        }
        if (s > 0 && !cff)
        {
          EXPECT_EQ(shape->GetSpline(s - 1)->GetAnchor(shape->GetSpline(s - 1)->GetNAnchors() - 1 - 0),
                    contour->link);
        }
      }
      // Outer contours run clockwise for both outline kinds: the anchor
      // polygons' signed areas add up negative.
      double total = 0.0;
      for (uint32_t s = 0; s < shape->GetNSplines(); s++)
      {
        GRPSPLINE* contour = shape->GetSpline(s);
        for (uint32_t a = 0; a < contour->GetNAnchors(); a++)
        {
          const GRPPOINT& p = contour->GetAnchor(a)->value;
          const GRPPOINT& q = contour->GetAnchor((a + 1) % contour->GetNAnchors())->value;
          total += 0.5 * ((double)p.x * q.y - (double)q.x * p.y);
        }
      }
      EXPECT_LT(total, 0.0) << (char)c;
    }
    // A glyph without outline gives a shape without contours.
    std::unique_ptr<GRPSHAPE> space(file.CreateShape((uint16_t)file.GetGlyphIndex(u' ')));
    ASSERT_NE(nullptr, space);
    EXPECT_TRUE(space->IsEmpty());
    EXPECT_EQ(nullptr, file.CreateShape((uint16_t)file.GetNGlyphs()));
  }
}

namespace
{
uint32_t Get16(const std::vector<uint8_t>& b, size_t at)
{
  return (uint32_t)b[at] << 8 | b[at + 1];
}
uint32_t Get32(const std::vector<uint8_t>& b, size_t at)
{
  return Get16(b, at) << 16 | Get16(b, at + 2);
}
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t value)
{
  b[at] = (uint8_t)(value >> 8);
  b[at + 1] = (uint8_t)value;
}
// Offset of a table of the font's directory (0 when absent).
uint32_t Table(const std::vector<uint8_t>& b, const char* tag)
{
  for (uint32_t t = 0; t < Get16(b, 4); t++)
    if (!memcmp(b.data() + 12 + 16 * t, tag, 4)) return Get32(b, 12 + 16 * t + 8);
  return 0;
}
// Start of glyph g's data (TrueType outlines).
uint32_t Glyph(const std::vector<uint8_t>& b, uint32_t g)
{
  uint32_t loca = Table(b, "loca"), glyf = Table(b, "glyf");
  bool longoffsets = Get16(b, Table(b, "head") + 50) != 0;
  return glyf + (longoffsets ? Get32(b, loca + 4 * g) : 2 * Get16(b, loca + 2 * g));
}
// The first composite glyph and the position of its first component record.
uint32_t FirstComposite(const std::vector<uint8_t>& b, uint32_t* record)
{
  uint32_t nglyphs = Get16(b, Table(b, "maxp") + 4);
  for (uint32_t g = 0; g < nglyphs; g++)
  {
    uint32_t at = Glyph(b, g);
    if (at != Glyph(b, g + 1) && (int16_t)Get16(b, at) < 0)
    {
      *record = at + 10;
      return g;
    }
  }
  return 0;
}
}  // namespace

// Truncated files, files that are no font and fonts whose offsets point
// outside the bytes fail to load with a trace; nothing is read outside the
// buffer (the sanitizers watch the loads).
TEST_F(GRPFileTTFTest, DamagedFontsFailCleanly)
{
  std::vector<uint8_t> dejavu = ReadBytes(FONT_DEJAVU);
  std::vector<uint8_t> lmodern = ReadBytes(FONT_LMODERN);
  ASSERT_GT(dejavu.size(), 1000u);
  ASSERT_GT(lmodern.size(), 1000u);

  struct CASE
  {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  std::vector<CASE> cases;
  // Tables are padded to four bytes: four bytes less always cut the last one.
  for (size_t n : {(size_t)0, (size_t)4, (size_t)12, (size_t)100, (size_t)5000, dejavu.size() / 2, dejavu.size() - 4})
    cases.push_back({"DejaVu cut to " + std::to_string(n), std::vector<uint8_t>(dejavu.begin(), dejavu.begin() + n)});
  for (size_t n : {(size_t)200, lmodern.size() / 2, lmodern.size() - 4})
    cases.push_back({"CFF cut to " + std::to_string(n), std::vector<uint8_t>(lmodern.begin(), lmodern.begin() + n)});
  std::string text = "This is a text file, not a font at all. ";
  cases.push_back({"text", std::vector<uint8_t>(text.begin(), text.end())});
  std::vector<uint8_t> noise(4096);
  for (size_t i = 0; i < noise.size(); i++) noise[i] = (uint8_t)(i * 2654435761u >> 13);
  noise[0] = 0, noise[1] = 1, noise[2] = 0, noise[3] = 0;
  cases.push_back({"noise behind a font tag", noise});

  {
    std::vector<uint8_t> b = dejavu;
    uint32_t loca = Table(b, "loca");
    bool longoffsets = Get16(b, Table(b, "head") + 50) != 0;
    // Glyph 39 ends, and glyph 40 starts, far past the end.
    if (longoffsets)
    {
      Put16(b, loca + 4 * 40, 0x00ff);
      Put16(b, loca + 4 * 40 + 2, 0xffff);
    }
    else
      Put16(b, loca + 2 * 40, 0xffff);
    cases.push_back({"glyph location past the end", b});
  }
  {
    std::vector<uint8_t> b = dejavu;
    uint32_t record = 0;
    uint32_t g = FirstComposite(b, &record);
    ASSERT_GT(g, 0u);
    Put16(b, record + 2, g);  // the composite contains itself
    cases.push_back({"composite containing itself", b});
  }
  {
    std::vector<uint8_t> b = dejavu;
    uint32_t g = 36;  // a simple glyph: its point count runs past its data
    uint32_t at = Glyph(b, g);
    ASSERT_GT((int16_t)Get16(b, at), 0);
    Put16(b, at + 10 + 2 * (Get16(b, at) - 1), 0xfff0);
    cases.push_back({"outline points past the glyph", b});
  }
  {
    std::vector<uint8_t> b = dejavu;
    uint32_t cmap = Table(b, "cmap");
    for (uint32_t r = 0; r < Get16(b, cmap + 2); r++) Put16(b, cmap + 4 + 8 * r + 4, 0x7fff);
    cases.push_back({"character map past the end", b});
  }
  {
    std::vector<uint8_t> b = dejavu;
    Put16(b, Table(b, "hhea") + 34, 0);
    cases.push_back({"no long metrics", b});
  }
  {
    std::vector<uint8_t> b = lmodern;
    uint32_t cff = Table(b, "CFF ");
    b[cff + 2] = 0xff;  // header size past the name index
    b[cff + 0xff] = 0xff, b[cff + 0x100] = 0xff, b[cff + 0x101] = 4;
    cases.push_back({"CFF index past the end", b});
  }

  for (const CASE& c : cases)
  {
    SCOPED_TRACE(c.name);
    TRACERECORDER trace;
    GRPFILETTF file;
    EXPECT_FALSE(file.Load(c.bytes.empty() ? nullptr : c.bytes.data(), (uint32_t)c.bytes.size()));
    EXPECT_FALSE(file.IsLoaded());
    EXPECT_EQ(0, file.GetGlyphIndex('A'));
    EXPECT_FALSE(file.GetMetrics('A', nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(0.0f, file.GetKerning('A', 'V'));
    if (!c.bytes.empty())
    {
      EXPECT_TRUE(trace.Has(u"not a usable font (" + U16(std::to_string(c.bytes.size())) + u" bytes)"));
    }
  }

  // Through a file and the manager: the font's load failure is the error.
  std::string path = ::testing::TempDir() + "/broken.ttf";
  {
    std::ofstream out(path, std::ios::binary);
    out.write((const char*)dejavu.data(), (std::streamsize)dejavu.size() / 3);
  }
  TRACERECORDER trace;
  EXPECT_FALSE(fonts->Load(U16(path).c_str(), u"Broken"));
  EXPECT_EQ(2, fonts->GetLastError());
  EXPECT_TRUE(trace.Has(u"GRPFILETTF::Load : " + U16(path) + u" is not a usable font"));
  EXPECT_EQ(nullptr, fonts->Get(u"Broken"));
}

// A composite placed by matching points cannot be drawn by the parser: the
// font loads and that glyph has no outline.
TEST_F(GRPFileTTFTest, PointMatchedCompositesLoadWithoutOutline)
{
  std::vector<uint8_t> b = ReadBytes(FONT_DEJAVU);
  uint32_t record = 0;
  uint32_t g = FirstComposite(b, &record);
  ASSERT_GT(g, 0u);
  Put16(b, record, Get16(b, record) & ~2u);
  GRPFILETTF file;
  ASSERT_TRUE(file.Load(b.data(), (uint32_t)b.size()));
  ASSERT_NE(nullptr, file.GetGlyph((int)g));
  EXPECT_EQ(0u, file.GetGlyph((int)g)->vertices.GetSize());
  EXPECT_GT(file.GetGlyph((int)g + 1)->vertices.GetSize() + file.GetGlyph(36)->vertices.GetSize(), 0u);
}

// Without kerning tables the kerning is 0; without an OS/2 table the
// typographic metrics are 0; the other metrics stay.
TEST_F(GRPFileTTFTest, TablesTheFontLacks)
{
  std::vector<uint8_t> b = ReadBytes(FONT_DEJAVU);
  GRPFILETTF whole;
  ASSERT_TRUE(whole.Load(b.data(), (uint32_t)b.size()));
  ASSERT_NE(0.0f, whole.GetKerning('A', 'V'));
  for (uint32_t t = 0; t < Get16(b, 4); t++)
  {
    uint8_t* tag = b.data() + 12 + 16 * t;
    if (!memcmp(tag, "kern", 4) || !memcmp(tag, "GPOS", 4) || !memcmp(tag, "OS/2", 4)) tag[0] = 'x';
  }
  GRPFILETTF file;
  ASSERT_TRUE(file.Load(b.data(), (uint32_t)b.size()));
  EXPECT_EQ(0.0f, file.GetKerning('A', 'V'));
  float ascent = 1, descent = 1, linegap = 1;
  EXPECT_TRUE(file.GetTypoMetrics(&ascent, &descent, &linegap));
  EXPECT_EQ(0.0f, ascent);
  EXPECT_EQ(0.0f, descent);
  EXPECT_EQ(0.0f, linegap);
  float advance = 0, wholeadvance = 0;
  EXPECT_TRUE(file.GetMetrics('A', &advance, nullptr, &ascent, nullptr, nullptr));
  EXPECT_TRUE(whole.GetMetrics('A', &wholeadvance, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(wholeadvance, advance);
  EXPECT_GT(ascent, 0.0f);
}

// A CFF font whose glyph calls subroutines that call each other forty times
// each, ten deep, would keep the parser busy for ever: it fails to load at
// once. The same font with a shallow, narrow call tree loads. (fonttools
// builds both at test time.)
TEST_F(GRPFileTTFTest, CFFSubroutineFloodsFailToLoad)
{
  if (!HavePython()) GTEST_SKIP() << "python3 missing";
  const std::string script = R"PY(
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.misc.psCharStrings import T2CharString
depth, fan = int(sys.argv[2]), int(sys.argv[3])
fb = FontBuilder(1000, isTTF=False)
fb.setupGlyphOrder(['.notdef', 'A'])
fb.setupCharacterMap({ord('A'): 'A'})
box = [100, 0, 'rmoveto', 500, 0, 'rlineto', 0, 500, 'rlineto', -500, 0, 'rlineto', 'endchar']
cs = {'.notdef': T2CharString(program=list(box)), 'A': T2CharString(program=[-107, 'callgsubr'] + box)}
fb.setupCFF('Fan', {}, cs, {})
fb.font.recalcBBoxes = False
cff = fb.font['CFF '].cff
for k in range(depth):
    prog = []
    if k + 1 < depth:
        for _ in range(fan):
            prog += [k + 1 - 107, 'callgsubr']
    cff.GlobalSubrs.append(T2CharString(program=prog + ['return']))
fb.setupHorizontalMetrics({'.notdef': (600, 100), 'A': (600, 100)})
)PY" + SaveFont("Fan");
  const std::string folder = ::testing::TempDir();
  for (auto [name, depth, fan, loads] : {std::tuple{"flood.otf", 10, 40, false}, std::tuple{"calls.otf", 3, 2, true}})
  {
    SCOPED_TRACE(name);
    std::string path = folder + "/" + name;
    ASSERT_EQ("", RunPython(folder, script, "'" + path + "' " + std::to_string(depth) + " " + std::to_string(fan)));
    std::vector<uint8_t> bytes = ReadBytes(path);
    GRPFILETTF file;
    EXPECT_EQ(loads, file.Load(bytes.data(), (uint32_t)bytes.size()));
    if (loads)
    {
      EXPECT_TRUE(file.IsCFF());
      std::unique_ptr<GRPSHAPE> shape(file.CreateShape((uint16_t)file.GetGlyphIndex('A')));
      ASSERT_NE(nullptr, shape);
      EXPECT_EQ(1u, shape->GetNSplines());
    }
  }
}

// Outline vertices before the first move have no contour: they are left out.
TEST_F(GRPFileTTFTest, VerticesBeforeTheFirstMoveAreSkipped)
{
  GRPFILETTF file;
  ASSERT_TRUE(file.Load(U16(FONT_DEJAVU).c_str()));
  int g = file.GetGlyphIndex('O');
  std::unique_ptr<GRPSHAPE> before(file.CreateShape((uint16_t)g));
  ASSERT_NE(nullptr, before);
  GRPFILETTFGLYPH* glyph = file.GetGlyph(g);
  for (uint8_t type : {GRPFILETTFVERTEXTYPE_CUBIC, GRPFILETTFVERTEXTYPE_CURVE, GRPFILETTFVERTEXTYPE_LINE})
  {
    GRPFILETTFGLYPHVERTEX* stray = new GRPFILETTFGLYPHVERTEX();
    stray->type = type;
    stray->x = stray->cx = stray->cx1 = 100;
    stray->y = stray->cy = stray->cy1 = 200;
    ASSERT_TRUE(glyph->vertices.Insert(0, stray));
  }
  std::unique_ptr<GRPSHAPE> after(file.CreateShape((uint16_t)g));
  ASSERT_NE(nullptr, after);
  ASSERT_EQ(before->GetNSplines(), after->GetNSplines());
  for (uint32_t s = 0; s < after->GetNSplines(); s++)
  {
    ASSERT_EQ(before->GetSpline(s)->GetNAnchors(), after->GetSpline(s)->GetNAnchors());
    for (uint32_t a = 0; a < after->GetSpline(s)->GetNAnchors(); a++)
    {
      EXPECT_EQ(before->GetSpline(s)->GetAnchor(a)->type, after->GetSpline(s)->GetAnchor(a)->type);
      EXPECT_EQ(before->GetSpline(s)->GetAnchor(a)->value.x, after->GetSpline(s)->GetAnchor(a)->value.x);
      EXPECT_EQ(before->GetSpline(s)->GetAnchor(a)->value.y, after->GetSpline(s)->GetAnchor(a)->value.y);
    }
  }
}

// Outlines come out vertex for vertex as stb_truetype gives them: every
// glyph of the fixture fonts (TrueType ones, whose contours often start off
// the curve and whose composites move their parts, and a CFF one of cubic
// curves), and of a font built here whose composites scale, stretch, rotate
// and mirror their parts, one of them far enough that coordinates leave the
// 16-bit range and wrap as the parser's do.
TEST_F(GRPFileTTFTest, OutlinesMatchTheParsers)
{
  std::vector<std::string> paths = {FONT_DEJAVU, FONT_LIBERATION, FONT_LIBERATION_SERIF, FONT_LMODERN};
  if (HavePython())
  {
    const std::string script = R"PY(
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables import ttProgram
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphComponent, GlyphCoordinates
fb = FontBuilder(1000, isTTF=True)
order = ['.notdef', 'a', 'b', 's', 'xy', 'm', 'far', 'deep']
fb.setupGlyphOrder(order)
fb.setupCharacterMap({ord('a'): 'a'})
glyphs = {}
# 'a': contours starting on and off the curve, runs of off-curve points.
a = Glyph()
a.numberOfContours = 3
a.coordinates = GlyphCoordinates([(0, 0), (300, 700), (600, 0), (500, -40), (410, 5), (330, 120),
                                  (100, 100), (130, 160), (190, 100), (250, 80), (300, -20),
                                  (-20, 30), (-60, 60), (-10, 90)])
a.flags = bytearray([1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1])
a.endPtsOfContours = [5, 10, 13]
a.program = ttProgram.Program()
a.program.fromBytecode(b'')
glyphs['a'] = a
pen = TTGlyphPen(None)
pen.moveTo((20, 20)); pen.lineTo((20, 900)); pen.qCurveTo((400, 950), (700, 500)); pen.closePath()
glyphs['b'] = pen.glyph()
glyphs['.notdef'] = TTGlyphPen(None).glyph()
def composite(parts):
    g = Glyph()
    g.numberOfContours = -1
    g.components = []
    for name, x, y, transform in parts:
        c = GlyphComponent()
        c.glyphName, c.x, c.y, c.flags = name, x, y, 0
        if transform is not None:
            c.transform = transform
        g.components.append(c)
    return g
glyphs['s'] = composite([('a', 10, -20, [[0.5, 0], [0, 0.5]]), ('b', 300, 0, None)])
glyphs['xy'] = composite([('a', -5, 7, [[1.25, 0], [0, -0.75]]), ('b', 0, 0, [[-1, 0], [0, 1]])])
glyphs['m'] = composite([('a', 120, 40, [[0.7, 0.7], [-0.7, 0.7]]), ('b', 0, 0, [[0.25, -1.5], [1.5, 0.25]])])
glyphs['far'] = composite([('a', 20000, -20000, [[1.9, 0], [0, 1.9]])])
glyphs['deep'] = composite([('s', 100, 0, [[1.5, 0.5], [0.25, -1]]), ('xy', 0, 300, None)])
fb.setupGlyf(glyphs)
fb.setupHorizontalMetrics({n: (600, 0) for n in order})
)PY" + SaveFont("Parts");
    const std::string path = ::testing::TempDir() + "/parts.ttf";
    ASSERT_EQ("", RunPython(::testing::TempDir(), script, "'" + path + "'"));
    paths.push_back(path);
  }

  for (const std::string& path : paths)
  {
    SCOPED_TRACE(path);
    std::vector<uint8_t> bytes = ReadBytes(path);
    GRPFILETTF file;
    ASSERT_TRUE(file.Load(bytes.data(), (uint32_t)bytes.size()));
    EXPECT_EQ(path == FONT_LMODERN, file.IsCFF());
    int drawn = 0;
    for (int g = 0; g < file.GetNGlyphs(); g++)
    {
      stbtt_vertex* list = nullptr;
      int count = stbtt_GetGlyphShape(file.GetFontInfo(), g, &list);
      if (count < 0) count = 0;
      drawn += count > 0;
      GRPFILETTFGLYPH* glyph = file.GetGlyph(g);
      ASSERT_NE(nullptr, glyph);
      ASSERT_EQ((uint32_t)count, glyph->vertices.GetSize()) << "glyph " << g;
      for (int v = 0; v < count; v++)
      {
        const GRPFILETTFGLYPHVERTEX* got = glyph->vertices.Get((uint32_t)v);
        const stbtt_vertex& want = list[v];
        ASSERT_EQ(std::make_tuple((int)want.type, (float)want.x, (float)want.y, (float)want.cx, (float)want.cy),
                  std::make_tuple((int)got->type, got->x, got->y, got->cx, got->cy))
            << "glyph " << g << " vertex " << v;
        // Only cubic curves have a second control point (the parser leaves
        // it unset in quadratic outlines); the padding is never set.
        const bool cubic = want.type == GRPFILETTFVERTEXTYPE_CUBIC;
        EXPECT_EQ(cubic ? (float)want.cx1 : 0.0f, got->cx1) << "glyph " << g << " vertex " << v;
        EXPECT_EQ(cubic ? (float)want.cy1 : 0.0f, got->cy1) << "glyph " << g << " vertex " << v;
        EXPECT_EQ(0, got->padding);
      }
      stbtt_FreeShape(file.GetFontInfo(), list);
    }
    EXPECT_GT(drawn, 6);
  }
}

// A composite of many parts: for each part the parser makes a list one part
// longer and drops the one before. The load keeps no more of those lists
// than the parser does (kept, they would take some 870 MB here).
TEST_F(GRPFileTTFTest, CompositesOfManyPartsLoadInBoundedMemory)
{
  if (!HavePython()) GTEST_SKIP() << "python3 missing";
  const std::string script = R"PY(
import math, sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphComponent
fb = FontBuilder(1000, isTTF=True)
order = ['.notdef', 'dot', 'many']
fb.setupGlyphOrder(order)
fb.setupCharacterMap({ord('a'): 'many'})
pen = TTGlyphPen(None)
pen.moveTo((100, 0))
for k in range(1, 30):
    pen.lineTo((round(100 * math.cos(k * math.pi / 15)), round(100 * math.sin(k * math.pi / 15))))
pen.closePath()
many = Glyph()
many.numberOfContours = -1
many.components = []
for k in range(2000):
    c = GlyphComponent()
    c.glyphName, c.x, c.y, c.flags = 'dot', k % 50 * 10, k // 50 * 10, 0
    many.components.append(c)
fb.setupGlyf({'.notdef': TTGlyphPen(None).glyph(), 'dot': pen.glyph(), 'many': many})
fb.setupHorizontalMetrics({n: (600, 0) for n in order})
)PY" + SaveFont("Many");
  const std::string path = ::testing::TempDir() + "/many.ttf";
  ASSERT_EQ("", RunPython(::testing::TempDir(), script, "'" + path + "'"));
  std::vector<uint8_t> bytes = ReadBytes(path);

  struct rusage before, after;
  getrusage(RUSAGE_SELF, &before);
  GRPFILETTF file;
  ASSERT_TRUE(file.Load(bytes.data(), (uint32_t)bytes.size()));
  getrusage(RUSAGE_SELF, &after);
  // (A sanitizer's quarantine of freed memory, up to 256 MB, counts in the
  // peak too.)
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 512 * 1024) << "KB of peak memory";

  GRPFILETTFGLYPH* dot = file.GetGlyph(1);
  GRPFILETTFGLYPH* many = file.GetGlyph(2);
  ASSERT_NE(nullptr, dot);
  ASSERT_NE(nullptr, many);
  EXPECT_GT(dot->vertices.GetSize(), 30u);
  EXPECT_EQ(2000 * dot->vertices.GetSize(), many->vertices.GetSize());
}
