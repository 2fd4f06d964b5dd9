/*
 * Reads Windows bitmap files into bitmaps and writes bitmaps back as 32-bit files.
 * GRPFILEBITMAPBMPHEADER parses the 54-byte header from the open file and picks a pixel mode from
 * the bit count (at 16 bits, from the colour masks that follow it). It also keeps the colour
 * table. GRPFILEBITMAPBMP opens the path, reads the header through that file, then seeks to the
 * pixel offset and converts each row into a bitmap from grpfactory. Writing fills a header for the
 * bitmap's size and passes it, with a BGRA pixel block, to WriteHeaderAndPixels.
 */
#include "GRPFileBitmapBMP.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "GRPBitmap.h"
#include "GRPFactory.h"

namespace
{

// Sizes of the sixteen header fields, in file order.
const int kFieldSizes[] = {2, 4, 2, 2, 4, 4, 4, 4, 2, 2, 4, 4, 4, 4, 4, 4};

// Little-endian: the bytes 00 7C 00 00 give 0x7C00.
uint32_t Little32(const uint8_t* p)
{
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

}  // namespace

GRPFILEBITMAPBMPHEADER::GRPFILEBITMAPBMPHEADER() : mode(GRPPROPERTYMODE_XX_NONE)
{
  memset(block, 0, sizeof(block));
}

GRPFILEBITMAPBMPHEADER::~GRPFILEBITMAPBMPHEADER()
{
  DeletePalette();
}

void GRPFILEBITMAPBMPHEADER::Set16(int offset, uint32_t value)
{
  block[offset] = (uint8_t)value;
  block[offset + 1] = (uint8_t)(value >> 8);
}

void GRPFILEBITMAPBMPHEADER::Set32(int offset, uint32_t value)
{
  for (int c = 0; c < 4; c++)
    block[offset + c] = (uint8_t)(value >> (8 * c));
}

bool GRPFILEBITMAPBMPHEADER::Read(XFILE* file)
{
  if (!file)
    return false;
  int offset = 0;
  // The sixteen sizes add up to 54, so the loop fills block exactly; a short read at any field
  // returns false and leaves mode as it was.
  for (int size : kFieldSizes)
  {
    if (!file->Read(block + offset, size))
      return false;
    offset += size;
  }
  if (Get16(0) != 0x4D42)
    return false;

  switch (GetBitsPerPixel())
  {
    case 8: mode = GRPPROPERTYMODE_08_INDEX; break;
    case 16:
    {
      uint8_t masks[16];
      // At 16 bits the four channel masks follow the header and come before the colour table.
      if (!file->Read(masks, (int)sizeof(masks)))
        return false;
      uint32_t r = Little32(masks), g = Little32(masks + 4), b = Little32(masks + 8), a = Little32(masks + 12);
      // Masks red 0x7C00, green 0x03E0 and blue 0x001F with 0x8000 as alpha select the 5-5-5
      // layout; 0xF800, 0x07E0 and 0x001F with no alpha select 5-6-5; any other set leaves no
      // mode.
      if (r == 0x7C00 && g == 0x03E0 && b == 0x001F && a == 0x8000)
        mode = GRPPROPERTYMODE_16_RGB_555;
      else if (r == 0xF800 && g == 0x07E0 && b == 0x001F && a == 0x0000)
        mode = GRPPROPERTYMODE_16_RGB_565;
      else
        mode = GRPPROPERTYMODE_XX_NONE;
      break;
    }
    case 24: mode = GRPPROPERTYMODE_24_RGB_888; break;
    case 32: mode = GRPPROPERTYMODE_32_RGBA_8888; break;
    default: mode = GRPPROPERTYMODE_XX_NONE; break;
  }

  // A second Read on the same header starts from an empty table instead of adding to the old one.
  DeletePalette();
  uint32_t colours = GetColorsUsed();
  for (uint32_t c = 0; c < colours; c++)
  {
    uint8_t entry[4];
    if (!file->Read(entry, 4))
      return false;
    // Entry numbers are bytes: from the 257th entry on they repeat and the
    // table keeps the first.
    if (c >= 256)
      continue;
    // Table entries are stored blue, green, red, reserved, so the bytes are reordered for the
    // constructor.
    GRPFILEBITMAPBMPCOLORPALETE* colour = new (std::nothrow) GRPFILEBITMAPBMPCOLORPALETE(entry[2], entry[1], entry[0], entry[3]);
    // After a successful Add the table owns the entry and DeletePalette frees it; an entry the map
    // refuses is freed here.
    if (colour && !palette.Add((unsigned char)c, colour))
      delete colour;
  }
  return true;
}

bool GRPFILEBITMAPBMPHEADER::SetForWriting(int width, int height)
{
  uint64_t datasize;
  // Four bytes per pixel, with no row padding since 32-bit rows are already multiples of four; a
  // size GetSafeSize refuses stops before block is touched.
  if (!GRPBITMAP::GetSafeSize(width, height, 4, datasize))
    return false;
  memset(block, 0, sizeof(block));
  Set16(0, 0x4D42);
  // The total file size is header plus pixels: a 2 x 2 image gives 54 + 16 = 70.
  Set32(2, (uint32_t)(SIZE + datasize));
  // Pixels start right after the 54-byte header, the offset Decode seeks to.
  Set32(10, SIZE);
  Set32(14, 40);
  Set32(18, (uint32_t)width);
  Set32(22, (uint32_t)height);
  Set16(26, 1);
  Set16(28, 32);
  Set32(34, (uint32_t)datasize);
  Set32(38, 2835);
  Set32(42, 2835);
  mode = GRPPROPERTYMODE_32_RGBA_8888;
  return true;
}

bool GRPFILEBITMAPBMPHEADER::GetPaletteColor(uint8_t index, GRPBUFFERCOLORRGBA8& colour)
{
  GRPFILEBITMAPBMPCOLORPALETE* entry = palette.Get(index);
  if (!entry)
    return false;
  colour = GRPBUFFERCOLORRGBA8(entry->red, entry->green, entry->blue, entry->alpha);
  return true;
}

void GRPFILEBITMAPBMPHEADER::DeletePalette()
{
  if (palette.IsEmpty())
    return;
  // The entry objects are deleted before the map is emptied, because the map holds only their
  // pointers.
  palette.DeleteElementContents();
  palette.DeleteAll();
}

bool GRPFILEBITMAPBMP::ReadHeader(GRPFILEBITMAPBMPHEADER* header)
{
  if (!header || !GetPrimaryFile())
    return false;
  return header->Read(GetPrimaryFile());
}

GRPBITMAP* GRPFILEBITMAPBMP::CreateBitmapFromFile(XPATH& path)
{
  if (!Open(path, true))
    return nullptr;
  GRPFILEBITMAPBMPHEADER header;
  // Close runs whether or not the header and pixels could be read.
  GRPBITMAP* bitmap = ReadHeader(&header) ? Decode(header) : nullptr;
  Close();
  return bitmap;
}

GRPBITMAP* GRPFILEBITMAPBMP::Decode(GRPFILEBITMAPBMPHEADER& header)
{
  if (!grpfactory)
    return nullptr;
  GRPPROPERTYMODE mode = header.GetMode();
  int bytesperpixel = header.GetBitsPerPixel() / 8;
  int64_t width = header.GetWidth();
  int64_t height = header.GetHeight();
  // A negative height stores the rows top-down.
  bool topdown = height < 0;
  if (topdown)
    height = -height;
  if (width <= 0 || height <= 0 || height > INT32_MAX)
    return nullptr;

  uint64_t rowbytes, datasize;
  if (!GRPBITMAP::GetSafeSize(width, 1, bytesperpixel, rowbytes))
    return nullptr;
  // Rows are padded to a multiple of four bytes: 3 pixels at 24 bits take 9 bytes and get a stride
  // of 12.
  uint64_t stride = (rowbytes + 3) & ~(uint64_t)3;
  if (!GRPBITMAP::GetSafeSize((int64_t)stride, height, 1, datasize))
    return nullptr;
  // The pixel block must lie inside the file: nothing is allocated for
  // pixels a truncated file cannot hold.
  int filesize = GetFileSize();
  // Example: pixels at offset 54 with 48 bytes of rows need a file of at least 102 bytes.
  if (filesize < 0 || (uint64_t)header.GetOffsetData() + datasize > (uint64_t)filesize)
    return nullptr;

  GRPBITMAP* bitmap = grpfactory->CreateBitmap((int)width, (int)height, mode);
  if (!bitmap)
    return nullptr;
  uint8_t* data = (uint8_t*)malloc(datasize ? (size_t)datasize : 1);
  if (!data || !GetPrimaryFile()->SetPosition((int)header.GetOffsetData()) || !GetPrimaryFile()->Read(data, (int)datasize))
  {
    free(data);
    grpfactory->DeleteBitmap(bitmap);
    return nullptr;
  }

  for (int64_t r = 0; r < height; r++)
  {
    // Unless the file is top-down, its first row is the bottom one: with height 4, row 0 of the
    // file goes to y 3.
    int y = (int)(topdown ? r : height - 1 - r);
    const uint8_t* row = data + r * stride;
    for (int x = 0; x < (int)width; x++)
    {
      const uint8_t* p = row + (size_t)x * bytesperpixel;
      GRPBUFFERCOLORRGBA8 colour;
      switch (mode)
      {
        case GRPPROPERTYMODE_16_RGB_555:
        {
          unsigned m = p[0] | (p[1] << 8);
          // Each 5-bit field is moved to the top of a byte, so m = 0x7C00 gives red 248, green 0,
          // blue 0. The top bit sets alpha to 255 or 0, and the pixel is blended by that alpha.
          colour = GRPBUFFERCOLORRGBA8((m >> 7) & 0xF8, (m >> 2) & 0xF8, (m << 3) & 0xF8, (m & 0x8000) ? 255 : 0);
          bitmap->BlendPixel(x, y, &colour, colour.a);
          break;
        }
        case GRPPROPERTYMODE_16_RGB_565:
        {
          unsigned m = p[0] | (p[1] << 8);
          // Green keeps six bits under the mask 0xFC; m = 0xF800 gives red 248, green 0, blue 0,
          // always opaque.
          colour = GRPBUFFERCOLORRGBA8((m >> 8) & 0xF8, (m >> 3) & 0xFC, (m << 3) & 0xF8, 255);
          bitmap->PutPixel(x, y, &colour);
          break;
        }
        case GRPPROPERTYMODE_24_RGB_888:
          // The stored byte order is blue, green, red.
          colour = GRPBUFFERCOLORRGBA8(p[2], p[1], p[0], 255);
          bitmap->PutPixel(x, y, &colour);
          break;
        default:
          // 32 bits: the alpha acts as coverage over the zeroed pixels.
          colour = GRPBUFFERCOLORRGBA8(p[2], p[1], p[0], p[3]);
          bitmap->BlendPixel(x, y, &colour, colour.a);
          break;
      }
    }
  }
  free(data);
  return bitmap;
}

bool GRPFILEBITMAPBMP::CreateFileFromBitmap(XPATH& path, GRPBITMAP* bitmap)
{
  if (!grpfactory || !bitmap)
    return false;
  GRPFILEBITMAPBMPHEADER header;
  if (!header.SetForWriting(bitmap->GetWidth(), bitmap->GetHeight()))
    return false;
  // The header block and the BGRA pixels go out through the base class, which creates and closes
  // the file.
  return WriteHeaderAndPixels(path, header.GetHeaderBlock(), GRPFILEBITMAPBMPHEADER::SIZE, bitmap, "BGRA");
}
