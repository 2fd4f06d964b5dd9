// JPEG files through libjpeg: any file the library can give as RGB is read
// into a 24-bit RGB bitmap; any bitmap is written at quality 100.
#pragma once

#include <cstdio>

// The library's header needs the standard types first.
#include <jpeglib.h>

#include "GRPFileBitmap.h"

struct GRPFILEBITMAPJPGHEADER
{
  int width = 0;
  int height = 0;
  uint64_t size = 0;
};

class GRPFILEBITMAPJPG : public GRPFILEBITMAPBASE
{
 public:
  GRPFILEBITMAPJPG();
  ~GRPFILEBITMAPJPG() override;

  GRPBITMAP* CreateBitmapFromFile(XPATH& path) override;
  bool CreateFileFromBitmap(XPATH& path, GRPBITMAP* bitmap) override;

  // Width, height and width x height x 3 of the open file; false on error.
  bool ReadHeader(GRPFILEBITMAPJPGHEADER* header);
  // Decodes into a block of size bytes laid out as a mode-6 bitmap: RGB,
  // the last scanline first. False on error or when the block is too small.
  bool Decode(uint8_t* block, uint64_t size);
  // Encodes width x height RGB pixels held last row first.
  bool Encode(int width, int height, const uint8_t* block, int quality, bool forcebaseline);

 private:
  // Positions the file and its C stream at 0.
  bool Rewind(FILE* stream);

  jpeg_compress_struct compress;
  jpeg_decompress_struct decompress;
};
