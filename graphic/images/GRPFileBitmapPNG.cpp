/*
 * Reads and writes PNG files with libpng over the base class's platform file. ReadData and
 * WriteData route libpng's I/O to that file, and any libpng error jumps back to the setjmp in
 * CreateBitmapFromFile or CreateFileFromBitmap. Everything allocated between those points lives in
 * members, so Release can free it from the jump target as well as on the normal path.
 */
#include "GRPFileBitmapPNG.h"

#include <csetjmp>
#include <cstdlib>

#include "GRPBitmap.h"
#include "GRPFactory.h"

GRPFILEBITMAPPNG::GRPFILEBITMAPPNG() : png(nullptr), info(nullptr), writing(false), bitmap(nullptr), rows(nullptr), block(nullptr) {}

GRPFILEBITMAPPNG::~GRPFILEBITMAPPNG()
{
  Release();
}

void GRPFILEBITMAPPNG::Release()
{
  if (png)
  {
    // writing records which create call made png, so the matching destroy call is used.
    if (writing)
      png_destroy_write_struct(&png, info ? &info : nullptr);
    else
      png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
  png = nullptr;
  info = nullptr;
  free(rows);
  rows = nullptr;
  free(block);
  block = nullptr;
  // Only a bitmap still held here is deleted: a finished read clears the member first, and the
  // write path never stores its source in it.
  if (bitmap && grpfactory)
    grpfactory->DeleteBitmap(bitmap);
  bitmap = nullptr;
}

void GRPFILEBITMAPPNG::ReadData(png_structp png, png_bytep data, size_t size)
{
  GRPFILEBITMAPPNG* self = (GRPFILEBITMAPPNG*)png_get_io_ptr(png);
  if (!self)
    return;
  XFILE* file = self->GetPrimaryFile();
  // XFILE sizes are int, so a larger libpng request is refused; png_error does not return but
  // jumps to the caller's setjmp.
  if (!file || size > INT32_MAX || !file->Read(data, (int)size))
    png_error(png, "Read Error");
}

void GRPFILEBITMAPPNG::WriteData(png_structp png, png_bytep data, size_t size)
{
  GRPFILEBITMAPPNG* self = (GRPFILEBITMAPPNG*)png_get_io_ptr(png);
  if (!self)
    return;
  XFILE* file = self->GetPrimaryFile();
  if (!file || size > INT32_MAX || !file->Write(data, (int)size))
    png_error(png, "Write Error");
}

GRPBITMAP* GRPFILEBITMAPPNG::CreateBitmapFromFile(XPATH& path)
{
  if (!grpfactory || !Open(path, true))
    return nullptr;
  uint8_t signature[8];
  // The eight signature bytes are read by hand, and png_set_sig_bytes later tells libpng they are
  // already consumed.
  if (!GetPrimaryFile()->Read(signature, 8) || png_sig_cmp(signature, 0, 8))
  {
    Close();
    return nullptr;
  }

  writing = false;
  png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  info = png ? png_create_info_struct(png) : nullptr;
  if (!info)
  {
    Release();
    Close();
    return nullptr;
  }
  // A libpng error anywhere below comes back here.
  if (setjmp(png_jmpbuf(png)))
  {
    Release();
    Close();
    return nullptr;
  }

  png_set_read_fn(png, this, ReadData);
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);

  png_uint_32 width = png_get_image_width(png, info);
  png_uint_32 height = png_get_image_height(png, info);
  int colourtype = png_get_color_type(png, info);
  // Only RGB and RGBA files have a bitmap mode; nothing more is read of the
  // others.
  if (colourtype != PNG_COLOR_TYPE_RGB && colourtype != PNG_COLOR_TYPE_RGB_ALPHA)
    png_error(png, "Unsupported colour type");
  if (png_get_bit_depth(png, info) == 16)
    png_set_strip_16(png);
  // RGB rows are widened to RGBA with an opaque alpha, so every row is
  // decoded straight into the bitmap's own layout.
  if (colourtype == PNG_COLOR_TYPE_RGB)
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  // Interlaced files are deinterlaced by png_read_image into the same row buffers.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  uint64_t size;
  // After the transforms every row must be width x 4 bytes, to match the bitmap's RGBA rows.
  if (width > INT32_MAX || height > INT32_MAX || !GRPBITMAP::GetSafeSize(width, height, 4, size) ||
      png_get_rowbytes(png, info) != (size_t)width * 4)
    png_error(png, "Unsupported size");
  // Deflate expands at most 1032 times: rows a file this short cannot hold
  // are refused before their memory is taken.
  int filesize = GetFileSize();
  // Example: a 1000-byte file allows at most 1,032,000 bytes of pixels, so 508 x 508 RGBA
  // (1,032,256 bytes) is refused.
  if (filesize < 0 || size > (uint64_t)filesize * 1032)
    png_error(png, "Image larger than its file");

  bitmap = grpfactory->CreateBitmap((int)width, (int)height, GRPPROPERTYMODE_32_RGBA_8888);
  rows = (png_bytep*)malloc(sizeof(png_bytep) * (height ? height : 1));
  if (!bitmap || !rows)
    png_error(png, "Out of memory");
  // Rows point straight into the bitmap, so png_read_image decodes without a copy.
  for (png_uint_32 y = 0; y < height; y++)
    rows[y] = bitmap->GetRowBuffer((int)y);
  png_read_image(png, rows);

  // The member is cleared before Release so the finished bitmap survives and passes to the caller.
  GRPBITMAP* result = bitmap;
  bitmap = nullptr;
  Release();
  Close();
  return result;
}

bool GRPFILEBITMAPPNG::CreateFileFromBitmap(XPATH& path, GRPBITMAP* source)
{
  if (!grpfactory || !source || !Create(path))
    return false;

  writing = true;
  png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  info = png ? png_create_info_struct(png) : nullptr;
  if (!info)
  {
    Release();
    Close();
    return false;
  }
  if (setjmp(png_jmpbuf(png)))
  {
    Release();
    Close();
    return false;
  }
  png_set_write_fn(png, this, WriteData, nullptr);

  int width = source->GetWidth(), height = source->GetHeight();
  size_t size;
  // These are held in members so that a libpng error still frees them through Release.
  block = MakePixelBlock(source, "RGBA", size);
  rows = (png_bytep*)malloc(sizeof(png_bytep) * (height > 0 ? (size_t)height : 1));
  if (!block || !rows)
    png_error(png, "Out of memory");
  // The block is bottom row first; the file starts with the top row.
  for (int y = 0; y < height; y++)
    rows[y] = block + (size_t)(height - 1 - y) * (size_t)width * 4;

  png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);

  // Release frees the pixel block and rows before the file is closed; the result of Close decides
  // success.
  Release();
  return Close();
}
