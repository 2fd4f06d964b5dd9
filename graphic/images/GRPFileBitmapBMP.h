// Windows bitmap files: read at 16 (5-5-5 or 5-6-5 masks), 24 and 32 bits,
// written as uncompressed 32-bit files.
#pragma once

#include <cstdint>

#include "GRPFileBitmap.h"
#include "GRPProperties.h"
#include "XMap.h"

class GRPBUFFERCOLORRGBA8;

// One colour-table entry; alpha holds the entry's reserved byte.
class GRPFILEBITMAPBMPCOLORPALETE
{
 public:
  GRPFILEBITMAPBMPCOLORPALETE(uint8_t r = 0, uint8_t g = 0, uint8_t b = 0, uint8_t a = 0) : red(r), green(g), blue(b), alpha(a) {}
  virtual ~GRPFILEBITMAPBMPCOLORPALETE() {}

  uint8_t red;
  uint8_t green;
  uint8_t blue;
  uint8_t alpha;
};

// The 54-byte file and information header, parsed field by field, with the
// colour table (at most 256 entries, keyed by entry number).
class GRPFILEBITMAPBMPHEADER
{
 public:
  static const int SIZE = 54;

  GRPFILEBITMAPBMPHEADER();
  virtual ~GRPFILEBITMAPBMPHEADER();

  // Parses from the file's current position; false on a short read or a
  // signature other than "BM".
  bool Read(XFILE* file);
  // Fills the header a writer emits for a 32-bit image of width x height.
  bool SetForWriting(int width, int height);

  int GetWidth() const { return (int32_t)Get32(18); }
  int GetHeight() const { return (int32_t)Get32(22); }
  int GetBitsPerPixel() const { return Get16(28); }
  GRPPROPERTYMODE GetMode() const { return mode; }
  uint32_t GetOffsetData() const { return Get32(10); }
  uint32_t GetColorsUsed() const { return Get32(46); }
  const uint8_t* GetHeaderBlock() const { return block; }

  // Copies entry number index into the colour; false when there is none.
  bool GetPaletteColor(uint8_t index, GRPBUFFERCOLORRGBA8& colour);
  void DeletePalette();
  uint32_t GetPaletteSize() const { return palette.GetSize(); }

 private:
  uint16_t Get16(int offset) const { return (uint16_t)(block[offset] | (block[offset + 1] << 8)); }
  uint32_t Get32(int offset) const
  {
    return (uint32_t)block[offset] | ((uint32_t)block[offset + 1] << 8) | ((uint32_t)block[offset + 2] << 16) |
           ((uint32_t)block[offset + 3] << 24);
  }
  void Set16(int offset, uint32_t value);
  void Set32(int offset, uint32_t value);

  GRPPROPERTYMODE mode;
  uint8_t block[SIZE];
  XMAP<unsigned char, GRPFILEBITMAPBMPCOLORPALETE*> palette;
};

class GRPFILEBITMAPBMP : public GRPFILEBITMAPBASE
{
 public:
  GRPFILEBITMAPBMP() {}
  ~GRPFILEBITMAPBMP() override {}

  GRPBITMAP* CreateBitmapFromFile(XPATH& path) override;
  bool CreateFileFromBitmap(XPATH& path, GRPBITMAP* bitmap) override;

  bool ReadHeader(GRPFILEBITMAPBMPHEADER* header);

 private:
  GRPBITMAP* Decode(GRPFILEBITMAPBMPHEADER& header);
};
