// The layers under a software bitmap: the row accessor over the pixel block,
// the blenders (the arithmetic of one blended pixel), the pixel formats (the
// byte layout of one pixel) and the renderer that clips every access to the
// bitmap's rectangle. Pixel formats and blenders test no bounds; only the
// renderer does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "GRPBufferColor.h"
#include "GRPRect.h"

// Rows of a pixel block reached through a signed stride: a negative stride
// makes row 0 the last row of the block.
template <class T>
class GRPBUFFERMINMEM
{
 public:
  GRPBUFFERMINMEM() : buffer(nullptr), firstrow(nullptr), width(0), height(0), stride(0) {}
  virtual ~GRPBUFFERMINMEM() {}

  // The block is attached, not copied or owned. With a negative stride the first row sits stride *
  // (height - 1) bytes past the start: width 4, height 3 and stride -12 give row 0 at block + 24,
  // row 1 at block + 12 and row 2 at block.
  void Attach(T* block, unsigned nwidth, unsigned nheight, int nstride)
  {
    buffer = block;
    width = nwidth;
    height = nheight;
    stride = nstride;
    firstrow = block;
    if (stride < 0 && height)
      firstrow = block - (ptrdiff_t)stride * (ptrdiff_t)(height - 1);
  }

  // There is no bounds test here; callers keep y within 0 .. height - 1, as the renderer does.
  T* GetRow(int y) const { return firstrow + (ptrdiff_t)y * stride; }
  T* GetBuffer() const { return buffer; }
  unsigned GetWidth() const { return width; }
  unsigned GetHeight() const { return height; }
  int GetStride() const { return stride; }

 private:
  T* buffer;
  T* firstrow;
  unsigned width;
  unsigned height;
  int stride;
};

// new = p + floor((c - p) * alpha / 256) per channel, alpha from 0 to 254.
template <class COLOR, class ORDER>
class BLENDERRGB
{
 public:
  typedef COLOR color_type;
  typedef ORDER order_type;

  // Each difference is unsigned, so a darker colour wraps the product, and the cast to a byte
  // after the shift keeps the low byte, which sums modulo 256 to the right value. For p 200, c 100
  // and alpha 128, the term becomes 206 and 200 + 206 wraps to 150, which is 200 - 50.
  static void Blend(uint8_t* p, unsigned cr, unsigned cg, unsigned cb, unsigned alpha)
  {
    p[ORDER::R] = (uint8_t)(p[ORDER::R] + (uint8_t)(((cr - p[ORDER::R]) * alpha) >> 8));
    p[ORDER::G] = (uint8_t)(p[ORDER::G] + (uint8_t)(((cg - p[ORDER::G]) * alpha) >> 8));
    p[ORDER::B] = (uint8_t)(p[ORDER::B] + (uint8_t)(((cb - p[ORDER::B]) * alpha) >> 8));
  }
};

template <class COLOR, class ORDER>
class BLENDERRGBA
{
 public:
  typedef COLOR color_type;
  typedef ORDER order_type;

  // Colour channels add p << 8 to the wrapped term before the shift, which gives the same result
  // as the RGB blender. Alpha approximates a + alpha - a * alpha / 255: a 0 with alpha 128 gives
  // 128, and a 255 with alpha 128 gives 128 + 255 - 128 = 255.
  static void Blend(uint8_t* p, unsigned cr, unsigned cg, unsigned cb, unsigned alpha)
  {
    unsigned r = p[ORDER::R];
    unsigned g = p[ORDER::G];
    unsigned b = p[ORDER::B];
    unsigned a = p[ORDER::A];
    p[ORDER::R] = (uint8_t)((((cr - r) * alpha) + (r << 8)) >> 8);
    p[ORDER::G] = (uint8_t)((((cg - g) * alpha) + (g << 8)) >> 8);
    p[ORDER::B] = (uint8_t)((((cb - b) * alpha) + (b << 8)) >> 8);
    p[ORDER::A] = (uint8_t)(alpha + a - ((alpha * a + 255) >> 8));
  }
};

// 5-5-5 words: red bits 10-14, green 5-9, blue 0-4, bit 15 always set.
class BLENDERRGB555
{
 public:
  // The top five bits of each channel are kept: r 255, g 128 and b 8 pack to 0x7C00 | 0x0200 |
  // 0x0001 | 0x8000 = 0xFE01.
  static uint16_t Pack(unsigned r, unsigned g, unsigned b)
  {
    return (uint16_t)(((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3) | 0x8000);
  }
  // The low three bits come back as zero, so a written 255 reads back as 248. Alpha always reads
  // as 255.
  static GRPBUFFERCOLORRGBA8 Unpack(uint16_t w)
  {
    return GRPBUFFERCOLORRGBA8((uint8_t)((w >> 7) & 0xF8), (uint8_t)((w >> 2) & 0xF8), (uint8_t)((w << 3) & 0xF8), 255);
  }
  // Channels are expanded to bytes and blended at 16-bit scale (value << 8). Each result is
  // shifted so that its top five bits land in the channel's field: red by 1 and masked, green by 6
  // and masked, blue by 11 with no mask needed.
  static uint16_t Blend(uint16_t w, unsigned cr, unsigned cg, unsigned cb, unsigned alpha)
  {
    unsigned r = (w >> 7) & 0xF8;
    unsigned g = (w >> 2) & 0xF8;
    unsigned b = (w << 3) & 0xF8;
    return (uint16_t)(((((cr - r) * alpha + (r << 8)) >> 1) & 0x7C00) |
                      ((((cg - g) * alpha + (g << 8)) >> 6) & 0x03E0) |
                      (((cb - b) * alpha + (b << 8)) >> 11) | 0x8000);
  }
};

// 5-6-5 words: red bits 11-15, green 5-10, blue 0-4.
class BLENDERRGB565
{
 public:
  // Green keeps six bits, red and blue keep five, so white packs to 0xF800 | 0x07E0 | 0x001F =
  // 0xFFFF.
  static uint16_t Pack(unsigned r, unsigned g, unsigned b)
  {
    return (uint16_t)(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
  }
  static GRPBUFFERCOLORRGBA8 Unpack(uint16_t w)
  {
    return GRPBUFFERCOLORRGBA8((uint8_t)((w >> 8) & 0xF8), (uint8_t)((w >> 3) & 0xFC), (uint8_t)((w << 3) & 0xF8), 255);
  }
  // At 16-bit scale red already sits in bits 11-15, so it is only masked; green is shifted by 5
  // and blue by 11.
  static uint16_t Blend(uint16_t w, unsigned cr, unsigned cg, unsigned cb, unsigned alpha)
  {
    unsigned r = (w >> 8) & 0xF8;
    unsigned g = (w >> 3) & 0xFC;
    unsigned b = (w << 3) & 0xF8;
    return (uint16_t)((((cr - r) * alpha + (r << 8)) & 0xF800) |
                      ((((cg - g) * alpha + (g << 8)) >> 5) & 0x07E0) |
                      (((cb - b) * alpha + (b << 8)) >> 11));
  }
};

// The working alpha of a blend: the colour's alpha scaled by the coverage.
inline unsigned GRPBUFFERBLENDALPHA(const GRPBUFFERCOLORRGBA8& colour, uint8_t cover)
{
  // Coverage 255 keeps the alpha (a * 256 >> 8 = a) and coverage 0 gives 0. Alpha 200 at coverage
  // 127 gives 200 * 128 >> 8 = 100.
  return ((unsigned)colour.a * ((unsigned)cover + 1)) >> 8;
}

// 24-bit pixels: three bytes in the blender's channel order.
template <class BLENDER, class RENBUF>
class GRPBUFFERPIXELFORMATALPHABLENDRGB
{
 public:
  typedef typename BLENDER::order_type order_type;
  enum { PIXELWIDTH = 3 };

  explicit GRPBUFFERPIXELFORMATALPHABLENDRGB(RENBUF& rbuf) : rbuf(&rbuf) {}

  unsigned GetWidth() const { return rbuf->GetWidth(); }
  unsigned GetHeight() const { return rbuf->GetHeight(); }

  GRPBUFFERCOLORRGBA8 GetPixel(int x, int y) const
  {
    const uint8_t* p = Pixel(x, y);
    return GRPBUFFERCOLORRGBA8(p[order_type::R], p[order_type::G], p[order_type::B], 255);
  }
  void PutPixel(int x, int y, const GRPBUFFERCOLORRGBA8& c)
  {
    uint8_t* p = Pixel(x, y);
    p[order_type::R] = c.r;
    p[order_type::G] = c.g;
    p[order_type::B] = c.b;
  }
  void BlendPixel(int x, int y, const GRPBUFFERCOLORRGBA8& c, uint8_t cover)
  {
    // A transparent colour changes nothing. Exactly 255 writes the colour as it is, outside the
    // blender's range that ends at 254. A scaled alpha of 0 leaves the pixel unchanged.
    if (!c.a) return;
    unsigned alpha = GRPBUFFERBLENDALPHA(c, cover);
    if (alpha == 255)
      PutPixel(x, y, c);
    else
      blender.Blend(Pixel(x, y), c.r, c.g, c.b, alpha);
  }

 private:
  uint8_t* Pixel(int x, int y) const { return rbuf->GetRow(y) + (ptrdiff_t)x * PIXELWIDTH; }

  RENBUF* rbuf;
  BLENDER blender;
};

// 32-bit pixels: four bytes in the blender's channel order, alpha included.
template <class BLENDER, class RENBUF, class PIXELTYPE>
class GRPBUFFERPIXELFORMATALPHABLENDRGBA
{
 public:
  typedef typename BLENDER::order_type order_type;
  enum { PIXELWIDTH = sizeof(PIXELTYPE) };

  explicit GRPBUFFERPIXELFORMATALPHABLENDRGBA(RENBUF& rbuf) : rbuf(&rbuf) {}

  unsigned GetWidth() const { return rbuf->GetWidth(); }
  unsigned GetHeight() const { return rbuf->GetHeight(); }

  GRPBUFFERCOLORRGBA8 GetPixel(int x, int y) const
  {
    const uint8_t* p = Pixel(x, y);
    return GRPBUFFERCOLORRGBA8(p[order_type::R], p[order_type::G], p[order_type::B], p[order_type::A]);
  }
  void PutPixel(int x, int y, const GRPBUFFERCOLORRGBA8& c)
  {
    uint8_t* p = Pixel(x, y);
    p[order_type::R] = c.r;
    p[order_type::G] = c.g;
    p[order_type::B] = c.b;
    p[order_type::A] = c.a;
  }
  void BlendPixel(int x, int y, const GRPBUFFERCOLORRGBA8& c, uint8_t cover)
  {
    if (!c.a) return;
    unsigned alpha = GRPBUFFERBLENDALPHA(c, cover);
    uint8_t* p = Pixel(x, y);
    // Only alpha 255 at coverage 255 reaches 255 (255 * 256 >> 8), so c.a is 255 here as well.
    if (alpha == 255)
    {
      p[order_type::R] = c.r;
      p[order_type::G] = c.g;
      p[order_type::B] = c.b;
      p[order_type::A] = 255;
    }
    else
      BLENDER::Blend(p, c.r, c.g, c.b, alpha);
  }

 private:
  uint8_t* Pixel(int x, int y) const { return rbuf->GetRow(y) + (ptrdiff_t)x * PIXELWIDTH; }

  RENBUF* rbuf;
};

// 16-bit packed pixels: one word in the machine's byte order.
template <class BLENDER, class RENBUF>
class GRPBUFFERPIXELFORMATALPHABLENDRGBPACKED
{
 public:
  enum { PIXELWIDTH = 2 };

  explicit GRPBUFFERPIXELFORMATALPHABLENDRGBPACKED(RENBUF& rbuf) : rbuf(&rbuf) {}

  unsigned GetWidth() const { return rbuf->GetWidth(); }
  unsigned GetHeight() const { return rbuf->GetHeight(); }

  GRPBUFFERCOLORRGBA8 GetPixel(int x, int y) const { return BLENDER::Unpack(Load(x, y)); }
  void PutPixel(int x, int y, const GRPBUFFERCOLORRGBA8& c) { Store(x, y, BLENDER::Pack(c.r, c.g, c.b)); }
  void BlendPixel(int x, int y, const GRPBUFFERCOLORRGBA8& c, uint8_t cover)
  {
    if (!c.a) return;
    unsigned alpha = GRPBUFFERBLENDALPHA(c, cover);
    if (alpha == 255)
      Store(x, y, BLENDER::Pack(c.r, c.g, c.b));
    else
      Store(x, y, blender.Blend(Load(x, y), c.r, c.g, c.b, alpha));
  }

 private:
  uint8_t* Pixel(int x, int y) const { return rbuf->GetRow(y) + (ptrdiff_t)x * PIXELWIDTH; }
  uint16_t Load(int x, int y) const
  {
    // memcpy reads the word in the machine's byte order and does not assume the row address is
    // two-byte aligned.
    uint16_t w;
    memcpy(&w, Pixel(x, y), sizeof(w));
    return w;
  }
  void Store(int x, int y, uint16_t w) { memcpy(Pixel(x, y), &w, sizeof(w)); }

  RENBUF* rbuf;
  BLENDER blender;
};

// Clips every pixel access to (0, 0) .. (width - 1, height - 1), both ends
// included; reads outside give the empty colour, writes there are dropped.
template <class PF>
class GRPBUFFERRENDERERBASE
{
 public:
  // The clip box is taken once from the pixel format's size and never updated. A 0 x 0 bitmap
  // gives (0, 0, -1, -1), which contains no point.
  explicit GRPBUFFERRENDERERBASE(PF& pf) : pf(&pf), clipbox(0, 0, (int)pf.GetWidth() - 1, (int)pf.GetHeight() - 1) {}
  virtual ~GRPBUFFERRENDERERBASE() {}

  bool IsInside(int x, int y) const { return x >= clipbox.x1 && y >= clipbox.y1 && x <= clipbox.x2 && y <= clipbox.y2; }
  const GRPRECTBASE<int>& GetClipBox() const { return clipbox; }

  GRPBUFFERCOLORRGBA8 GetPixel(int x, int y) const
  {
    if (IsInside(x, y)) return pf->GetPixel(x, y);
    return GRPBUFFERCOLORRGBA8();
  }
  void PutPixel(int x, int y, const GRPBUFFERCOLORRGBA8& c)
  {
    if (IsInside(x, y)) pf->PutPixel(x, y, c);
  }
  void BlendPixel(int x, int y, const GRPBUFFERCOLORRGBA8& c, uint8_t cover)
  {
    if (IsInside(x, y)) pf->BlendPixel(x, y, c, cover);
  }

 private:
  PF* pf;
  GRPRECTBASE<int> clipbox;
};
