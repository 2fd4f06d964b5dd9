#include "GRPFileBitmapJPG.h"

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "GRPBitmap.h"
#include "GRPFactory.h"

namespace
{

// The library's standard error manager followed by the jump point an error
// returns to; libjpeg's own error exit would end the process.
struct ERRORMANAGER
{
  jpeg_error_mgr standard;
  jmp_buf jump;
};

void ErrorExit(j_common_ptr info)
{
  ERRORMANAGER* manager = (ERRORMANAGER*)info->err;
  (*info->err->output_message)(info);
  longjmp(manager->jump, 1);
}

}  // namespace

GRPFILEBITMAPJPG::GRPFILEBITMAPJPG()
{
  memset(&compress, 0, sizeof(compress));
  memset(&decompress, 0, sizeof(decompress));
}

GRPFILEBITMAPJPG::~GRPFILEBITMAPJPG()
{
  memset(&compress, 0, sizeof(compress));
  memset(&decompress, 0, sizeof(decompress));
}

bool GRPFILEBITMAPJPG::Rewind(FILE* stream)
{
  // The stream shares the file's position but buffers ahead: both move.
  return GetPrimaryFile()->SetPosition(0) && fseek(stream, 0, SEEK_SET) == 0;
}

bool GRPFILEBITMAPJPG::ReadHeader(GRPFILEBITMAPJPGHEADER* header)
{
  FILE* stream = GetStream();
  if (!header || !GetPrimaryFile() || !stream || !Rewind(stream))
    return false;
  ERRORMANAGER manager;
  decompress.err = jpeg_std_error(&manager.standard);
  manager.standard.error_exit = ErrorExit;
  if (setjmp(manager.jump))
  {
    jpeg_destroy_decompress(&decompress);
    return false;
  }
  jpeg_create_decompress(&decompress);
  jpeg_stdio_src(&decompress, stream);
  jpeg_read_header(&decompress, TRUE);
  header->width = (int)decompress.image_width;
  header->height = (int)decompress.image_height;
  header->size = (uint64_t)decompress.image_width * decompress.image_height * 3;
  jpeg_destroy_decompress(&decompress);
  return Rewind(stream);
}

bool GRPFILEBITMAPJPG::Decode(uint8_t* block, uint64_t size)
{
  FILE* stream = GetStream();
  if (!block || !GetPrimaryFile() || !stream || !Rewind(stream))
    return false;
  ERRORMANAGER manager;
  decompress.err = jpeg_std_error(&manager.standard);
  manager.standard.error_exit = ErrorExit;
  if (setjmp(manager.jump))
  {
    jpeg_destroy_decompress(&decompress);
    return false;
  }
  jpeg_create_decompress(&decompress);
  jpeg_stdio_src(&decompress, stream);
  jpeg_read_header(&decompress, TRUE);
  // Gray and YCbCr files come out as RGB; a colour space the library cannot
  // turn into RGB (CMYK) stops jpeg_start_decompress with an error.
  decompress.out_color_space = JCS_RGB;
  jpeg_start_decompress(&decompress);

  uint64_t stride = (uint64_t)decompress.output_width * (uint64_t)decompress.output_components;
  uint64_t total = stride * decompress.output_height;
  if (decompress.output_components != 3 || total > size)
  {
    jpeg_destroy_decompress(&decompress);
    return false;
  }
  // The first scanline ends at the end of the block, the last lands at 0.
  while (decompress.output_scanline < decompress.output_height)
  {
    JSAMPROW row = block + total - (uint64_t)(decompress.output_scanline + 1) * stride;
    jpeg_read_scanlines(&decompress, &row, 1);
  }
  jpeg_finish_decompress(&decompress);
  jpeg_destroy_decompress(&decompress);
  return Rewind(stream);
}

bool GRPFILEBITMAPJPG::Encode(int width, int height, const uint8_t* block, int quality, bool forcebaseline)
{
  FILE* stream = GetPrimaryFile() ? GetPrimaryFile()->CreateStructHandle() : nullptr;
  if (!block || !stream || width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION ||
      !Rewind(stream))
    return false;
  ERRORMANAGER manager;
  compress.err = jpeg_std_error(&manager.standard);
  manager.standard.error_exit = ErrorExit;
  if (setjmp(manager.jump))
  {
    jpeg_destroy_compress(&compress);
    return false;
  }
  jpeg_create_compress(&compress);
  jpeg_stdio_dest(&compress, stream);
  compress.image_width = (JDIMENSION)width;
  compress.image_height = (JDIMENSION)height;
  compress.input_components = 3;
  compress.in_color_space = JCS_RGB;
  jpeg_set_defaults(&compress);
  jpeg_set_quality(&compress, quality, forcebaseline ? TRUE : FALSE);
  jpeg_start_compress(&compress, TRUE);

  size_t stride = (size_t)width * 3;
  size_t last = stride * (size_t)height - stride;
  while (compress.next_scanline < compress.image_height)
  {
    // The block's last row is the image's first scanline.
    JSAMPROW row = (JSAMPROW)(block + last - (size_t)compress.next_scanline * stride);
    jpeg_write_scanlines(&compress, &row, 1);
  }
  jpeg_finish_compress(&compress);
  jpeg_destroy_compress(&compress);
  // Buffered bytes must reach the file: a failed flush is a failed write.
  return fflush(stream) == 0 && !ferror(stream) && Rewind(stream);
}

GRPBITMAP* GRPFILEBITMAPJPG::CreateBitmapFromFile(XPATH& path)
{
  if (!grpfactory || !Open(path, true))
    return nullptr;
  GRPFILEBITMAPJPGHEADER header;
  GRPBITMAP* bitmap = nullptr;
  uint64_t size;
  if (ReadHeader(&header) && GRPBITMAP::GetSafeSize(header.width, header.height, 3, size) && size)
  {
    // The decoded block has the layout of a mode-6 bitmap's own block.
    bitmap = grpfactory->CreateBitmap(header.width, header.height, GRPPROPERTYMODE_24_RGB_888);
    if (bitmap && !Decode(bitmap->GetBuffer(), bitmap->GetBufferSize()))
    {
      grpfactory->DeleteBitmap(bitmap);
      bitmap = nullptr;
    }
  }
  Close();
  return bitmap;
}

bool GRPFILEBITMAPJPG::CreateFileFromBitmap(XPATH& path, GRPBITMAP* bitmap)
{
  if (!grpfactory || !bitmap || !Create(path))
    return false;
  size_t size;
  uint8_t* block = MakePixelBlock(bitmap, "RGB", size);
  bool done = block && Encode(bitmap->GetWidth(), bitmap->GetHeight(), block, 100, false);
  free(block);
  Close();
  return done;
}
