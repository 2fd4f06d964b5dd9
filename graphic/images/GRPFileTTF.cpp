#include "GRPFileTTF.h"

#include <functional>
#include <new>

#include "GRPFileTTFCheck.h"
#include "GRPShape.h"
#include "base/XBuffer.h"
#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XFile.h"

// ---- GRPFILETTFGLYPH -------------------------------------------------------------

GRPFILETTFGLYPH::GRPFILETTFGLYPH() : index(0), block(nullptr), blocksize(0), ownsblock(false)
{
  for (float& word : reserved) word = 0.0f;
}

GRPFILETTFGLYPH::~GRPFILETTFGLYPH()
{
  DeleteVertices();
}

void GRPFILETTFGLYPH::DeleteVertices()
{
  const std::less<const GRPFILETTFGLYPHVERTEX*> before;
  for (uint32_t v = 0; v < vertices.GetSize(); v++)
  {
    GRPFILETTFGLYPHVERTEX* vertex = vertices.GetUnchecked(v);
    if (before(vertex, block) || !before(vertex, block + blocksize)) delete vertex;
  }
  vertices.DeleteAll();
  if (ownsblock) delete[] block;
  block = nullptr;
  blocksize = 0;
  ownsblock = false;
}

bool GRPFILETTFGLYPH::SetVertices(const stbtt_vertex* list, int count, GRPFILETTFGLYPHVERTEX* storage)
{
  DeleteVertices();
  if (count <= 0 || !list) return true;
  block = storage ? storage : new (std::nothrow) GRPFILETTFGLYPHVERTEX[count];
  if (!block) return false;
  ownsblock = !storage;
  blocksize = static_cast<uint32_t>(count);
  vertices.SetGrowStep(blocksize);
  for (uint32_t v = 0; v < blocksize; v++)
  {
    GRPFILETTFGLYPHVERTEX* vertex = block + v;
    vertex->type = list[v].type;
    vertex->x = static_cast<float>(list[v].x);
    vertex->y = static_cast<float>(list[v].y);
    vertex->cx = static_cast<float>(list[v].cx);
    vertex->cy = static_cast<float>(list[v].cy);
    vertex->cx1 = static_cast<float>(list[v].cx1);
    vertex->cy1 = static_cast<float>(list[v].cy1);
    vertex->padding = list[v].padding;
    if (!vertices.Add(vertex))
    {
      DeleteVertices();
      return false;
    }
  }
  return true;
}

// ---- GRPFILETTF ----------------------------------------------------------------

GRPFILETTF::GRPFILETTF() : buffer(nullptr), vertexnext(nullptr), vertexroom(0), anchorcount(0), anchorstore(nullptr)
{
  Clean();
  // Glyph indices are unique by construction; skipping the duplicate search
  // keeps loading a font of thousands of glyphs linear.
  glyphs.SetAllowDuplicates(true);
  shapes.SetAllowDuplicates(true);
}

GRPFILETTF::~GRPFILETTF()
{
  glyphs.DeleteElementContents();
  shapes.DeleteElementContents();
  glyphs.DeleteAll();
  shapes.DeleteAll();
  // The stores outlive what was made in them.
  for (uint32_t c = 0; c < vertexstores.GetSize(); c++) delete[] vertexstores.GetUnchecked(c);
  vertexstores.DeleteAll();
  ::operator delete(anchorstore);
  anchorstore = nullptr;
  delete buffer;
  buffer = nullptr;
}

void GRPFILETTF::Clean()
{
  fontinfo = stbtt_fontinfo();
  hasos2 = false;
  loaded = false;
}

bool GRPFILETTF::Load(XSTRING& path)
{
  return Load(path.Get());
}

bool GRPFILETTF::Load(const XCHAR* path)
{
  if (loaded || buffer || !path) return false;

  buffer = new (std::nothrow) XBUFFER(true);
  if (!buffer) return false;

  XFILE* file = xfactory ? xfactory->Create_File() : nullptr;
  if (!file)
  {
    delete buffer;
    buffer = nullptr;
    XTRACE_PRINTCOLOR(0x84, u"GRPFILETTF::Load : no file object for %s", path);
    return false;
  }
  if (!file->Open(path, true))
  {
    delete buffer;
    buffer = nullptr;
    xfactory->Delete_File(file);
    XTRACE_PRINTCOLOR(0x84, u"GRPFILETTF::Load : cannot open %s", path);
    return false;
  }

  int size = file->GetSize();
  bool read = size > 0 && (uint32_t)size <= GRPFILETTFCHECK::MAXSIZE && buffer->Resize((unsigned int)size) && buffer->GetSize() == (unsigned int)size &&
              file->Read(buffer->Get(), size);
  file->Close();
  xfactory->Delete_File(file);
  if (!read)
  {
    XTRACE_PRINTCOLOR(0x84, u"GRPFILETTF::Load : cannot read %s", path);
    return false;
  }
  if (!Parse())
  {
    XTRACE_PRINTCOLOR(0x84, u"GRPFILETTF::Load : %s is not a usable font", path);
    return false;
  }
  return true;
}

bool GRPFILETTF::Load(const uint8_t* data, uint32_t size)
{
  if (loaded || buffer || !data || !size || size > GRPFILETTFCHECK::MAXSIZE) return false;
  buffer = new (std::nothrow) XBUFFER(true);
  if (!buffer) return false;
  if (!buffer->Resize(size) || buffer->GetSize() != size || !buffer->Set(data, size, 0)) return false;
  if (!Parse())
  {
    XTRACE_PRINTCOLOR(0x84, u"GRPFILETTF::Load : not a usable font (%d bytes)", (int)size);
    return false;
  }
  return true;
}

bool GRPFILETTF::Parse()
{
  const uint8_t* data = buffer->Get();
  uint32_t size = buffer->GetSize();
  if (!data || !size) return false;

  // The parser trusts every offset in the file: the checker walks the same
  // structures within the buffer first.
  int offset = GRPFILETTFCHECK::GetFontOffset(data, size);
  if (offset < 0) return false;
  GRPFILETTFCHECK check(data, size, (uint32_t)offset);
  if (!check.CheckFont()) return false;

  if (!stbtt_InitFont(&fontinfo, buffer->Get(), offset)) return false;
  if (!check.CheckParsed(&fontinfo)) return false;
  for (uint32_t c = 0; c < check.skipped.GetSize(); c++) skippedglyphs.Add(check.skipped.GetUnchecked(c));
  hasos2 = check.hasos2;

  loaded = true;
  if (!ReadGlyphs())
  {
    loaded = false;
    return false;
  }

  int nglyphs = fontinfo.numGlyphs;
  shapes.keys.SetGrowStep((uint32_t)nglyphs);
  shapes.values.SetGrowStep((uint32_t)nglyphs);
  // Every shape's anchors in one block (without it each contour makes its
  // own).
  ANCHORSTORE store{nullptr, 0};
  if (anchorcount > 0 && anchorcount <= UINT32_MAX)
  {
    anchorstore = static_cast<GRPANCHORPOINT*>(::operator new(anchorcount * sizeof(GRPANCHORPOINT), std::nothrow));
    if (anchorstore) store = ANCHORSTORE{anchorstore, static_cast<uint32_t>(anchorcount)};
  }
  for (int k = 0; k < nglyphs; k++)
  {
    GRPSHAPE* shape = BuildShape((uint16_t)k, &store);
    if (shape && !shapes.Add(k, shape)) delete shape;
  }
  return true;
}

GRPFILETTFGLYPHVERTEX* GRPFILETTF::TakeVertices(uint32_t count)
{
  if (count > vertexroom)
  {
    // Blocks of at least 64K vertices; a larger outline gets one of its own.
    const uint32_t size = count > 0x10000 ? count : 0x10000;
    GRPFILETTFGLYPHVERTEX* next = new (std::nothrow) GRPFILETTFGLYPHVERTEX[size];
    if (!next) return nullptr;
    if (!vertexstores.Add(next))
    {
      delete[] next;
      return nullptr;
    }
    vertexnext = next;
    vertexroom = size;
  }
  GRPFILETTFGLYPHVERTEX* taken = vertexnext;
  vertexnext += count;
  vertexroom -= count;
  return taken;
}

bool GRPFILETTF::ReadGlyphs()
{
  int nglyphs = fontinfo.numGlyphs;
  glyphs.keys.SetGrowStep((uint32_t)(nglyphs > 0 ? nglyphs : 1));
  glyphs.values.SetGrowStep((uint32_t)(nglyphs > 0 ? nglyphs : 1));
  for (int i = 0; i < nglyphs; i++)
  {
    stbtt_vertex* list = nullptr;
    int count = 0;
    if (skippedglyphs.Find(i) < 0) count = stbtt_GetGlyphShape(&fontinfo, i, &list);
    if (count < 0) count = 0;

    GRPFILETTFGLYPH* glyph = new (std::nothrow) GRPFILETTFGLYPH();
    if (!glyph)
    {
      stbtt_FreeShape(&fontinfo, list);
      return false;
    }
    glyph->index = i;
    GRPFILETTFGLYPHVERTEX* storage = count > 0 ? TakeVertices(static_cast<uint32_t>(count)) : nullptr;
    const bool copied = (count <= 0 || storage) && glyph->SetVertices(list, count, storage);
    // The most anchors the glyph's shape can make: one a move or line, three
    // a quadratic curve, four a cubic one.
    for (int v = 0; v < count; v++)
      anchorcount += list[v].type == GRPFILETTFVERTEXTYPE_CURVE ? 3 : list[v].type == GRPFILETTFVERTEXTYPE_CUBIC ? 4 : 1;
    stbtt_FreeShape(&fontinfo, list);
    if (!copied)
    {
      delete glyph;
      return false;
    }
    if (!glyphs.Add(i, glyph))
    {
      delete glyph;
      return false;
    }
  }
  return true;
}

GRPFILETTFGLYPH* GRPFILETTF::GetGlyph(int index)
{
  // Glyphs are stored in index order, so the position usually is the key.
  if (index >= 0 && (uint32_t)index < glyphs.GetSize() && glyphs.keys.GetUnchecked((uint32_t)index) == index)
    return glyphs.values.GetUnchecked((uint32_t)index);
  return glyphs.Get(index);
}

GRPSHAPE* GRPFILETTF::CreateShape(uint16_t glyphindex)
{
  return BuildShape(glyphindex, nullptr);
}

GRPSHAPE* GRPFILETTF::BuildShape(uint16_t glyphindex, ANCHORSTORE* store)
{
  GRPFILETTFGLYPH* glyph = GetGlyph(glyphindex);
  if (!glyph) return nullptr;
  GRPSHAPE* shape = new (std::nothrow) GRPSHAPE();
  if (!shape) return nullptr;

  const GRPFILETTFGLYPHVERTEX* previous = nullptr;
  GRPSPLINE* contour = nullptr;
  for (uint32_t v = 0; v < glyph->vertices.GetSize(); v++)
  {
    const GRPFILETTFGLYPHVERTEX* vertex = glyph->vertices.GetUnchecked(v);
    const float x = vertex->x, y = vertex->y;
    const float px = previous ? previous->x : 0.0f, py = previous ? previous->y : 0.0f;

    if (vertex->type == GRPFILETTFVERTEXTYPE_MOVE)
    {
      GRPSPLINE* next = new (std::nothrow) GRPSPLINE();
      if (!next)
      {
        previous = vertex;
        continue;
      }
      if (previous && contour && contour->GetNAnchors())
        next->link = contour->GetAnchor(contour->GetNAnchors() - 1);
      if (!shape->AddSpline(next))
      {
        delete next;
        previous = vertex;
        continue;
      }
      contour = next;
      contour->segments = 5;
      // Room for every anchor of the contour at once.
      uint32_t anchors = 1;
      for (uint32_t w = v + 1; w < glyph->vertices.GetSize(); w++)
      {
        uint8_t type = glyph->vertices.GetUnchecked(w)->type;
        if (type == GRPFILETTFVERTEXTYPE_MOVE) break;
        anchors += type == GRPFILETTFVERTEXTYPE_CURVE ? 3 : type == GRPFILETTFVERTEXTYPE_CUBIC ? 4 : 1;
      }
      if (store && store->room >= anchors)
      {
        contour->LendAnchors(store->next, anchors);
        store->next += anchors;
        store->room -= anchors;
      }
      else
        contour->Reserve(anchors);
      contour->Add(GRPANCHORPOINTTYPE_LINE, GRPPOINT(x, y, 0.0f));
      previous = vertex;
      continue;
    }

    // A line or curve before the first move has no contour to go to.
    if (!contour)
    {
      previous = vertex;
      continue;
    }

    switch (vertex->type)
    {
      case GRPFILETTFVERTEXTYPE_LINE:
        contour->Add(GRPANCHORPOINTTYPE_LINE, GRPPOINT(x, y, 0.0f));
        break;
      case GRPFILETTFVERTEXTYPE_CURVE:
      {
        const float cx = vertex->cx, cy = vertex->cy;
        if ((py == y && y == cy) || (px == x && x == cx))
        {
          contour->Add(GRPANCHORPOINTTYPE_LINE, GRPPOINT(x, y, 0.0f));
        }
        else
        {
          contour->Add(GRPANCHORPOINTTYPE_QUADRATIC, GRPPOINT(px, py, 0.0f));
          contour->Add(GRPANCHORPOINTTYPE_QUADRATIC, GRPPOINT(x, y, 0.0f));
          contour->Add(GRPANCHORPOINTTYPE_CONTROL, GRPPOINT(cx, cy, 0.0f));
        }
        break;
      }
      case GRPFILETTFVERTEXTYPE_CUBIC:
      {
        const float cx = vertex->cx, cy = vertex->cy, cx1 = vertex->cx1, cy1 = vertex->cy1;
        if ((py == cy && cy == cy1 && cy1 == y) || (px == cx && cx == cx1 && cx1 == x))
        {
          contour->Add(GRPANCHORPOINTTYPE_LINE, GRPPOINT(x, y, 0.0f));
        }
        else
        {
          contour->Add(GRPANCHORPOINTTYPE_CUBIC, GRPPOINT(px, py, 0.0f));
          contour->Add(GRPANCHORPOINTTYPE_CONTROL, GRPPOINT(cx, cy, 0.0f));
          contour->Add(GRPANCHORPOINTTYPE_CONTROL, GRPPOINT(cx1, cy1, 0.0f));
          contour->Add(GRPANCHORPOINTTYPE_CUBIC, GRPPOINT(x, y, 0.0f));
        }
        break;
      }
      default:
        break;
    }
    previous = vertex;
  }

  for (uint32_t c = 0; c < shape->GetNSplines(); c++)
  {
    GRPSPLINE* spline = shape->GetSplineUnchecked(c);
    for (uint32_t a = 0; spline && a < spline->GetNAnchors(); a++)
    {
      GRPANCHORPOINT* anchor = spline->GetAnchor(a);
      anchor->value.x /= GRPFILETTF_SCALE;
      anchor->value.y /= GRPFILETTF_SCALE;
    }
  }

  if (IsCFF()) shape->Reverse();
  return shape;
}

int GRPFILETTF::GetGlyphIndex(int codepoint)
{
  if (!loaded || codepoint < 0) return 0;
  int glyph = stbtt_FindGlyphIndex(&fontinfo, codepoint);
  // The metrics tables are sized by the glyph count: an index past it would
  // send the parser beyond them.
  if (glyph < 0 || glyph >= fontinfo.numGlyphs) return 0;
  return glyph;
}

bool GRPFILETTF::GetMetrics(int codepoint, float* advancewidth, float* leftsidebearing, float* ascent,
                            float* descent, float* linegap)
{
  if (!loaded) return false;
  if (advancewidth || leftsidebearing)
  {
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&fontinfo, GetGlyphIndex(codepoint), &advance, &bearing);
    if (advancewidth) *advancewidth = (float)advance / GRPFILETTF_SCALE;
    if (leftsidebearing) *leftsidebearing = (float)bearing / GRPFILETTF_SCALE;
  }
  if (ascent || descent || linegap)
  {
    int a = 0, d = 0, g = 0;
    stbtt_GetFontVMetrics(&fontinfo, &a, &d, &g);
    if (ascent) *ascent = (float)a / GRPFILETTF_SCALE;
    if (descent) *descent = (float)d / GRPFILETTF_SCALE;
    if (linegap) *linegap = (float)g / GRPFILETTF_SCALE;
  }
  return true;
}

bool GRPFILETTF::GetTypoMetrics(float* ascent, float* descent, float* linegap)
{
  if (!loaded) return false;
  int a = 0, d = 0, g = 0;
  if (!hasos2 || !stbtt_GetFontVMetricsOS2(&fontinfo, &a, &d, &g)) a = d = g = 0;
  if (ascent) *ascent = (float)a / GRPFILETTF_SCALE;
  if (descent) *descent = (float)d / GRPFILETTF_SCALE;
  if (linegap) *linegap = (float)g / GRPFILETTF_SCALE;
  return true;
}

float GRPFILETTF::GetKerning(int codepoint1, int codepoint2)
{
  if (!loaded) return 0.0f;
  int g1 = GetGlyphIndex(codepoint1), g2 = GetGlyphIndex(codepoint2);
  return (float)stbtt_GetGlyphKernAdvance(&fontinfo, g1, g2) / GRPFILETTF_SCALE;
}
