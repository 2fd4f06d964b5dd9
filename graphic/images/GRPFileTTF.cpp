#include "GRPFileTTF.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <new>

#include "GRPFileTTFCheck.h"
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
}  // namespace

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
  if (ownsblock) FreeVertices(block);
  block = nullptr;
  blocksize = 0;
  ownsblock = false;
}

bool GRPFILETTFGLYPH::SetVertices(const stbtt_vertex* list, int count, GRPFILETTFGLYPHVERTEX* storage)
{
  DeleteVertices();
  if (count <= 0 || !list) return true;
  block = storage ? storage : AllocateVertices(static_cast<uint32_t>(count));
  if (!block) return false;
  ownsblock = !storage;
  blocksize = static_cast<uint32_t>(count);
  // The pointer list is sized once; the vertices are made in place in the
  // raw block, each written once.
  vertices.SetGrowStep(blocksize);
  for (uint32_t v = 0; v < blocksize; v++)
  {
    GRPFILETTFGLYPHVERTEX* vertex = new (block + v) GRPFILETTFGLYPHVERTEX;
    vertex->x = static_cast<float>(list[v].x);
    vertex->y = static_cast<float>(list[v].y);
    vertex->cx = static_cast<float>(list[v].cx);
    vertex->cy = static_cast<float>(list[v].cy);
    vertex->cx1 = static_cast<float>(list[v].cx1);
    vertex->cy1 = static_cast<float>(list[v].cy1);
    vertex->type = list[v].type;
    vertex->padding = list[v].padding;
    if (!vertices.Add(vertex))
    {
      DeleteVertices();
      return false;
    }
  }
  return true;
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
      fontsize(0),
      vertexnext(nullptr),
      vertexroom(0),
      glyphstore(nullptr),
      anchorcount(0),
      contourcount(0),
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
  outlinebounds.swap(check.outlinebounds);
  fontsize = size;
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
  SHAPESTORE store{nullptr, 0, nullptr, 0, nullptr, 0};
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

void GRPFILETTF::ReturnVertices(uint32_t count)
{
  vertexnext -= count;
  vertexroom += count;
}

namespace
{
uint32_t ReadU16(const uint8_t* at)
{
  return (uint32_t)at[0] << 8 | at[1];
}
int32_t ReadS16(const uint8_t* at)
{
  return (int16_t)ReadU16(at);
}

// Composites nest at most this deep (the checker refuses deeper ones).
constexpr int kMaxOutlineDepth = 32;

// The outline vertex the parser makes: 16-bit coordinates, no second
// control point.
inline void MakeVertex(GRPFILETTFGLYPHVERTEX* at, uint8_t type, int32_t x, int32_t y, int32_t cx, int32_t cy)
{
  GRPFILETTFGLYPHVERTEX* vertex = new (at) GRPFILETTFGLYPHVERTEX;
  vertex->x = (float)(int16_t)x;
  vertex->y = (float)(int16_t)y;
  vertex->cx = (float)(int16_t)cx;
  vertex->cy = (float)(int16_t)cy;
  vertex->type = type;
}

// A transformed composite coordinate as the parser stores it: truncated to
// a 32-bit integer (the integer minimum when out of its range), of which
// the low 16 bits are kept.
inline float ToCoordinate(float value)
{
  const int32_t whole = (value > -2147483648.0f && value < 2147483648.0f) ? (int32_t)value : INT32_MIN;
  return (float)(int16_t)whole;
}
}  // namespace

int64_t GRPFILETTF::ReadSimpleOutline(const uint8_t* at, const uint8_t* end, int32_t ncontours,
                                      GRPFILETTFGLYPHVERTEX* out, uint32_t room)
{
  const uint8_t* endpoints = at + 10;
  if (end - at < 10 || (uint64_t)(end - endpoints) < 2ull * (uint32_t)ncontours + 2) return -1;
  uint32_t last = 0;
  for (int32_t k = 0; k < ncontours; k++)
  {
    const uint32_t e = ReadU16(endpoints + 2 * k);
    if (k && e < last) return -1;
    last = e;
  }
  const uint32_t n = last + 1;
  // Every point gives a vertex at most, and every contour two more when it
  // closes.
  if ((uint64_t)n + 2ull * (uint32_t)ncontours > room) return -1;
  const uint8_t* p = endpoints + 2 * ncontours;
  const uint32_t instructions = ReadU16(p);
  p += 2;
  if ((uint64_t)(end - p) < instructions) return -1;
  p += instructions;

  if (outlinepoints.size() < n) outlinepoints.resize(n);
  OUTLINEPOINT* points = outlinepoints.data();
  // Flags come in runs: a flag, then its repeat count when bit 3 is set (a
  // run past the last point ends there).
  uint8_t flags = 0;
  for (uint32_t i = 0; i < n;)
  {
    if (p >= end) return -1;
    flags = *p++;
    uint32_t run = 1;
    if (flags & 8)
    {
      if (p >= end) return -1;
      run += *p++;
    }
    if (run > n - i) run = n - i;
    for (const uint32_t stop = i + run; i < stop; i++) points[i].flags = flags;
  }
  // A contour starting at the last point, off the curve, would need a point
  // past it: refused.
  if (!(flags & 1))
  {
    if (n == 1) return -1;
    for (int32_t k = 0; k + 1 < ncontours; k++)
      if (ReadU16(endpoints + 2 * k) + 1 == n - 1) return -1;
  }
  // Then all x deltas, then all y deltas: a byte (bit 1 or 2, the sign in
  // bit 4 or 5), none (the same coordinate) or a signed 16-bit word. The
  // sums run in 32 bits; each point keeps their low 16.
  int32_t x = 0;
  for (uint32_t i = 0; i < n; i++)
  {
    const uint8_t f = points[i].flags;
    if (f & 2)
    {
      if (p >= end) return -1;
      const int32_t d = *p++;
      x += (f & 16) ? d : -d;
    }
    else if (!(f & 16))
    {
      if (end - p < 2) return -1;
      x += ReadS16(p);
      p += 2;
    }
    points[i].x = (int16_t)x;
  }
  int32_t y = 0;
  for (uint32_t i = 0; i < n; i++)
  {
    const uint8_t f = points[i].flags;
    if (f & 4)
    {
      if (p >= end) return -1;
      const int32_t d = *p++;
      y += (f & 32) ? d : -d;
    }
    else if (!(f & 32))
    {
      if (end - p < 2) return -1;
      y += ReadS16(p);
      p += 2;
    }
    points[i].y = (int16_t)y;
  }

  // Points on and off the curve become moves, lines and quadratic curves:
  // two points off the curve in a row have an implied point on it between
  // them, and a contour that starts off the curve starts at the next point
  // on it (or between the first two) and closes through its first point.
  uint32_t made = 0;
  int32_t sx = 0, sy = 0, cx = 0, cy = 0, scx = 0, scy = 0;
  bool wasoff = false, startoff = false;
  uint32_t nextmove = 0;
  int32_t contour = 0;
  auto close = [&]() {
    if (startoff)
    {
      if (wasoff) MakeVertex(out + made++, GRPFILETTFVERTEXTYPE_CURVE, (cx + scx) >> 1, (cy + scy) >> 1, cx, cy);
      MakeVertex(out + made++, GRPFILETTFVERTEXTYPE_CURVE, sx, sy, scx, scy);
    }
    else if (wasoff)
      MakeVertex(out + made++, GRPFILETTFVERTEXTYPE_CURVE, sx, sy, cx, cy);
    else
      MakeVertex(out + made++, GRPFILETTFVERTEXTYPE_LINE, sx, sy, 0, 0);
  };
  for (uint32_t i = 0; i < n; i++)
  {
    const uint8_t f = points[i].flags;
    const int32_t px = points[i].x, py = points[i].y;
    if (nextmove == i)
    {
      if (i) close();
      startoff = !(f & 1);
      if (startoff)
      {
        if (i + 1 >= n) return -1;
        scx = px;
        scy = py;
        if (!(points[i + 1].flags & 1))
        {
          sx = (px + (int32_t)points[i + 1].x) >> 1;
          sy = (py + (int32_t)points[i + 1].y) >> 1;
        }
        else
        {
          // The next point starts the contour: it is used up here.
          sx = points[i + 1].x;
          sy = points[i + 1].y;
          i++;
        }
      }
      else
      {
        sx = px;
        sy = py;
      }
      MakeVertex(out + made++, GRPFILETTFVERTEXTYPE_MOVE, sx, sy, 0, 0);
      wasoff = false;
      // Past the last contour no point starts another.
      nextmove = contour < ncontours ? 1 + ReadU16(endpoints + 2 * contour) : UINT32_MAX;
      contour++;
    }
    else if (!(f & 1))
    {
      if (wasoff) MakeVertex(out + made++, GRPFILETTFVERTEXTYPE_CURVE, (cx + px) >> 1, (cy + py) >> 1, cx, cy);
      cx = px;
      cy = py;
      wasoff = true;
    }
    else
    {
      if (wasoff)
        MakeVertex(out + made++, GRPFILETTFVERTEXTYPE_CURVE, px, py, cx, cy);
      else
        MakeVertex(out + made++, GRPFILETTFVERTEXTYPE_LINE, px, py, 0, 0);
      wasoff = false;
    }
  }
  close();
  return made;
}

int64_t GRPFILETTF::ReadOutline(uint32_t glyph, GRPFILETTFGLYPHVERTEX* out, uint32_t room, int depth)
{
  // A glyph past the count, in a font of another location format, or of no
  // length has no outline.
  const int format = fontinfo.indexToLocFormat;
  if (glyph >= (uint32_t)fontinfo.numGlyphs || format < 0 || format > 1) return 0;
  const uint8_t* data = fontinfo.data;
  const uint64_t size = fontsize;
  const uint64_t loca = (uint32_t)fontinfo.loca, glyf = (uint32_t)fontinfo.glyf;
  uint64_t o1 = 0, o2 = 0;
  if (format == 0)
  {
    if (loca + 2ull * glyph + 4 > size) return -1;
    o1 = 2ull * ReadU16(data + loca + 2ull * glyph);
    o2 = 2ull * ReadU16(data + loca + 2ull * glyph + 2);
  }
  else
  {
    if (loca + 4ull * glyph + 8 > size) return -1;
    o1 = (uint64_t)ReadU16(data + loca + 4ull * glyph) << 16 | ReadU16(data + loca + 4ull * glyph + 2);
    o2 = (uint64_t)ReadU16(data + loca + 4ull * glyph + 4) << 16 | ReadU16(data + loca + 4ull * glyph + 6);
  }
  if (o1 == o2) return 0;
  if (o1 > o2 || glyf + o2 > size || o2 - o1 < 2) return -1;
  const uint8_t* at = data + glyf + o1;
  const uint8_t* end = data + glyf + o2;
  const int32_t ncontours = ReadS16(at);
  if (ncontours > 0) return ReadSimpleOutline(at, end, ncontours, out, room);
  if (ncontours == 0) return 0;

  // A composite: its parts' outlines in turn, each moved (and scaled) by
  // its record.
  if (depth >= kMaxOutlineDepth || end - at < 10) return -1;
  const uint8_t* p = at + 10;
  uint32_t made = 0;
  for (bool more = true; more;)
  {
    if (end - p < 4) return -1;
    const uint32_t flags = ReadU16(p), part = ReadU16(p + 2);
    p += 4;
    float matrix[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    // Bit 1: an x, y offset follows (words with bit 0, else bytes). Without
    // it the part is placed by matching points, which the font's checks
    // leave out (such glyphs load without outline).
    if (flags & 2)
    {
      if (flags & 1)
      {
        if (end - p < 4) return -1;
        matrix[4] = (float)ReadS16(p);
        matrix[5] = (float)ReadS16(p + 2);
        p += 4;
      }
      else
      {
        if (end - p < 2) return -1;
        matrix[4] = (float)(int8_t)p[0];
        matrix[5] = (float)(int8_t)p[1];
        p += 2;
      }
    }
    // One scale (bit 3), one a axis (bit 6) or a 2x2 matrix (bit 7), in
    // 2.14 fixed point.
    const bool moved = !(flags & (8 | 0x40 | 0x80));
    if (flags & 8)
    {
      if (end - p < 2) return -1;
      matrix[0] = matrix[3] = (float)ReadS16(p) / 16384.0f;
      p += 2;
    }
    else if (flags & 0x40)
    {
      if (end - p < 4) return -1;
      matrix[0] = (float)ReadS16(p) / 16384.0f;
      matrix[3] = (float)ReadS16(p + 2) / 16384.0f;
      p += 4;
    }
    else if (flags & 0x80)
    {
      if (end - p < 8) return -1;
      for (int k = 0; k < 4; k++) matrix[k] = (float)ReadS16(p + 2 * k) / 16384.0f;
      p += 8;
    }
    // The parser scales each axis again by the length of its matrix column.
    const float m = std::sqrt(matrix[0] * matrix[0] + matrix[1] * matrix[1]);
    const float n = std::sqrt(matrix[2] * matrix[2] + matrix[3] * matrix[3]);

    const int64_t count = ReadOutline(part, out + made, room - made, depth + 1);
    if (count < 0) return -1;
    if (moved)
    {
      // Moved only (most parts): the sums are exact in float, so the
      // coordinate is the integer sum's low 16 bits.
      const int32_t dx = (int32_t)matrix[4], dy = (int32_t)matrix[5];
      for (GRPFILETTFGLYPHVERTEX *vertex = out + made, *stop = out + made + count; vertex < stop; vertex++)
      {
        vertex->x = (float)(int16_t)((int32_t)vertex->x + dx);
        vertex->y = (float)(int16_t)((int32_t)vertex->y + dy);
        vertex->cx = (float)(int16_t)((int32_t)vertex->cx + dx);
        vertex->cy = (float)(int16_t)((int32_t)vertex->cy + dy);
      }
    }
    else
      for (GRPFILETTFGLYPHVERTEX *vertex = out + made, *stop = out + made + count; vertex < stop; vertex++)
      {
      float x = vertex->x, y = vertex->y;
      vertex->x = ToCoordinate(m * (matrix[0] * x + matrix[2] * y + matrix[4]));
      vertex->y = ToCoordinate(n * (matrix[1] * x + matrix[3] * y + matrix[5]));
      x = vertex->cx;
      y = vertex->cy;
      vertex->cx = ToCoordinate(m * (matrix[0] * x + matrix[2] * y + matrix[4]));
      vertex->cy = ToCoordinate(n * (matrix[1] * x + matrix[3] * y + matrix[5]));
      }
    made += (uint32_t)count;
    more = (flags & 0x20) != 0;
  }
  return made;
}

bool GRPFILETTF::ReadGlyphs()
{
  int nglyphs = fontinfo.numGlyphs;
  glyphs.keys.SetGrowStep((uint32_t)(nglyphs > 0 ? nglyphs : 1));
  glyphs.values.SetGrowStep((uint32_t)(nglyphs > 0 ? nglyphs : 1));
  // TrueType outlines are read straight into the vertex store; CFF ones
  // come from the parser and are copied.
  const bool truetype = !IsCFF();
  // The glyphs in one block (each on its own where it cannot be had).
  if (nglyphs > 0)
    glyphstore = static_cast<GRPFILETTFGLYPH*>(::operator new((size_t)nglyphs * sizeof(GRPFILETTFGLYPH), std::nothrow));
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
    if (skippedglyphs.Find(i) >= 0) continue;

    if (truetype)
    {
      const uint32_t bound = (uint32_t)i < outlinebounds.size() ? outlinebounds[(uint32_t)i] : 0;
      if (!bound) continue;
      GRPFILETTFGLYPHVERTEX* storage = TakeVertices(bound);
      if (!storage) return false;
      const int64_t count = ReadOutline((uint32_t)i, storage, bound, 0);
      if (count < 0)
      {
        ReturnVertices(bound);
        return false;
      }
      ReturnVertices(bound - (uint32_t)count);
      if (!glyph->UseVertices(storage, (uint32_t)count)) return false;
    }
    else
    {
      stbtt_vertex* list = nullptr;
      int count = stbtt_GetGlyphShape(&fontinfo, i, &list);
      if (count < 0) count = 0;
      GRPFILETTFGLYPHVERTEX* storage = count > 0 ? TakeVertices(static_cast<uint32_t>(count)) : nullptr;
      const bool copied = (count <= 0 || storage) && glyph->SetVertices(list, count, storage);
      stbtt_FreeShape(&fontinfo, list);
      if (!copied) return false;
    }
    // The most anchors the glyph's shape can make: one a move or line, three
    // a quadratic curve, four a cubic one; and a contour a move.
    // (Counted without branches: the types follow no pattern.)
    for (uint32_t v = 0; v < glyph->vertices.GetSize(); v++)
    {
      const uint8_t type = glyph->vertices.GetUnchecked(v)->type;
      anchorcount += 1u + 2u * (type == GRPFILETTFVERTEXTYPE_CURVE) + 3u * (type == GRPFILETTFVERTEXTYPE_CUBIC);
      contourcount += type == GRPFILETTFVERTEXTYPE_MOVE;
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
}  // namespace

GRPSHAPE* GRPFILETTF::BuildShape(uint16_t glyphindex, SHAPESTORE* store)
{
  GRPFILETTFGLYPH* glyph = GetGlyph(glyphindex);
  if (!glyph) return nullptr;
  GRPSHAPE* shape = nullptr;
  if (store && store->shaperoom)
  {
    shape = GRPSHAPE::Place(store->shapes++);
    store->shaperoom--;
  }
  else
    shape = new (std::nothrow) GRPSHAPE();
  if (!shape) return nullptr;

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
      previous = vertex;
      last = point;
      GRPSPLINE* next = nullptr;
      if (store && store->splineroom)
      {
        next = GRPSPLINE::Place(store->splines++);
        store->splineroom--;
      }
      else
        next = new (std::nothrow) GRPSPLINE();
      if (!next) continue;
      if (contour && contour->GetNAnchors()) next->link = contour->GetAnchor(contour->GetNAnchors() - 1);
      if (!shape->AddSpline(next))
      {
        delete next;
        continue;
      }
      contour = next;
      contour->segments = 5;
      // Room for every anchor of the contour at once.
      uint32_t anchors = 1;
      for (uint32_t w = v + 1; w < nvertices; w++)
      {
        uint8_t type = glyph->vertices.GetUnchecked(w)->type;
        if (type == GRPFILETTFVERTEXTYPE_MOVE) break;
        anchors += type == GRPFILETTFVERTEXTYPE_CURVE ? 3 : type == GRPFILETTFVERTEXTYPE_CUBIC ? 4 : 1;
      }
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
