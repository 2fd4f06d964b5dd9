// The software image: a block of pixel bytes in one of six pixel modes with
// clipped per-pixel read, write and blend, and whole-image transforms.
//
// Every bitmap stores its rows bottom-up: row y (y = 0 is the top of the
// image) starts at byte (height - 1 - y) * width * bytes per pixel of the
// block, rows follow without padding. Readers, writers and the texture
// upload move whole blocks in that order.
#pragma once

#include <cstdint>

#include "GRPBufferColor.h"
#include "GRPBufferPixelFormat.h"
#include "GRPProperties.h"
#include "GRPRect.h"

class GRPBITMAP : public GRPPROPERTIES
{
 public:
  // Largest pixel block a bitmap (or a reader's work block) may take.
  static constexpr uint64_t MAXBUFFERSIZE = 256ull * 1024 * 1024;

  GRPBITMAP();
  ~GRPBITMAP() override;

  uint8_t* GetBuffer() const { return buffer; }
  uint32_t GetBufferSize() const { return buffersize; }
  // The first byte of row y (0 = top) in the block; null without a block
  // or for a row outside the bitmap.
  uint8_t* GetRowBuffer(int y) const;

  // The colour of (x, y) in the bitmap's one scratch colour, valid until the
  // next GetPixel on this bitmap; outside the bitmap (0, 0, 0, 0).
  virtual GRPBUFFERCOLORRGBA8* GetPixel(int x, int y) = 0;
  // Stores the colour converted to the bitmap's layout; outside, nothing.
  virtual void PutPixel(int x, int y, GRPBUFFERCOLORRGBA8* colour) = 0;
  // Blends the colour with the coverage (255 = full); outside, nothing.
  virtual void BlendPixel(int x, int y, GRPBUFFERCOLORRGBA8* colour, uint8_t cover) = 0;

  // The rectangle's pixels (x2, y2 one past the last) as a new bitmap.
  virtual GRPBITMAP* GetSubBitmap(GRPRECTBASE<int>* rect) { return nullptr; }
  virtual GRPBITMAP* Clone() { return nullptr; }
  // This bitmap becomes a byte copy of the source, size and mode included.
  virtual bool CopyFrom(GRPBITMAP* source) { return false; }
  virtual bool FlipHorizontal() { return false; }
  virtual bool FlipVertical() { return false; }
  // Rotates about the centre, clockwise for positive degrees as shown with
  // row 0 on top; the size becomes the rotated bounding box.
  virtual bool Rotate(float degrees) { return false; }
  // Resizes by nearest sample.
  virtual bool Scale(int width, int height) { return false; }
  virtual bool Crop(GRPRECTBASE<int>* rect) { return false; }

  // width * height * bytesperpixel in 64 bits: false when a size is negative
  // or the product passes MAXBUFFERSIZE.
  static bool GetSafeSize(int64_t width, int64_t height, int64_t bytesperpixel, uint64_t& size);

  using GRPPROPERTIES::CopyFrom;

 protected:
  uint8_t* buffer;
  uint32_t buffersize;
};

// The one concrete bitmap, over the pixel format PF.
template <class PF>
class GRPBUFFERBITMAPPIXELFORMAT : public GRPBITMAP
{
 public:
  // Makes the block for width x height in mode, cleared to zero. A bitmap
  // of zero size has no block; a negative or too large size leaves the
  // block unmade (see IsReady).
  GRPBUFFERBITMAPPIXELFORMAT(int width, int height, GRPPROPERTYMODE mode);
  ~GRPBUFFERBITMAPPIXELFORMAT() override;

  // True when block, pixel format and renderer exist (always false for a
  // bitmap of zero size).
  bool IsReady() const { return renderer != nullptr; }

  // A new bitmap, or null when the size is negative or a block it needs
  // could not be made. A bitmap of zero width or height is made empty.
  static GRPBUFFERBITMAPPIXELFORMAT* Create(int width, int height, GRPPROPERTYMODE mode);

  GRPBUFFERCOLORRGBA8* GetPixel(int x, int y) override;
  void PutPixel(int x, int y, GRPBUFFERCOLORRGBA8* colour) override;
  void BlendPixel(int x, int y, GRPBUFFERCOLORRGBA8* colour, uint8_t cover) override;

  GRPBITMAP* GetSubBitmap(GRPRECTBASE<int>* rect) override;
  GRPBITMAP* Clone() override;
  bool CopyFrom(GRPBITMAP* source) override;
  bool FlipHorizontal() override;
  bool FlipVertical() override;
  bool Rotate(float degrees) override;
  bool Scale(int width, int height) override;
  bool Crop(GRPRECTBASE<int>* rect) override;

  using GRPBITMAP::CopyFrom;

 private:
  // Block, row accessor, pixel format and renderer for the stored size.
  bool MakeBlock();
  void FreeBlock();
  // A new bitmap of this class in this mode, or null.
  GRPBUFFERBITMAPPIXELFORMAT* Make(int width, int height);
  // Copies the source pixel (sx, sy) onto target (tx, ty), blended with the
  // colour's own alpha as coverage.
  void Draw(GRPBITMAP* target, int tx, int ty, int sx, int sy);
  // Takes the temporary over and deletes it.
  bool TakeOver(GRPBITMAP* temporary);

  GRPBUFFERMINMEM<unsigned char> rbuf;
  PF* pixelformat;
  GRPBUFFERRENDERERBASE<PF>* renderer;
  GRPBUFFERCOLORRGBA8 scratch;
};

typedef GRPBUFFERPIXELFORMATALPHABLENDRGBPACKED<BLENDERRGB555, GRPBUFFERMINMEM<unsigned char>> GRPPIXELFORMAT_RGB555;
typedef GRPBUFFERPIXELFORMATALPHABLENDRGBPACKED<BLENDERRGB565, GRPBUFFERMINMEM<unsigned char>> GRPPIXELFORMAT_RGB565;
typedef GRPBUFFERPIXELFORMATALPHABLENDRGB<BLENDERRGB<GRPBUFFERCOLORRGBA8, GRPBUFFERCOLORORDER_RGB>, GRPBUFFERMINMEM<unsigned char>> GRPPIXELFORMAT_RGB24;
typedef GRPBUFFERPIXELFORMATALPHABLENDRGB<BLENDERRGB<GRPBUFFERCOLORRGBA8, GRPBUFFERCOLORORDER_BGR>, GRPBUFFERMINMEM<unsigned char>> GRPPIXELFORMAT_BGR24;
typedef GRPBUFFERPIXELFORMATALPHABLENDRGBA<BLENDERRGBA<GRPBUFFERCOLORRGBA8, GRPBUFFERCOLORORDER_RGBA>, GRPBUFFERMINMEM<unsigned char>, unsigned int> GRPPIXELFORMAT_RGBA32;
typedef GRPBUFFERPIXELFORMATALPHABLENDRGBA<BLENDERRGBA<GRPBUFFERCOLORRGBA8, GRPBUFFERCOLORORDER_BGRA>, GRPBUFFERMINMEM<unsigned char>, unsigned int> GRPPIXELFORMAT_BGRA32;

extern template class GRPBUFFERBITMAPPIXELFORMAT<GRPPIXELFORMAT_RGB555>;
extern template class GRPBUFFERBITMAPPIXELFORMAT<GRPPIXELFORMAT_RGB565>;
extern template class GRPBUFFERBITMAPPIXELFORMAT<GRPPIXELFORMAT_RGB24>;
extern template class GRPBUFFERBITMAPPIXELFORMAT<GRPPIXELFORMAT_BGR24>;
extern template class GRPBUFFERBITMAPPIXELFORMAT<GRPPIXELFORMAT_RGBA32>;
extern template class GRPBUFFERBITMAPPIXELFORMAT<GRPPIXELFORMAT_BGRA32>;
