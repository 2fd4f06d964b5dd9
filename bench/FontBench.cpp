// Fonts: loading DejaVu Sans whole (every glyph's outline copied and turned
// into a shape) against FreeType loading the unscaled outline of every glyph
// of the same file; and, on our side only, building the glyph elements of
// printable ASCII (outline subdivision, seams, ear clipping, side walls and
// box texture coordinates), which FreeType has no counterpart for. The load
// also reports the heap the loaded font keeps.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <malloc.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "graphic/images/GRPFileTTF.h"
#include "graphic/images/GRPFont.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMesh.h"
#include "base/XPath.h"

namespace
{
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<uint8_t> FontBytes()
{
  std::ifstream in(kFont, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void FontLoad_ours(benchmark::State& state)
{
  std::vector<uint8_t> bytes = FontBytes();
  if (bytes.empty())
  {
    state.SkipWithError("missing DejaVu Sans (fonts-dejavu-core)");
    return;
  }
  int glyphs = 0;
  size_t held = 0;
  for (auto _ : state)
  {
    size_t before = mallinfo2().uordblks;
    GRPFILETTF file;
    if (!file.Load(bytes.data(), (uint32_t)bytes.size()))
    {
      state.SkipWithError("load failed");
      return;
    }
    glyphs = file.GetNGlyphs();
    // Heap the loaded font holds: its bytes, outlines and shapes.
    held = mallinfo2().uordblks - before;
  }
  state.counters["glyphs"] = glyphs;
  state.counters["heldMB"] = (double)held / (1 << 20);
}

int CountPoint(const FT_Vector*, void* user)
{
  (*static_cast<int*>(user))++;
  return 0;
}
int CountConic(const FT_Vector*, const FT_Vector*, void* user)
{
  (*static_cast<int*>(user))++;
  return 0;
}
int CountCubic(const FT_Vector*, const FT_Vector*, const FT_Vector*, void* user)
{
  (*static_cast<int*>(user))++;
  return 0;
}

void FontLoad_reference(benchmark::State& state)
{
  std::vector<uint8_t> bytes = FontBytes();
  FT_Library library;
  if (bytes.empty() || FT_Init_FreeType(&library))
  {
    state.SkipWithError("no font or no FreeType");
    return;
  }
  FT_Outline_Funcs funcs = {CountPoint, CountPoint, CountConic, CountCubic, 0, 0};
  int glyphs = 0;
  for (auto _ : state)
  {
    FT_Face face;
    if (FT_New_Memory_Face(library, bytes.data(), (FT_Long)bytes.size(), 0, &face))
    {
      state.SkipWithError("FreeType cannot open the font");
      break;
    }
    int segments = 0;
    for (FT_Long g = 0; g < face->num_glyphs; g++)
    {
      if (FT_Load_Glyph(face, (FT_UInt)g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) continue;
      FT_Outline_Decompose(&face->glyph->outline, &funcs, &segments);
    }
    benchmark::DoNotOptimize(segments);
    glyphs = (int)face->num_glyphs;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  state.counters["glyphs"] = glyphs;
}

void FontGlyphElements_ours(benchmark::State& state)
{
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPFONT font;
  XPATH path(kFont);
  if (!builder || !font.Load(path, u"DejaVu", nullptr))
  {
    state.SkipWithError("missing DejaVu Sans (fonts-dejavu-core)");
    return;
  }
  uint64_t indices = 0;
  for (auto _ : state)
  {
    indices = 0;
    for (XCHAR c = 0x20; c < 0x7f; c++)
    {
      std::unique_ptr<GRPELEMENT> glyph(font.CreateGlyph(c));
      if (glyph && glyph->GetMesh()) indices += glyph->GetMesh()->GetNIndex();
    }
  }
  state.counters["triangles"] = (double)(indices / 3);
  GRPOBJECTBUILDER::DelInstance();
}
}  // namespace

BENCHMARK(FontLoad_ours)->Name("FontLoad/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(FontLoad_reference)->Name("FontLoad/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(FontGlyphElements_ours)->Name("FontGlyphElements/ours")->Unit(benchmark::kMillisecond);
