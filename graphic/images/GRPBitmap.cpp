// The bitmap base and the concrete bitmap for the six pixel formats: block
// making, clipped pixel access and the whole-image transforms.
#include "GRPBitmap.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

GRPBITMAP::GRPBITMAP() : buffer(nullptr), buffersize(0) {}

// Only clears the fields; the block itself is released by the derived FreeBlock.
GRPBITMAP::~GRPBITMAP()
{
  buffer = nullptr;
  buffersize = 0;
}

// Rows are packed with no padding, width × bytes per pixel each. Bottom-up storage holds logical
// row 0 last, so with height 4 it is at offset 3 × row. No buffer or an out-of-range row gives
// nullptr.
uint8_t* GRPBITMAP::GetRowBuffer(int y) const
{
  if (!buffer || y < 0 || y >= GetHeight())
    return nullptr;
  size_t row = (size_t)GetWidth() * (size_t)GetBytesPerPixel();
  return buffer + (size_t)(IsTopDown() ? y : GetHeight() - 1 - y) * row;
}

bool GRPBITMAP::GetSafeSize(int64_t width, int64_t height, int64_t bytesperpixel, uint64_t& size)
{
  size = 0;
  // Negative sizes fail, while a zero dimension or zero bytes per pixel succeeds with size 0.
  if (width < 0 || height < 0 || bytesperpixel < 0)
    return false;
  // Each factor is at most 2^31, so the first product cannot overflow; the
  // second is tested against the cap before it is made.
  uint64_t pixels = (uint64_t)width * (uint64_t)height;
  if (bytesperpixel && pixels > MAXBUFFERSIZE / (uint64_t)bytesperpixel)
    return false;
  size = pixels * (uint64_t)bytesperpixel;
  return true;
}

template <class PF>
GRPBUFFERBITMAPPIXELFORMAT<PF>::GRPBUFFERBITMAPPIXELFORMAT(int nwidth, int nheight, GRPPROPERTYMODE nmode)
    : pixelformat(nullptr), renderer(nullptr)
{
  // Dimensions and mode are set before MakeBlock because it reads them; its result is not checked
  // here, and Create tests IsReady instead.
  SetWidth(nwidth);
  SetHeight(nheight);
  SetMode(nmode);
  MakeBlock();
}

template <class PF>
GRPBUFFERBITMAPPIXELFORMAT<PF>::~GRPBUFFERBITMAPPIXELFORMAT()
{
  FreeBlock();
}

template <class PF>
bool GRPBUFFERBITMAPPIXELFORMAT<PF>::MakeBlock()
{
  uint64_t size;
  // A zero size leaves no block, so an empty bitmap has no buffer, pixel format or renderer.
  if (!GetSafeSize(GetWidth(), GetHeight(), GetBytesPerPixel(), size) || !size)
    return false;
  // calloc zero-fills, so a new bitmap starts as zero bytes, and so does any pixel a transform
  // leaves unwritten.
  buffer = (uint8_t*)calloc(1, (size_t)size);
  if (!buffer)
    return false;
  buffersize = (uint32_t)size;

  int stride = GetBytesPerPixel() * GetWidth();
  // The sign of the stride carries the row order for bottom-up storage.
  if (!IsTopDown())
    stride = -stride;
  rbuf.Attach(buffer, (unsigned)GetWidth(), (unsigned)GetHeight(), stride);

  // If a step fails from here, the buffer stays allocated; FreeBlock releases whatever exists.
  pixelformat = new (std::nothrow) PF(rbuf);
  if (!pixelformat)
    return false;
  renderer = new (std::nothrow) GRPBUFFERRENDERERBASE<PF>(*pixelformat);
  return renderer != nullptr;
}

template <class PF>
void GRPBUFFERBITMAPPIXELFORMAT<PF>::FreeBlock()
{
  free(buffer);
  buffer = nullptr;
  buffersize = 0;
  // The renderer was built from *pixelformat, so it is deleted first.
  delete renderer;
  renderer = nullptr;
  delete pixelformat;
  pixelformat = nullptr;
  rbuf.Attach(nullptr, 0, 0, 0);
}

template <class PF>
GRPBUFFERCOLORRGBA8* GRPBUFFERBITMAPPIXELFORMAT<PF>::GetPixel(int x, int y)
{
  // The colour lives in the member scratch, so each call overwrites what earlier returned pointers
  // show; without a renderer it is a default colour.
  scratch = renderer ? renderer->GetPixel(x, y) : GRPBUFFERCOLORRGBA8();
  return &scratch;
}

template <class PF>
void GRPBUFFERBITMAPPIXELFORMAT<PF>::PutPixel(int x, int y, GRPBUFFERCOLORRGBA8* colour)
{
  // A missing renderer or colour makes the write a no-op.
  if (renderer && colour)
    renderer->PutPixel(x, y, *colour);
}

template <class PF>
void GRPBUFFERBITMAPPIXELFORMAT<PF>::BlendPixel(int x, int y, GRPBUFFERCOLORRGBA8* colour, uint8_t cover)
{
  if (renderer && colour)
    renderer->BlendPixel(x, y, *colour, cover);
}

template <class PF>
GRPBUFFERBITMAPPIXELFORMAT<PF>* GRPBUFFERBITMAPPIXELFORMAT<PF>::Create(int nwidth, int nheight, GRPPROPERTYMODE nmode)
{
  if (nwidth < 0 || nheight < 0)
    return nullptr;
  GRPBUFFERBITMAPPIXELFORMAT* made = new (std::nothrow) GRPBUFFERBITMAPPIXELFORMAT(nwidth, nheight, nmode);
  // A zero width or height gives an empty bitmap, which is returned even though it is not ready; a
  // failed nothrow new returns nullptr.
  if (made && !made->IsReady() && nwidth && nheight)
  {
    // Not an empty bitmap: its block could not be made.
    delete made;
    return nullptr;
  }
  return made;
}

template <class PF>
GRPBUFFERBITMAPPIXELFORMAT<PF>* GRPBUFFERBITMAPPIXELFORMAT<PF>::Make(int nwidth, int nheight)
{
  // Uses the same pixel format and mode as this bitmap.
  return Create(nwidth, nheight, GetMode());
}

template <class PF>
void GRPBUFFERBITMAPPIXELFORMAT<PF>::Draw(GRPBITMAP* target, int tx, int ty, int sx, int sy)
{
  // The pixel is copied out of scratch before the target is touched, and the source alpha serves
  // as the blend cover.
  GRPBUFFERCOLORRGBA8 colour = *GetPixel(sx, sy);
  target->BlendPixel(tx, ty, &colour, colour.a);
}

template <class PF>
bool GRPBUFFERBITMAPPIXELFORMAT<PF>::TakeOver(GRPBITMAP* temporary)
{
  // Ownership of temporary passes here: it is deleted whether or not the copy succeeds.
  bool done = CopyFrom(temporary);
  delete temporary;
  return done;
}

template <class PF>
GRPBITMAP* GRPBUFFERBITMAPPIXELFORMAT<PF>::GetSubBitmap(GRPRECTBASE<int>* rect)
{
  if (!rect)
    return nullptr;
  // The rect is half-open and measured in 64 bits. Rect (2,3)-(5,4) gives a 3 × 1 bitmap whose
  // (0,0) comes from source (2,3); empty, inverted or oversized rects return nullptr.
  int64_t w = (int64_t)rect->x2 - rect->x1;
  int64_t h = (int64_t)rect->y2 - rect->y1;
  if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX)
    return nullptr;
  GRPBUFFERBITMAPPIXELFORMAT* sub = Make((int)w, (int)h);
  if (!sub)
    return nullptr;
  for (int i = 0; i < (int)h; i++)
    for (int j = 0; j < (int)w; j++)
      Draw(sub, j, i, (int)(rect->x1 + (int64_t)j), (int)(rect->y1 + (int64_t)i));
  return sub;
}

template <class PF>
GRPBITMAP* GRPBUFFERBITMAPPIXELFORMAT<PF>::Clone()
{
  // An empty bitmap has nothing to clone and returns nullptr.
  if (!buffersize)
    return nullptr;
  GRPBUFFERBITMAPPIXELFORMAT* copy = Make(GetWidth(), GetHeight());
  if (!copy)
    return nullptr;
  // Guards the memcpy against a block of a different size.
  if (copy->GetBufferSize() != buffersize)
  {
    delete copy;
    return nullptr;
  }
  memcpy(copy->GetBuffer(), buffer, buffersize);
  return copy;
}

template <class PF>
bool GRPBUFFERBITMAPPIXELFORMAT<PF>::CopyFrom(GRPBITMAP* source)
{
  // Copying from itself is refused because FreeBlock would discard the source bytes before they
  // are read.
  if (!source || source == this)
    return false;
  // Any failure after this point leaves this bitmap emptied.
  FreeBlock();
  GRPPROPERTIES::CopyFrom(source);
  if (!MakeBlock() || !buffersize)
    return false;
  // Same mode in every call of the system; the bytes move unconverted, and
  // never more than either block holds.
  uint32_t count = buffersize < source->GetBufferSize() ? buffersize : source->GetBufferSize();
  if (count && source->GetBuffer())
    memcpy(buffer, source->GetBuffer(), count);
  return true;
}

template <class PF>
bool GRPBUFFERBITMAPPIXELFORMAT<PF>::FlipHorizontal()
{
  GRPBUFFERBITMAPPIXELFORMAT* temporary = Make(GetWidth(), GetHeight());
  if (!temporary)
    return false;
  for (int y = 0; y < GetHeight(); y++)
    for (int x = 0; x < GetWidth(); x++)
      Draw(temporary, GetWidth() - 1 - x, y, x, y);
  return TakeOver(temporary);
}

template <class PF>
bool GRPBUFFERBITMAPPIXELFORMAT<PF>::FlipVertical()
{
  GRPBUFFERBITMAPPIXELFORMAT* temporary = Make(GetWidth(), GetHeight());
  if (!temporary)
    return false;
  for (int y = 0; y < GetHeight(); y++)
    for (int x = 0; x < GetWidth(); x++)
      Draw(temporary, x, GetHeight() - 1 - y, x, y);
  return TakeOver(temporary);
}

template <class PF>
bool GRPBUFFERBITMAPPIXELFORMAT<PF>::Rotate(float degrees)
{
  if (!std::isfinite(degrees))
    return false;
  // Single-precision angles, double-precision trigonometry stored back in
  // single precision: the sample positions depend on these roundings.
  float a = (degrees * 3.1415927f) / 180.0f;
  float b = ((180.0f - degrees) * 3.1415927f) / 180.0f;
  float ca = (float)cos((double)a);
  float sa = (float)sin((double)a);
  float sb = (float)sin((double)b);

  unsigned w = (unsigned)GetWidth();
  unsigned h = (unsigned)GetHeight();
  // These are the sides of the rotated image's bounding box. At 0 degrees sb is only close to
  // zero, so for ordinary sizes rw and rh truncate back to w and h.
  double rw = h * fabs((double)sb) + w * fabs((double)ca);
  double rh = h * fabs((double)ca) + w * fabs((double)sb);
  if (rw > INT32_MAX || rh > INT32_MAX)
    return false;
  int nw = (int)rw;
  int nh = (int)rh;

  GRPBUFFERBITMAPPIXELFORMAT* temporary = Make(nw, nh);
  if (!temporary)
    return false;
  int hw = nw / 2;
  int hh = nh / 2;
  // Each destination pixel, taken relative to the new centre, is turned back by the angle into
  // source coordinates. Each product sum truncates toward zero on its own before the source centre
  // is added.
  for (int i = -hh; i < hh; i++)
  {
    for (int j = -hw; j < hw; j++)
    {
      float jc = (float)j * ca;
      float is = (float)i * sa;
      float ic = (float)i * ca;
      float js = (float)j * sa;
      int sx = (int)(jc + is) + (int)(w / 2);
      int sy = (int)(ic - js) + (int)(h / 2);
      // Positions that fall outside the source are skipped and keep the zero bytes of the new
      // block.
      if (sx >= 0 && sx < (int)w && sy >= 0 && sy < (int)h)
        Draw(temporary, j + hw, i + hh, sx, sy);
    }
  }
  // A zero-sized result makes TakeOver return false, with this bitmap emptied.
  return TakeOver(temporary);
}

template <class PF>
bool GRPBUFFERBITMAPPIXELFORMAT<PF>::Scale(int nwidth, int nheight)
{
  // Each new side is capped at 65535.
  if (nwidth < 0 || nheight < 0 || nwidth > 65535 || nheight > 65535)
    return false;
  GRPBUFFERBITMAPPIXELFORMAT* temporary = Make(nwidth, nheight);
  if (!temporary)
    return false;
  // With a zero side nothing is sampled, and TakeOver, receiving an empty bitmap, returns false.
  if (nwidth && nheight)
  {
    // Running single-precision sums, not index times step.
    float stepx = (float)GetWidth() / (float)nwidth;
    float stepy = (float)GetHeight() / (float)nheight;
    float fy = 0;
    for (int r = 0; r < nheight; r++)
    {
      float fx = 0;
      for (int c = 0; c < nwidth; c++)
      {
        // Picks the nearest source pixel by truncation: scaling 4 columns to 2 reads x 0 and 2,
        // and scaling 2 to 4 reads 0, 0, 1, 1.
        Draw(temporary, c, r, (int)fx, (int)fy);
        fx += stepx;
      }
      fy += stepy;
    }
  }
  return TakeOver(temporary);
}

template <class PF>
bool GRPBUFFERBITMAPPIXELFORMAT<PF>::Crop(GRPRECTBASE<int>* rect)
{
  // A null or empty rect fails before anything is changed.
  GRPBITMAP* sub = GetSubBitmap(rect);
  if (!sub)
    return false;
  return TakeOver(sub);
}

// The members are defined only in this file, so only these six formats link.
template class GRPBUFFERBITMAPPIXELFORMAT<GRPPIXELFORMAT_RGB555>;
template class GRPBUFFERBITMAPPIXELFORMAT<GRPPIXELFORMAT_RGB565>;
template class GRPBUFFERBITMAPPIXELFORMAT<GRPPIXELFORMAT_RGB24>;
template class GRPBUFFERBITMAPPIXELFORMAT<GRPPIXELFORMAT_BGR24>;
template class GRPBUFFERBITMAPPIXELFORMAT<GRPPIXELFORMAT_RGBA32>;
template class GRPBUFFERBITMAPPIXELFORMAT<GRPPIXELFORMAT_BGRA32>;
