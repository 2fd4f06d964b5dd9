/*
 * Reads TGA files by copying the whole file into memory and decoding that copy with its own cursor
 * (SetPosition, Read). The decoder handles uncompressed and run-length data and produces an RGB or
 * RGBA block laid out bottom row first, which is then copied into a 24- or 32-bit bitmap from
 * grpfactory. Decode and DecodeRLE share the fields width, height, bytesperpixel, block and the
 * cursor, so DecodeRLE works only after Decode has allocated block. GRPFILEBITMAPTGAHEADER parses
 * a header from the platform file and fills the header a writer emits; writing sends it with BGRA
 * pixels through WriteHeaderAndPixels.
 */
#include "GRPFileBitmapTGA.h"

#include <cstdlib>
#include <cstring>

#include "GRPBitmap.h"
#include "GRPFactory.h"

GRPFILEBITMAPTGAHEADER::GRPFILEBITMAPTGAHEADER() : mode(GRPPROPERTYMODE_XX_NONE), offsetdata(0)
{
  memset(block, 0, sizeof(block));
}

bool GRPFILEBITMAPTGAHEADER::Read(XFILE* file)
{
  if (!file)
    return false;
  // Twelve fields: 1, 1, 1, 2, 2, 1, 2, 2, 2, 2, 1, 1 bytes.
  static const int sizes[] = {1, 1, 1, 2, 2, 1, 2, 2, 2, 2, 1, 1};
  int offset = 0;
  // The twelve sizes total 18 bytes, filled into block in file order; any short read returns
  // false.
  for (int size : sizes)
  {
    if (!file->Read(block + offset, size))
      return false;
    offset += size;
  }
  int colourmaptype = block[1];
  int imagetype = block[2];
  // Only image types 2 and 10 pass here, with a colour map type of 0 or 1.
  if (imagetype != 2 && imagetype != 10)
    return false;
  if (colourmaptype != 0 && colourmaptype != 1)
    return false;
  switch (GetBitsPerPixel())
  {
    case 16: mode = GRPPROPERTYMODE_16_RGB_555; break;
    case 24: mode = GRPPROPERTYMODE_24_RGB_888; break;
    case 32: mode = GRPPROPERTYMODE_32_RGBA_8888; break;
    default: return false;
  }
  // Pixels follow the header, the ID field (its length is byte 0) and any colour map: 256 entries
  // of 24 bits add 768 bytes.
  uint32_t data = SIZE + block[0];
  if (colourmaptype == 1)
    data += ((uint32_t)(block[5] | (block[6] << 8)) * block[7]) / 8;
  offsetdata = (uint16_t)data;
  return true;
}

bool GRPFILEBITMAPTGAHEADER::SetForWriting(int nwidth, int nheight)
{
  if (nwidth < 0 || nheight < 0 || nwidth > 65535 || nheight > 65535)
    return false;
  memset(block, 0, sizeof(block));
  // Type 2 is the plain type, which Decode copies without run-length.
  block[2] = 2;
  block[12] = (uint8_t)nwidth;
  block[13] = (uint8_t)(nwidth >> 8);
  block[14] = (uint8_t)nheight;
  block[15] = (uint8_t)(nheight >> 8);
  block[16] = 32;
  // Descriptor 8 has a low nibble Decode accepts and origin bits 0, so the bottom row comes first
  // and Decode does not flip it.
  block[17] = 8;
  mode = GRPPROPERTYMODE_32_RGBA_8888;
  offsetdata = SIZE;
  return true;
}

GRPFILEBITMAPTGA::GRPFILEBITMAPTGA()
    : filedata(nullptr), filesize(0), position(0), width(0), height(0), bytesperpixel(0), bitsperpixel(0), block(nullptr),
      blocksize(0), origin(0), bitmap(nullptr)
{
}

GRPFILEBITMAPTGA::~GRPFILEBITMAPTGA()
{
  FreeBlock();
}

void GRPFILEBITMAPTGA::FreeBlock()
{
  free(block);
  block = nullptr;
  blocksize = 0;
}

bool GRPFILEBITMAPTGA::SetPosition(int64_t target, int from)
{
  // from picks the base (0 the start, 1 the cursor, 2 the end) and the result must stay within 0
  // to filesize; from a cursor of 10, a target of -12 is refused.
  int64_t base = from == 1 ? (int64_t)position : from == 2 ? (int64_t)filesize : 0;
  if (target < -base || base + target > (int64_t)filesize)
    return false;
  position = (uint64_t)(base + target);
  return true;
}

bool GRPFILEBITMAPTGA::Read(uint8_t* target, uint64_t size)
{
  // The cursor never passes filesize, so filesize - position cannot wrap, and a request past the
  // end fails without copying.
  if (!filedata || size > filesize - position)
    return false;
  if (size)
    memcpy(target, filedata + position, (size_t)size);
  position += size;
  return true;
}

bool GRPFILEBITMAPTGA::ReadHeader(GRPFILEBITMAPTGAHEADER* header)
{
  if (!header || !GetPrimaryFile())
    return false;
  return header->Read(GetPrimaryFile());
}

bool GRPFILEBITMAPTGA::ConvertPixel(GRPPROPERTYMODE mode, const uint8_t* pixel, GRPBUFFERCOLORRGBA8& colour)
{
  if (!pixel)
    return false;
  switch (mode)
  {
    case GRPPROPERTYMODE_16_RGB_555:
      // The two bytes form a little-endian word, and each 5-bit field moves to the top bits of its
      // byte; red comes from bits 10 to 14.
      colour.r = (uint8_t)((pixel[1] & 0x7C) << 1);
      colour.g = (uint8_t)(((pixel[1] & 0x03) << 6) | ((pixel[0] & 0xE0) >> 2));
      colour.b = (uint8_t)((pixel[0] & 0x1F) << 3);
      colour.a = (pixel[1] & 0x80) ? 0 : 255;
      break;
    case GRPPROPERTYMODE_24_RGB_888: colour = GRPBUFFERCOLORRGBA8(pixel[2], pixel[1], pixel[0], 255); break;
    case GRPPROPERTYMODE_32_RGBA_8888: colour = GRPBUFFERCOLORRGBA8(pixel[2], pixel[1], pixel[0], pixel[3]); break;
    default: break;
  }
  return true;
}

bool GRPFILEBITMAPTGA::Decode(const uint8_t* data, uint64_t size)
{
  FreeBlock();
  filedata = data;
  filesize = data ? size : 0;
  position = 0;

  uint8_t head[3];
  if (!Read(head, 3))
    return false;
  int idlength = head[0];
  if (head[1] == 1)
    return false;
  int imagetype = head[2];
  if (imagetype != 2 && imagetype != 3 && imagetype != 10 && imagetype != 11)
    return false;

  uint8_t sizes[6];
  // Width, height, bit count and descriptor sit at bytes 12 to 17.
  if (!SetPosition(12) || !Read(sizes, 6))
    return false;
  width = sizes[0] | (sizes[1] << 8);
  height = sizes[2] | (sizes[3] << 8);
  bitsperpixel = sizes[4];
  bytesperpixel = bitsperpixel / 8;
  // Only pixels of three or four bytes match a bitmap layout: 8-bit
  // (grayscale or indexed) and 16-bit files are refused.
  if (bitsperpixel != 24 && bitsperpixel != 32)
    return false;
  int descriptor = sizes[5];
  origin = (descriptor >> 4) & 3;
  // The low nibble counts alpha bits; only 0 or 8 pass.
  if ((descriptor & 0x0F) != 0 && (descriptor & 0x0F) != 8)
    return false;
  // The cursor now stands at 18, the end of the header, and the ID field is skipped from there.
  if (!SetPosition(idlength, 1))
    return false;

  uint64_t total;
  if (!GRPBITMAP::GetSafeSize(width, height, bytesperpixel, total))
    return false;
  bool encoded = imagetype == 10 || imagetype == 11;
  // A plain file must hold every pixel; an encoded one at least one packet
  // (1 + bytesperpixel bytes) per 128 pixels. Checked before allocating.
  uint64_t left = filesize - position;
  // Example: an encoded 100 x 100 image at 32 bits needs at least 79 packets of 5 bytes, which is
  // 395 bytes.
  if (!encoded ? total > left : ((uint64_t)width * height + 127) / 128 * (1 + (uint64_t)bytesperpixel) > left)
    return false;
  block = (uint8_t*)malloc(total ? (size_t)total : 1);
  if (!block)
    return false;
  blocksize = total;

  if (!(encoded ? DecodeRLE() : Read(block, total)))
  {
    FreeBlock();
    return false;
  }

  // Blue-green-red to red-green-blue; alpha stays fourth.
  for (uint64_t p = 0; p < total; p += (uint64_t)bytesperpixel)
  {
    uint8_t swap = block[p];
    block[p] = block[p + 2];
    block[p + 2] = swap;
  }

  // Top-first files are turned bottom row first.
  if (origin == 2 || origin == 3)
  {
    size_t row = (size_t)width * (size_t)bytesperpixel;
    uint8_t* spare = (uint8_t*)malloc(row ? row : 1);
    if (!spare)
    {
      FreeBlock();
      return false;
    }
    // With height 5, rows 0 and 4 swap, then rows 1 and 3; the middle row stays.
    for (int k = 0; k < height / 2; k++)
    {
      uint8_t* a = block + (size_t)k * row;
      uint8_t* b = block + (size_t)(height - 1 - k) * row;
      memcpy(spare, a, row);
      memcpy(a, b, row);
      memcpy(b, spare, row);
    }
    free(spare);
  }
  return true;
}

bool GRPFILEBITMAPTGA::DecodeRLE()
{
  uint64_t pixels = (uint64_t)width * (uint64_t)height;
  uint64_t done = 0;
  uint8_t value[4];
  while (done < pixels)
  {
    uint8_t packet;
    if (!Read(&packet, 1))
      return false;
    // The low seven bits hold count - 1, so a packet covers 1 to 128 pixels.
    uint64_t count = (uint64_t)(packet & 0x7F) + 1;
    // A packet reaching past the last pixel is cut short there.
    if (count > pixels - done)
      count = pixels - done;
    uint8_t* target = block + done * (uint64_t)bytesperpixel;
    // A set top bit repeats the one following pixel count times (0x83 gives four copies);
    // otherwise count raw pixels follow.
    if (packet & 0x80)
    {
      if (!Read(value, (uint64_t)bytesperpixel))
        return false;
      for (uint64_t c = 0; c < count; c++)
        memcpy(target + c * (uint64_t)bytesperpixel, value, (size_t)bytesperpixel);
    }
    else if (!Read(target, count * (uint64_t)bytesperpixel))
      return false;
    done += count;
  }
  return true;
}

GRPBITMAP* GRPFILEBITMAPTGA::CreateBitmapFromFile(XPATH& path)
{
  bitmap = nullptr;
  if (!Open(path, true))
    return nullptr;
  int size = GetFileSize();
  uint8_t* data = size > 0 ? (uint8_t*)malloc((size_t)size) : nullptr;
  if (!data || !GetPrimaryFile()->Read(data, size))
  {
    free(data);
    Close();
    return nullptr;
  }
  bool decoded = Decode(data, (uint64_t)size);
  free(data);
  // Decode kept a pointer into data, so it is cleared once data is freed.
  filedata = nullptr;
  Close();
  if (!decoded || !grpfactory)
  {
    FreeBlock();
    return nullptr;
  }

  bitmap = grpfactory->CreateBitmap(width, height, bitsperpixel == 24 ? GRPPROPERTYMODE_24_RGB_888 : GRPPROPERTYMODE_32_RGBA_8888);
  // The block is copied only when the bitmap's buffer has exactly its size; with any other size
  // the bitmap is deleted. A zero-size block skips both branches, and the new bitmap is returned
  // as created.
  if (bitmap && bitmap->GetBufferSize() == blocksize && blocksize)
    memcpy(bitmap->GetBuffer(), block, (size_t)blocksize);
  else if (bitmap && blocksize)
  {
    grpfactory->DeleteBitmap(bitmap);
    bitmap = nullptr;
  }
  FreeBlock();
  return bitmap;
}

bool GRPFILEBITMAPTGA::CreateFileFromBitmap(XPATH& path, GRPBITMAP* source)
{
  if (!grpfactory || !source)
    return false;
  GRPFILEBITMAPTGAHEADER header;
  // Sizes above 65535 do not fit the header: refused before any file is made.
  if (!header.SetForWriting(source->GetWidth(), source->GetHeight()))
    return false;
  return WriteHeaderAndPixels(path, header.GetHeaderBlock(), GRPFILEBITMAPTGAHEADER::SIZE, source, "BGRA");
}
