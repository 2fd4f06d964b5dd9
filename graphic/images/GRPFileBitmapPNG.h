// PNG files through libpng: 8-bit RGB and RGBA files (16-bit ones reduced
// to 8 bits) read into 32-bit RGBA bitmaps, any bitmap written as 8-bit
// RGBA.
#pragma once

#include <png.h>

#include "GRPFileBitmap.h"

class GRPFILEBITMAPPNG : public GRPFILEBITMAPBASE
{
 public:
  GRPFILEBITMAPPNG();
  ~GRPFILEBITMAPPNG() override;

  GRPBITMAP* CreateBitmapFromFile(XPATH& path) override;
  bool CreateFileFromBitmap(XPATH& path, GRPBITMAP* bitmap) override;

  // libpng's I/O over the held file; a short read or a failed write is a
  // libpng error.
  static void ReadData(png_structp png, png_bytep data, size_t size);
  static void WriteData(png_structp png, png_bytep data, size_t size);

 private:
  // Everything a libpng error must release lives here, not on the stack of
  // the function that set the jump point.
  void Release();

  png_structp png;
  png_infop info;
  bool writing;
  GRPBITMAP* bitmap;
  png_bytep* rows;
  uint8_t* block;
};
