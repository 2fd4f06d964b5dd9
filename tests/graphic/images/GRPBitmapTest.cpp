// Bitmaps in the six pixel modes: block sizes and byte layout, clipping,
// packed words and the blend arithmetic; the graphics factory's bitmap
// slots and format table.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ImageTestTools.h"

namespace
{

// Where each channel sits inside one stored pixel of a byte mode.
struct ModeLayout
{
  GRPPROPERTYMODE mode;
  int bytes;
  // Byte index of red, green, blue and alpha in one stored pixel; -1 absent.
  int r, g, b, a;
};

// Modes 6 and 7 store three bytes and 8 and 9 store four. Modes 6 and 8 store red first, 7 and 9
// blue first.
const ModeLayout kByteModes[] = {
    {6, 3, 0, 1, 2, -1},
    {7, 3, 2, 1, 0, -1},
    {8, 4, 0, 1, 2, 3},
    {9, 4, 2, 1, 0, 3},
};

// The only modes the factory makes bitmaps in.
const GRPPROPERTYMODE kBitmapModes[] = {3, 4, 6, 7, 8, 9};

uint16_t WordAt(GRPBITMAP* bitmap, size_t offset)
{
  const uint8_t* p = bitmap->GetBuffer() + offset;
  // Packed pixels are read low byte first.
  return (uint16_t)(p[0] | (p[1] << 8));
}

}  // namespace

TEST(GRPPROPERTIES, BitsPerPixelByMode)
{
  // Mode 7 is the default. Modes 0, 10 and 11 have no depth, and bytes per pixel is bits / 8.
  const int bits[] = {0, 8, 16, 16, 16, 16, 24, 24, 32, 32, 0, 0};
  GRPPROPERTIES properties;
  EXPECT_EQ(properties.GetMode(), 7u);
  for (GRPPROPERTYMODE mode = 0; mode < 12; mode++)
  {
    properties.SetMode(mode);
    EXPECT_EQ(properties.GetBitsPerPixel(), bits[mode]) << mode;
    EXPECT_EQ(properties.GetBytesPerPixel(), bits[mode] / 8) << mode;
  }
}

TEST(GRPFACTORY, MakesBitmapsOnlyInTheSixModes)
{
  GRPFACTORY factory;
  const struct
  {
    GRPPROPERTYMODE mode;
    uint32_t bytes;
  } table[] = {{0, 0}, {1, 0}, {2, 0}, {3, 2}, {4, 2}, {5, 0}, {6, 3}, {7, 3}, {8, 4}, {9, 4}, {10, 0}, {0xFFFFFFFF, 0}};
  for (const auto& row : table)
  {
    GRPBITMAP* bitmap = factory.CreateBitmap(5, 3, row.mode);
    if (!row.bytes)
    {
      EXPECT_EQ(bitmap, nullptr) << row.mode;
      continue;
    }
    ASSERT_NE(bitmap, nullptr) << row.mode;
    EXPECT_EQ(bitmap->GetMode(), row.mode);
    EXPECT_EQ(bitmap->GetWidth(), 5);
    EXPECT_EQ(bitmap->GetHeight(), 3);
    EXPECT_FALSE(bitmap->IsTopDown());
    EXPECT_EQ(bitmap->GetBufferSize(), 5 * 3 * row.bytes);
    std::vector<uint8_t> zero(bitmap->GetBufferSize(), 0);
    EXPECT_EQ(memcmp(bitmap->GetBuffer(), zero.data(), zero.size()), 0);
    // The block starts zeroed. In four-byte modes a pixel therefore reads alpha 0; modes with no
    // stored alpha read 255.
    uint8_t alpha = row.bytes == 4 ? 0 : 255;
    EXPECT_EQ(PixelOf(bitmap, 2, 1), GRPBUFFERCOLORRGBA8(0, 0, 0, alpha)) << row.mode;
    EXPECT_TRUE(factory.DeleteBitmap(bitmap));
  }
}

TEST(GRPFACTORY, RefusesBadSizesAndForeignBitmaps)
{
  GRPFACTORY factory;
  EXPECT_EQ(factory.CreateBitmap(-1, 4, 8), nullptr);
  EXPECT_EQ(factory.CreateBitmap(4, -1, 8), nullptr);
  // Past the block cap: refused rather than allocated or wrapped.
  EXPECT_EQ(factory.CreateBitmap(0x7FFFFFFF, 0x7FFFFFFF, 8), nullptr);
  // 65536 × 65536 × 4 bytes is 2^34, above the block cap.
  EXPECT_EQ(factory.CreateBitmap(65536, 65536, 8), nullptr);

  // A bitmap of zero size exists without a block and reads empty.
  GRPBITMAP* empty = factory.CreateBitmap(0, 5, 6);
  // A 0 by 5 bitmap is created with no block. Its reads give the default colour and it cannot be
  // cloned.
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetBuffer(), nullptr);
  EXPECT_EQ(empty->GetBufferSize(), 0u);
  EXPECT_EQ(PixelOf(empty, 0, 0), GRPBUFFERCOLORRGBA8());
  EXPECT_EQ(empty->Clone(), nullptr);
  EXPECT_TRUE(factory.DeleteBitmap(empty));

  // Null is refused. The factory also refuses a bitmap whose mode is changed to 5, and deletes it
  // once mode 8 is back, so the check goes by the mode at deletion.
  EXPECT_FALSE(factory.DeleteBitmap(nullptr));
  GRPBITMAP* bitmap = factory.CreateBitmap(2, 2, 8);
  bitmap->SetMode(5);
  EXPECT_FALSE(factory.DeleteBitmap(bitmap));
  bitmap->SetMode(8);
  EXPECT_TRUE(factory.DeleteBitmap(bitmap));
}

TEST(GRPFACTORY, TextureFormatTable)
{
  GRPFACTORY factory;
  // Before the table is filled, lookups give 0. Filling it twice must give the same entries, and
  // an index past the table gives 0.
  EXPECT_EQ(factory.GetGLFormat(0), 0u);
  factory.IniTextureFormats();
  factory.IniTextureFormats();
  const unsigned int expected[] = {0x1903, 0x8227, 0x1907, 0x1908, 0x8229, 0x822B, 0x8051, 0x8058};
  for (int c = 0; c < 8; c++)
    EXPECT_EQ(factory.GetGLFormat(c), expected[c]) << c;
  EXPECT_EQ(factory.GetGLFormat(200), 0u);
}

TEST(GRPBITMAP, ByteLayoutIsBottomUpInTheModesChannelOrder)
{
  GRPFACTORY factory;
  for (const ModeLayout& layout : kByteModes)
  {
    const int w = 3, h = 4;
    std::unique_ptr<GRPBITMAP> bitmap(factory.CreateBitmap(w, h, layout.mode));
    ASSERT_NE(bitmap, nullptr);
    GRPBUFFERCOLORRGBA8 colour(10, 20, 30, 40);
    const int x = 2, y = 1;
    bitmap->PutPixel(x, y, &colour);
    // Rows are stored bottom-up, so row y starts at row h - 1 - y. For (2, 1) in a 3 by 4 bitmap:
    // (4 - 1 - 1) × 3 + 2 = 8 pixels in.
    size_t offset = (size_t)((h - 1 - y) * w + x) * layout.bytes;
    const uint8_t* p = bitmap->GetBuffer() + offset;
    EXPECT_EQ(p[layout.r], 10) << layout.mode;
    EXPECT_EQ(p[layout.g], 20) << layout.mode;
    EXPECT_EQ(p[layout.b], 30) << layout.mode;
    if (layout.a >= 0)
    {
      EXPECT_EQ(p[layout.a], 40) << layout.mode;
    }
    // Only that pixel's bytes changed.
    size_t changed = 0;
    // All of 10, 20, 30 and 40 are nonzero, so the count of nonzero bytes equals the bytes of one
    // pixel: 4, or 3 where alpha is dropped.
    for (uint32_t c = 0; c < bitmap->GetBufferSize(); c++)
      changed += bitmap->GetBuffer()[c] != 0;
    EXPECT_EQ(changed, layout.bytes == 4 ? 4u : 3u);
    EXPECT_EQ(PixelOf(bitmap.get(), x, y), GRPBUFFERCOLORRGBA8(10, 20, 30, layout.a >= 0 ? 40 : 255));
  }

  // The case from the format description: a 2 x 2 BGR bitmap, pixel (0, 0)
  // lands at bytes 6 to 8.
  std::unique_ptr<GRPBITMAP> bgr(factory.CreateBitmap(2, 2, 7));
  GRPBUFFERCOLORRGBA8 colour(10, 20, 30, 40);
  // In a 2 by 2 bitmap, row 0 is stored second: (2 - 1 - 0) × 2 + 0 = 2 pixels, so 6 bytes in,
  // stored blue, green, red.
  bgr->PutPixel(0, 0, &colour);
  EXPECT_EQ(bgr->GetBuffer()[6], 30);
  EXPECT_EQ(bgr->GetBuffer()[7], 20);
  EXPECT_EQ(bgr->GetBuffer()[8], 10);
}

TEST(GRPBITMAP, OutsideReadsEmptyAndWritesNothing)
{
  GRPFACTORY factory;
  for (GRPPROPERTYMODE mode : kBitmapModes)
  {
    std::unique_ptr<GRPBITMAP> bitmap(factory.CreateBitmap(3, 2, mode));
    GRPBUFFERCOLORRGBA8 white(255, 255, 255, 255);
    // Each side of the bitmap is crossed, plus far-off values. Writes and blends must change no
    // byte, and reads give the default colour.
    const int outside[][2] = {{3, 0}, {-1, 0}, {0, 2}, {0, -1}, {-1000000, 1000000}};
    for (const auto& at : outside)
    {
      bitmap->PutPixel(at[0], at[1], &white);
      bitmap->BlendPixel(at[0], at[1], &white, 255);
      EXPECT_EQ(PixelOf(bitmap.get(), at[0], at[1]), GRPBUFFERCOLORRGBA8()) << mode;
    }
    for (uint32_t c = 0; c < bitmap->GetBufferSize(); c++)
      ASSERT_EQ(bitmap->GetBuffer()[c], 0) << mode;
  }
}

TEST(GRPBITMAP, PackedWords)
{
  GRPFACTORY factory;
  std::unique_ptr<GRPBITMAP> b555(factory.CreateBitmap(2, 1, 3));
  GRPBUFFERCOLORRGBA8 white(255, 255, 255, 0), black(0, 0, 0, 0), red(0x1F, 0, 0, 255);
  b555->PutPixel(0, 0, &white);
  b555->PutPixel(1, 0, &black);
  // Mode 3 sets the top bit on every write. White is 0xFFFF, and black still gives 0x8000.
  EXPECT_EQ(WordAt(b555.get(), 0), 0xFFFF);
  EXPECT_EQ(WordAt(b555.get(), 2), 0x8000);
  b555->PutPixel(0, 0, &red);
  // 0x1F keeps only its top five bits, 3, which reads back as 3 << 3 = 0x18.
  EXPECT_EQ(PixelOf(b555.get(), 0, 0), GRPBUFFERCOLORRGBA8(0x18, 0, 0, 255));

  std::unique_ptr<GRPBITMAP> b565(factory.CreateBitmap(1, 1, 4));
  GRPBUFFERCOLORRGBA8 green(0, 0xFF, 0, 255);
  b565->PutPixel(0, 0, &green);
  // Mode 4 is 5-6-5: 0xFF green keeps six bits, 63 << 5 = 0x07E0, and reads back as 0xFC.
  EXPECT_EQ(WordAt(b565.get(), 0), 0x07E0);
  EXPECT_EQ(PixelOf(b565.get(), 0, 0), GRPBUFFERCOLORRGBA8(0, 0xFC, 0, 255));
  b565->PutPixel(0, 0, &white);
  EXPECT_EQ(WordAt(b565.get(), 0), 0xFFFF);
}

TEST(GRPBITMAP, BlendTable)
{
  GRPFACTORY factory;
  const struct
  {
    GRPPROPERTYMODE mode;
    GRPBUFFERCOLORRGBA8 before, colour;
    uint8_t cover;
    GRPBUFFERCOLORRGBA8 after;
  } table[] = {
      {8, {0, 0, 0, 0}, {255, 255, 255, 128}, 255, {127, 127, 127, 128}},
      {8, {0, 0, 0, 0}, {255, 255, 255, 128}, 127, {63, 63, 63, 64}},
      {9, {0, 0, 0, 0}, {255, 255, 255, 128}, 255, {127, 127, 127, 128}},
      {8, {0, 0, 0, 255}, {255, 255, 255, 128}, 255, {127, 127, 127, 255}},
      {8, {10, 20, 30, 40}, {255, 255, 255, 0}, 255, {10, 20, 30, 40}},
      {8, {10, 20, 30, 40}, {255, 255, 255, 200}, 0, {10, 20, 30, 40}},
      {8, {10, 20, 30, 40}, {1, 2, 3, 255}, 255, {1, 2, 3, 255}},
      {8, {255, 255, 255, 255}, {0, 0, 0, 128}, 255, {127, 127, 127, 255}},
      {6, {0, 0, 0, 255}, {255, 255, 255, 128}, 255, {127, 127, 127, 255}},
      {7, {0, 0, 0, 255}, {255, 255, 255, 255}, 255, {255, 255, 255, 255}},
      {6, {255, 255, 255, 255}, {0, 0, 0, 128}, 255, {127, 127, 127, 255}},
      {6, {10, 20, 30, 255}, {200, 100, 0, 60}, 0, {10, 20, 30, 255}},
      // Packed: the 8-bit expansion blended, then its top bits kept.
      {3, {0, 0, 0, 255}, {255, 255, 255, 128}, 255, {120, 120, 120, 255}},
      {4, {0, 0, 0, 255}, {255, 255, 255, 128}, 255, {120, 124, 120, 255}},
      {4, {0, 0, 0, 255}, {255, 255, 255, 255}, 255, {248, 252, 248, 255}},
  };
  for (const auto& row : table)
  {
    std::unique_ptr<GRPBITMAP> bitmap(factory.CreateBitmap(1, 1, row.mode));
    GRPBUFFERCOLORRGBA8 before = row.before, colour = row.colour;
    bitmap->PutPixel(0, 0, &before);
    bitmap->BlendPixel(0, 0, &colour, row.cover);
    // Row 1: 0 + floor(255 × 128 / 256) = 127, with alpha 128 + 0 - ((0 + 255) >> 8) = 128. Row 2:
    // cover 127 gives 63 and alpha 64, which is the same rule at alpha 64. Alpha 0 or cover 0
    // leaves the pixel alone, and alpha 255 replaces it. Packed rows keep the top bits, so 127
    // becomes 120, or 124 for six-bit green.
    EXPECT_EQ(ColourText(PixelOf(bitmap.get(), 0, 0)), ColourText(row.after))
        << "mode " << row.mode << " over " << ColourText(row.before) << " colour " << ColourText(row.colour) << " cover " << (int)row.cover;
  }
}

// Every blender gives p + floor((c - p) * alpha / 256), between p and c.
TEST(GRPBITMAP, BlendersFollowTheFloorRule)
{
  // A negative product is divided with floor toward minus infinity. For p 255, c 0 and alpha 128,
  // d = -32640 and q = -((32640 + 255) / 256) = -128, giving 127, as in the table.
  auto expected = [](int p, int c, int alpha) {
    int d = (c - p) * alpha;
    int q = d >= 0 ? d / 256 : -((-d + 255) / 256);
    return p + q;
  };
  // Alpha steps by 7 up to 250, then by 1; 255 is not tested.
  for (int alpha = 0; alpha < 255; alpha += (alpha < 250 ? 7 : 1))
    for (int p = 0; p < 256; p++)
      for (int c = 0; c < 256; c++)
      {
        uint8_t rgb[3] = {(uint8_t)p, (uint8_t)p, (uint8_t)p};
        BLENDERRGB<GRPBUFFERCOLORRGBA8, GRPBUFFERCOLORORDER_RGB>::Blend(rgb, c, c, c, alpha);
        uint8_t rgba[4] = {(uint8_t)p, (uint8_t)p, (uint8_t)p, 0};
        BLENDERRGBA<GRPBUFFERCOLORRGBA8, GRPBUFFERCOLORORDER_RGBA>::Blend(rgba, c, c, c, alpha);
        int want = expected(p, c, alpha);
        ASSERT_EQ(rgb[0], want) << p << " " << c << " " << alpha;
        ASSERT_EQ(rgba[0], want) << p << " " << c << " " << alpha;
        if (p % 8 == 0 && c % 8 == 0)
        {
          // Packed channels: the 5-bit value of the 8-bit blend.
          uint16_t w555 = BLENDERRGB555::Blend(BLENDERRGB555::Pack(p, p, p), c, c, c, alpha);
          // Inputs that are multiples of 8 pack exactly, so the unpacked red must equal the 8-bit
          // blend with its low three bits dropped. Bit 15 must stay set after a blend.
          ASSERT_EQ(BLENDERRGB555::Unpack(w555).r, expected(p, c, alpha) & 0xF8) << p << " " << c << " " << alpha;
          ASSERT_TRUE(w555 & 0x8000);
          uint16_t w565 = BLENDERRGB565::Blend(BLENDERRGB565::Pack(p, p, p), c, c, c, alpha);
          ASSERT_EQ(BLENDERRGB565::Unpack(w565).r, expected(p, c, alpha) & 0xF8);
          if (p % 4 == 0 && c % 4 == 0)
          {
            ASSERT_EQ(BLENDERRGB565::Unpack(w565).g, expected(p, c, alpha) & 0xFC);
          }
        }
      }
  // The alpha byte: a' = alpha + a - ((alpha * a + 255) >> 8).
  const int alphas[][3] = {{128, 0, 128}, {128, 255, 255}, {0, 77, 77}, {254, 254, 255}, {100, 100, 160}};
  // {254, 254, 255}: 508 - ((64516 + 255) >> 8) = 508 - 253 = 255. {100, 100, 160}: 200 - (10255
  // >> 8) = 200 - 40 = 160.
  for (const auto& row : alphas)
  {
    uint8_t rgba[4] = {0, 0, 0, (uint8_t)row[1]};
    BLENDERRGBA<GRPBUFFERCOLORRGBA8, GRPBUFFERCOLORORDER_RGBA>::Blend(rgba, 0, 0, 0, row[0]);
    EXPECT_EQ(rgba[3], row[2]) << row[0] << " over " << row[1];
  }
}

TEST(GRPRECTBASE, ValuesAndSet)
{
  GRPRECTBASE<int> empty;
  EXPECT_EQ(empty.x1 | empty.y1 | empty.x2 | empty.y2, 0);
  GRPRECTBASE<int> rect(1, 2, 3, 4), copy;
  copy = rect;
  // The digits of 4321 check x1 = 1, y1 = 2, x2 = 3 and y2 = 4 in one comparison.
  EXPECT_EQ(copy.x1 + copy.y1 * 10 + copy.x2 * 100 + copy.y2 * 1000, 4321);
  copy.Set(-1, -2, 5, 6);
  EXPECT_EQ(copy.x1, -1);
  EXPECT_EQ(copy.y2, 6);
}
