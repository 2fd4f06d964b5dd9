// Front faces of glyph outlines checked against shapely at test time: the
// outlines of four Debian fonts, cut into straight pieces at many segment
// counts and seamed, must be covered by their triangles exactly once.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../../Platforms/TempFolder.h"
#include "../../Platforms/files/Python.h"
#include "FontTestTools.h"

namespace
{
// Indices into kFonts.
enum
{
  DEJAVU,
  SANS,
  SERIF,
  LMODERN,
  kNFonts
};
const char* const kFonts[kNFonts] = {FONT_DEJAVU, FONT_LIBERATION, FONT_LIBERATION_SERIF, FONT_LMODERN};

// Reads one case per line: the subdivided contours of a glyph and the
// triangles of its front. The glyph is the even-odd area of its contours
// (their last point closes back onto the first and is left out, as the
// triangulation leaves it out). The triangles must face +z, add up to the
// glyph's area, and their union must be the glyph: with the sum equal to
// the area and no gap or spill, no two triangles can overlap.
const char* const kCheck = R"PY(
import json, sys
from shapely.geometry import Polygon
from shapely.ops import unary_union

def signed(ring):
    return 0.5 * sum(ring[i - 1][0] * ring[i][1] - ring[i][0] * ring[i - 1][1] for i in range(len(ring)))

problems = []
count = 0
for line in open(sys.argv[1]):
    case = json.loads(line)
    count += 1
    name = case["name"]
    try:
        glyph = None
        for ring in case["contours"]:
            if len(ring) < 4:
                continue
            piece = Polygon(ring[:-1])
            glyph = piece if glyph is None else glyph.symmetric_difference(piece)
        area = glyph.area
        tolerance = 1e-5 * area
        areas = [signed(t) for t in case["triangles"]]
        backwards = [a for a in areas if a < -tolerance * 1e-3]
        if backwards:
            problems.append("%s: %d triangles face -z" % (name, len(backwards)))
        covered = sum(areas)
        if abs(covered - area) > tolerance:
            problems.append("%s: triangles cover %+.3f %% of the glyph's area" % (name, 100.0 * (covered - area) / area))
        union = unary_union([Polygon(t) for t, a in zip(case["triangles"], areas) if a > 0])
        mismatch = union.symmetric_difference(glyph).area
        if mismatch > tolerance:
            problems.append("%s: the triangles miss or spill %.3f %% of the glyph" % (name, 100.0 * mismatch / area))
    except Exception as error:
        problems.append("%s: %s" % (name, error))
if problems:
    print("%d problems in %d glyphs, the first:" % (len(problems), count))
    print("\n".join(problems[:20]))
else:
    print("ok %d" % count)
)PY";

void WriteRing(std::string& out, GRPSPLINE* contour)
{
  char number[64];
  out += "[";
  for (uint32_t a = 0; a < contour->GetNAnchors(); a++)
  {
    const GRPPOINT& p = contour->GetAnchor(a)->value;
    snprintf(number, sizeof(number), "%s[%.9g,%.9g]", a ? "," : "", p.x, p.y);
    out += number;
  }
  out += "]";
}

struct GLYPHCASE
{
  int font;
  char character;
  int segments;
};
}  // namespace

class GRPGlyphTriangulationTest : public BUILDERTEST
{
 protected:
  // The fonts go before the builder fixture removes the factory their
  // buffers were made with.
  void TearDown() override
  {
    for (GRPFILETTF*& file : files)
    {
      delete file;
      file = nullptr;
    }
    BUILDERTEST::TearDown();
  }

  void SetUp() override
  {
    BUILDERTEST::SetUp();
    for (const char* path : kFonts)
      if (!std::ifstream(path).good()) GTEST_SKIP() << "missing test font " << path;
    if (!HavePython() || RunPython("/tmp", "import shapely\n", "") != "")
      GTEST_SKIP() << "python3-shapely is not installed";
  }

  // The font, read on first use.
  GRPFILETTF* File(int font)
  {
    if (!files[font])
    {
      std::vector<uint8_t> bytes = ReadBytes(kFonts[font]);
      files[font] = new GRPFILETTF();
      EXPECT_TRUE(files[font]->Load(bytes.data(), static_cast<uint32_t>(bytes.size()))) << kFonts[font];
    }
    return files[font];
  }

  // The glyph's front faces as the font builds them: curves cut into the
  // segments, holes seamed into their outer contours, each contour clipped
  // into triangles at z = 0 facing +z. One line of the check's input.
  std::string Case(const GLYPHCASE& c)
  {
    GRPFILETTF* file = File(c.font);
    // The name goes into JSON: the quote and the backslash by their codes.
    char glyph[16];
    snprintf(glyph, sizeof(glyph), (c.character == '"' || c.character == '\\') ? "U+%04X" : "'%c'", c.character);
    const std::string name = std::string(kFonts[c.font]).substr(std::string(kFonts[c.font]).rfind('/') + 1) + " " +
                             glyph + " at " + std::to_string(c.segments);
    std::unique_ptr<GRPSHAPE> outline(file->CreateShape(static_cast<uint16_t>(file->GetGlyphIndex(c.character))));
    EXPECT_NE(nullptr, outline) << name;
    if (!outline) return "";
    std::unique_ptr<GRPSHAPE> flat(builder->SubdivideShape(outline.get(), c.segments));
    std::unique_ptr<GRPSHAPE> joined(flat ? builder->ApplySeams(flat.get()) : nullptr);
    EXPECT_NE(nullptr, joined) << name;
    if (!joined) return "";
    GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR triangulation(builder);
    triangulation.zoffset = 0.0f;
    std::unique_ptr<GRPELEMENT> front(builder->CreateElementFromShape(joined.get(), &triangulation));
    EXPECT_NE(nullptr, front) << name;
    if (!front) return "";

    std::string line = "{\"name\":\"" + name + "\",\"contours\":[";
    for (uint32_t s = 0; s < flat->GetNSplines(); s++)
    {
      if (s) line += ",";
      WriteRing(line, flat->GetSpline(s));
    }
    line += "],\"triangles\":[";
    char number[160];
    bool first = true;
    for (const TRIANGLE3D& t : TrianglesOf(front.get()))
    {
      EXPECT_TRUE(t.AllAtZ(0.0f)) << name;
      snprintf(number, sizeof(number), "%s[[%.9g,%.9g],[%.9g,%.9g],[%.9g,%.9g]]", first ? "" : ",", t.p[0][0],
               t.p[0][1], t.p[1][0], t.p[1][1], t.p[2][0], t.p[2][1]);
      line += number;
      first = false;
    }
    line += "]}\n";
    return line;
  }

  // Runs the check over the cases; "ok <count>" when every one passes.
  std::string Check(const std::vector<GLYPHCASE>& cases)
  {
    std::string lines;
    for (const GLYPHCASE& c : cases) lines += Case(c);
    TempFolder folder;
    TempFolder::WriteText(folder / "glyphs.jsonl", lines);
    return RunPython(folder.path, kCheck, "'" + (folder / "glyphs.jsonl") + "'");
  }

  GRPFILETTF* files[kNFonts] = {};
};

class GRPGlyphTriangulationSweepTest : public GRPGlyphTriangulationTest, public ::testing::WithParamInterface<int>
{
};

// Every printable ASCII glyph of the font at two segment counts between 4
// and 24, rotated so that the font meets every count several times.
TEST_P(GRPGlyphTriangulationSweepTest, FrontsCoverTheGlyphsOnceAtManySegmentCounts)
{
  const int f = GetParam();
  std::string characters;
  for (char c = '!'; c <= '~'; c++) characters += c;
  std::vector<GLYPHCASE> cases;
  for (size_t i = 0; i < characters.size(); i++)
    for (int k = 0; k < 2; k++) cases.push_back({f, characters[i], 4 + static_cast<int>((i * 5 + f * 3 + k * 10) % 21)});
  EXPECT_EQ("ok " + std::to_string(cases.size()) + "\n", Check(cases));
}

std::string FontName(const ::testing::TestParamInfo<int>& info)
{
  const char* const names[] = {"DejaVuSans", "LiberationSans", "LiberationSerif", "LatinModernRoman"};
  return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Fonts, GRPGlyphTriangulationSweepTest, ::testing::Range(0, static_cast<int>(kNFonts)), FontName);

// Glyphs whose fronts used to cover too much or too little: slender
// triangles of these small outlines were taken for empty ones, and slightly
// reflex corners for straight ones.
TEST_F(GRPGlyphTriangulationTest, GlyphsThatOnceMissedOrOverlapped)
{
  const std::vector<GLYPHCASE> cases = {
      {SANS, 'q', 8},     {SANS, 'q', 9},     {SANS, 'q', 10},    {SANS, 'q', 11},    {SANS, 'q', 12},
      {SANS, 'g', 16},    {SANS, '@', 7},     {LMODERN, 'E', 4},  {LMODERN, 'E', 5},  {LMODERN, 'E', 6},
      {LMODERN, 'N', 9},  {LMODERN, 'M', 21}, {LMODERN, 'H', 10}, {LMODERN, 'g', 11}, {LMODERN, 'B', 6},
      {LMODERN, 'x', 22}, {LMODERN, 'V', 24}, {DEJAVU, '@', 12},  {DEJAVU, 'd', 19},  {DEJAVU, 'o', 18},
      {SERIF, '3', 16},   {SERIF, 'g', 14},   {SERIF, 'S', 15},   {SERIF, 'm', 21},
  };
  EXPECT_EQ("ok " + std::to_string(cases.size()) + "\n", Check(cases));
}
