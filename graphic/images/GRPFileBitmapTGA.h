// Truevision TGA files: read at 24 and 32 bits, plain or run-length encoded,
// from either row origin; written uncompressed at 32 bits.
#pragma once

#include <cstdint>

#include "GRPFileBitmap.h"
#include "GRPProperties.h"

class GRPBUFFERCOLORRGBA8;

// The 18-byte file header.
class GRPFILEBITMAPTGAHEADER
{
 public:
  static const int SIZE = 18;

  GRPFILEBITMAPTGAHEADER();
  virtual ~GRPFILEBITMAPTGAHEADER() {}

  // Parses a header from the file's current position: image types 2 and 10,
  // 16, 24 or 32 bits, colour-map type 0 or 1; false otherwise or on a short
  // read.
  bool Read(XFILE* file);
  // The header a writer emits for a 32-bit image; false past 65535 pixels.
  bool SetForWriting(int width, int height);

  int GetBitsPerPixel() const { return block[16]; }
  int GetWidth() const { return block[12] | (block[13] << 8); }
  int GetHeight() const { return block[14] | (block[15] << 8); }
  GRPPROPERTYMODE GetMode() const { return mode; }
  uint16_t GetOffsetData() const { return offsetdata; }
  const uint8_t* GetHeaderBlock() const { return block; }

 private:
  GRPPROPERTYMODE mode;
  uint8_t block[SIZE];
  uint16_t offsetdata;
};

class GRPFILEBITMAPTGA : public GRPFILEBITMAPBASE
{
 public:
  GRPFILEBITMAPTGA();
  ~GRPFILEBITMAPTGA() override;

  GRPBITMAP* CreateBitmapFromFile(XPATH& path) override;
  bool CreateFileFromBitmap(XPATH& path, GRPBITMAP* bitmap) override;

  // Decodes a whole file held in memory into the decoded block (red first,
  // bottom row first); false for anything refused or cut short.
  bool Decode(const uint8_t* data, uint64_t size);
  // origin 0 absolute, 1 from the current position, 2 from the end.
  bool SetPosition(int64_t position, int origin = 0);
  // Copies size bytes from the read position; false past the end.
  bool Read(uint8_t* target, uint64_t size);

  bool ReadHeader(GRPFILEBITMAPTGAHEADER* header);
  static bool ConvertPixel(GRPPROPERTYMODE mode, const uint8_t* pixel, GRPBUFFERCOLORRGBA8& colour);

  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  int GetBitsPerPixel() const { return bitsperpixel; }
  const uint8_t* GetDecodedBlock() const { return block; }
  uint64_t GetDecodedSize() const { return blocksize; }

 private:
  void FreeBlock();
  bool DecodeRLE();

  const uint8_t* filedata;
  uint64_t filesize;
  uint64_t position;
  int width;
  int height;
  int bytesperpixel;
  int bitsperpixel;
  uint8_t* block;
  uint64_t blocksize;
  int origin;
  GRPBITMAP* bitmap;
};
