#include "GRPFileTTF.h"

#include <cstdint>
#include <functional>
#include <new>

#include "GRPFileTTFCheck.h"
#include "GRPFileTTFStb.h"
#include "GRPShape.h"
#include "base/XBuffer.h"
#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XFile.h"

// ---- GRPFILETTFGLYPH -------------------------------------------------------------

namespace
{
// Outline vertices live in raw blocks and are made in place as they are
// copied (nothing to zero first); their destructor does nothing, so a block
// is freed without running it.
GRPFILETTFGLYPHVERTEX* AllocateVertices(uint32_t count)
{
  return static_cast<GRPFILETTFGLYPHVERTEX*>(::operator new(sizeof(GRPFILETTFGLYPHVERTEX) * count, std::nothrow));
}
void FreeVertices(GRPFILETTFGLYPHVERTEX* vertices) { ::operator delete(vertices); }

// Makes `out[0..count)` the copies of the parser's vertices, each written
// once. The parser sets the second control point of cubic vertices only
// (CFF outlines): the others keep 0 there, and the padding byte, which the
// parser never sets, is 0 in every copy. With `contours`, adds for each
// contour (from a move to the next) the most anchors its shape can make,
// and their sum to `anchors`: one a move or line, three a quadratic curve,
// four a cubic one (vertices before the first move make none).
void CopyVertices(const stbtt_vertex* list, uint32_t count, GRPFILETTFGLYPHVERTEX* out,
                  std::vector<uint32_t>* contours, uint64_t* anchors)
{
  uint32_t open = 0;
  bool incontour = false;
  for (uint32_t v = 0; v < count; v++)
  {
    const stbtt_vertex& from = list[v];
    GRPFILETTFGLYPHVERTEX* vertex = new (out + v) GRPFILETTFGLYPHVERTEX;
    const uint8_t type = from.type;
    const bool cubic = type == GRPFILETTFVERTEXTYPE_CUBIC;
    vertex->x = static_cast<float>(from.x);
    vertex->y = static_cast<float>(from.y);
    vertex->cx = static_cast<float>(from.cx);
    vertex->cy = static_cast<float>(from.cy);
    vertex->cx1 = cubic ? static_cast<float>(from.cx1) : 0.0f;
    vertex->cy1 = cubic ? static_cast<float>(from.cy1) : 0.0f;
    vertex->type = type;
    vertex->padding = 0;
    if (!contours) continue;
    if (type == GRPFILETTFVERTEXTYPE_MOVE)
    {
      if (incontour) contours->push_back(open), *anchors += open;
      incontour = true;
      open = 0;
    }
    // (Added without branches: the types follow no pattern.)
    open += 1u + 2u * (type == GRPFILETTFVERTEXTYPE_CURVE) + 3u * cubic;
  }
  if (incontour) contours->push_back(open), *anchors += open;
}
}  // namespace

GRPFILETTFGLYPH::GRPFILETTFGLYPH() : index(0), block(nullptr), blocksize(0)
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
  block = nullptr;
  blocksize = 0;
}

bool GRPFILETTFGLYPH::UseVertices(GRPFILETTFGLYPHVERTEX* storage, uint32_t count)
{
  DeleteVertices();
  if (!count || !storage) return true;
  block = storage;
  blocksize = count;
  vertices.SetGrowStep(count);
  for (uint32_t v = 0; v < count; v++)
  {
    if (!vertices.Add(storage + v))
    {
      DeleteVertices();
      return false;
    }
  }
  return true;
}

// ---- GRPFILETTF ----------------------------------------------------------------

GRPFILETTF::GRPFILETTF()
    : buffer(nullptr),
      vertexnext(nullptr),
      vertexroom(0),
      glyphstore(nullptr),
      anchorcount(0),
      anchorstore(nullptr),
      splinestore(nullptr),
      shapestore(nullptr)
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
  for (uint32_t c = 0; c < vertexstores.GetSize(); c++) FreeVertices(vertexstores.GetUnchecked(c));
  vertexstores.DeleteAll();
  ::operator delete(glyphstore);
  ::operator delete(shapestore);
  ::operator delete(splinestore);
  ::operator delete(anchorstore);
  glyphstore = nullptr;
  shapestore = nullptr;
  splinestore = nullptr;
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
  // The shapes, every shape's contours and their anchors each in one block,
  // laid in the order they are made and walked (where a block cannot be
  // had, each is made on its own).
  SHAPESTORE store{nullptr, 0, nullptr, 0, nullptr, 0, contouranchors.data(), (uint32_t)contouranchors.size()};
  const uint64_t contourcount = contouranchors.size();
  if (anchorcount > 0 && anchorcount <= UINT32_MAX)
  {
    anchorstore = static_cast<GRPANCHORPOINT*>(::operator new(anchorcount * sizeof(GRPANCHORPOINT), std::nothrow));
    if (anchorstore) store.anchors = anchorstore, store.anchorroom = static_cast<uint32_t>(anchorcount);
  }
  if (contourcount > 0 && contourcount <= UINT32_MAX)
  {
    splinestore = static_cast<GRPSPLINE*>(::operator new(contourcount * sizeof(GRPSPLINE), std::nothrow));
    if (splinestore) store.splines = splinestore, store.splineroom = static_cast<uint32_t>(contourcount);
  }
  if (nglyphs > 0)
  {
    shapestore = static_cast<GRPSHAPE*>(::operator new((size_t)nglyphs * sizeof(GRPSHAPE), std::nothrow));
    if (shapestore) store.shapes = shapestore, store.shaperoom = static_cast<uint32_t>(nglyphs);
  }
  for (int k = 0; k < nglyphs; k++)
  {
    GRPSHAPE* shape = BuildShape((uint16_t)k, &store);
    if (shape && !shapes.Add(k, shape)) delete shape;
  }
  std::vector<uint32_t>().swap(contouranchors);
  return true;
}

GRPFILETTFGLYPHVERTEX* GRPFILETTF::TakeVertices(uint32_t count)
{
  if (count > vertexroom)
  {
    // Blocks of at least 64K vertices; a larger outline gets one of its own.
    const uint32_t size = count > 0x10000 ? count : 0x10000;
    GRPFILETTFGLYPHVERTEX* next = AllocateVertices(size);
    if (!next) return nullptr;
    if (!vertexstores.Add(next))
    {
      FreeVertices(next);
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
  // The glyphs in one block (each on its own where it cannot be had).
  if (nglyphs > 0)
    glyphstore = static_cast<GRPFILETTFGLYPH*>(::operator new((size_t)nglyphs * sizeof(GRPFILETTFGLYPH), std::nothrow));
  // The parser's outline lists are made in scratch memory that every glyph
  // reuses, while the load lasts (its frees then do nothing).
  GRPFILETTFSTBSCRATCH scratch;
  fontinfo.userdata = &scratch;
  const bool read = ReadOutlines(nglyphs, &scratch);
  fontinfo.userdata = nullptr;
  return read;
}

bool GRPFILETTF::ReadOutlines(int nglyphs, GRPFILETTFSTBSCRATCH* scratch)
{
  // The skipped glyphs are listed in index order.
  uint32_t nextskipped = 0;
  for (int i = 0; i < nglyphs; i++)
  {
    GRPFILETTFGLYPH* glyph = glyphstore ? GRPFILETTFGLYPH::Place(glyphstore + i) : new (std::nothrow) GRPFILETTFGLYPH();
    if (!glyph) return false;
    glyph->index = i;
    if (!glyphs.Add(i, glyph))
    {
      delete glyph;
      return false;
    }
    if (nextskipped < skippedglyphs.GetSize() && skippedglyphs.GetUnchecked(nextskipped) == i)
    {
      nextskipped++;
      continue;
    }

    scratch->Reset();
    stbtt_vertex* list = nullptr;
    const int count = stbtt_GetGlyphShape(&fontinfo, i, &list);
    if (count > 0)
    {
      GRPFILETTFGLYPHVERTEX* storage = TakeVertices(static_cast<uint32_t>(count));
      if (!storage) return false;
      CopyVertices(list, static_cast<uint32_t>(count), storage, &contouranchors, &anchorcount);
      if (!glyph->UseVertices(storage, static_cast<uint32_t>(count))) return false;
    }
    stbtt_FreeShape(&fontinfo, list);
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

namespace
{
// A vertex's end point and first control point (x, y, cx, cy) in scene
// units. The four divisions go as one vector division where the compiler
// has vectors: the same quotients as one by one, at a quarter of the cost.
struct SCALED
{
  float x, y, cx, cy;
};
SCALED Scale(const GRPFILETTFGLYPHVERTEX* vertex)
{
#if defined(__GNUC__)
  typedef float FOUR __attribute__((vector_size(16)));
  FOUR point = {vertex->x, vertex->y, vertex->cx, vertex->cy};
  point /= GRPFILETTF_SCALE;
  return SCALED{point[0], point[1], point[2], point[3]};
#else
  return SCALED{vertex->x / GRPFILETTF_SCALE, vertex->y / GRPFILETTF_SCALE, vertex->cx / GRPFILETTF_SCALE,
                vertex->cy / GRPFILETTF_SCALE};
#endif
}

// An object made in the next free place of a store's block while the block
// has room (the place and the room move on), else on its own with new.
template <class CLASS>
CLASS* PlaceOrNew(CLASS** next, uint32_t* room)
{
  if (!*room) return new (std::nothrow) CLASS();
  (*room)--;
  return CLASS::Place((*next)++);
}
}  // namespace

GRPSHAPE* GRPFILETTF::BuildShape(uint16_t glyphindex, SHAPESTORE* store)
{
  GRPFILETTFGLYPH* glyph = GetGlyph(glyphindex);
  if (!glyph) return nullptr;
  GRPSHAPE* shape = store ? PlaceOrNew(&store->shapes, &store->shaperoom) : new (std::nothrow) GRPSHAPE();
  if (!shape)
  {
    // The glyph's contours go unmade: the counts no longer follow them.
    if (store) store->contoursleft = 0;
    return nullptr;
  }

  // Anchors take their points in scene units as they are made: each vertex
  // is scaled once, and the previous vertex's scaled end point starts the
  // next curve. The straight-curve tests compare font units.
  const GRPFILETTFGLYPHVERTEX* previous = nullptr;
  SCALED last{0.0f, 0.0f, 0.0f, 0.0f};
  GRPSPLINE* contour = nullptr;
  const uint32_t nvertices = glyph->vertices.GetSize();
  for (uint32_t v = 0; v < nvertices; v++)
  {
    const GRPFILETTFGLYPHVERTEX* vertex = glyph->vertices.GetUnchecked(v);
    const float x = vertex->x, y = vertex->y;
    const float px = previous ? previous->x : 0.0f, py = previous ? previous->y : 0.0f;
    const SCALED point = Scale(vertex);

    if (vertex->type == GRPFILETTFVERTEXTYPE_MOVE)
    {
      // Room for every anchor of the contour at once: counted as the
      // outline was loaded, else here.
      uint32_t anchors = 1;
      if (store && store->contoursleft)
      {
        anchors = *store->contouranchors++;
        store->contoursleft--;
      }
      else
        for (uint32_t w = v + 1; w < nvertices; w++)
        {
          uint8_t type = glyph->vertices.GetUnchecked(w)->type;
          if (type == GRPFILETTFVERTEXTYPE_MOVE) break;
          anchors += type == GRPFILETTFVERTEXTYPE_CURVE ? 3 : type == GRPFILETTFVERTEXTYPE_CUBIC ? 4 : 1;
        }
      previous = vertex;
      last = point;
      GRPSPLINE* next = store ? PlaceOrNew(&store->splines, &store->splineroom) : new (std::nothrow) GRPSPLINE();
      if (!next) continue;
      if (contour && contour->GetNAnchors()) next->link = contour->GetAnchor(contour->GetNAnchors() - 1);
      if (!shape->AddSpline(next))
      {
        delete next;
        continue;
      }
      contour = next;
      contour->segments = 5;
      if (store && store->anchorroom >= anchors)
      {
        contour->LendAnchors(store->anchors, anchors);
        store->anchors += anchors;
        store->anchorroom -= anchors;
      }
      else
        contour->Reserve(anchors);
      contour->Add(GRPANCHORPOINTTYPE_LINE, GRPPOINT(point.x, point.y, 0.0f));
      continue;
    }

    // A line or curve before the first move has no contour to go to.
    if (contour)
    {
      switch (vertex->type)
      {
        case GRPFILETTFVERTEXTYPE_LINE:
          contour->Add(GRPANCHORPOINTTYPE_LINE, GRPPOINT(point.x, point.y, 0.0f));
          break;
        case GRPFILETTFVERTEXTYPE_CURVE:
        {
          const float cx = vertex->cx, cy = vertex->cy;
          if ((py == y && y == cy) || (px == x && x == cx))
          {
            contour->Add(GRPANCHORPOINTTYPE_LINE, GRPPOINT(point.x, point.y, 0.0f));
          }
          else
          {
            contour->Add(GRPANCHORPOINTTYPE_QUADRATIC, GRPPOINT(last.x, last.y, 0.0f));
            contour->Add(GRPANCHORPOINTTYPE_QUADRATIC, GRPPOINT(point.x, point.y, 0.0f));
            contour->Add(GRPANCHORPOINTTYPE_CONTROL, GRPPOINT(point.cx, point.cy, 0.0f));
          }
          break;
        }
        case GRPFILETTFVERTEXTYPE_CUBIC:
        {
          const float cx = vertex->cx, cy = vertex->cy, cx1 = vertex->cx1, cy1 = vertex->cy1;
          if ((py == cy && cy == cy1 && cy1 == y) || (px == cx && cx == cx1 && cx1 == x))
          {
            contour->Add(GRPANCHORPOINTTYPE_LINE, GRPPOINT(point.x, point.y, 0.0f));
          }
          else
          {
            contour->Add(GRPANCHORPOINTTYPE_CUBIC, GRPPOINT(last.x, last.y, 0.0f));
            contour->Add(GRPANCHORPOINTTYPE_CONTROL, GRPPOINT(point.cx, point.cy, 0.0f));
            contour->Add(GRPANCHORPOINTTYPE_CONTROL,
                         GRPPOINT(cx1 / GRPFILETTF_SCALE, cy1 / GRPFILETTF_SCALE, 0.0f));
            contour->Add(GRPANCHORPOINTTYPE_CUBIC, GRPPOINT(point.x, point.y, 0.0f));
          }
          break;
        }
        default:
          break;
      }
    }
    previous = vertex;
    last = point;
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
