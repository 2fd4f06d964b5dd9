// Whole-bitmap transforms: cut-outs, clones, flips, rotation, scaling and
// cropping, their sizes, pixels and failures.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ImageTestTools.h"

namespace
{

class GRPBITMAPTRANSFORM : public ::testing::Test
{
 protected:
  std::unique_ptr<GRPBITMAP> Make(int w, int h, GRPPROPERTYMODE mode, bool withalpha = false)
  {
    // The fixture owns each bitmap Make returns through the unique_ptr.
    return std::unique_ptr<GRPBITMAP>(PatternBitmap(factory, w, h, mode, withalpha));
  }
  GRPFACTORY factory;
};

}  // namespace

TEST_F(GRPBITMAPTRANSFORM, FlipsMirrorAndTwiceRestore)
{
  auto row = Make(3, 1, 6);
  auto a = PixelOf(row.get(), 0, 0), c = PixelOf(row.get(), 2, 0);
  ASSERT_TRUE(row->FlipHorizontal());
  EXPECT_EQ(PixelOf(row.get(), 0, 0), c);
  EXPECT_EQ(PixelOf(row.get(), 2, 0), a);

  auto column = Make(1, 3, 6);
  a = PixelOf(column.get(), 0, 0);
  c = PixelOf(column.get(), 0, 2);
  ASSERT_TRUE(column->FlipVertical());
  EXPECT_EQ(PixelOf(column.get(), 0, 0), c);
  EXPECT_EQ(PixelOf(column.get(), 0, 2), a);

  for (GRPPROPERTYMODE mode : {3u, 4u, 6u, 7u, 8u, 9u})
  {
    auto bitmap = Make(5, 4, mode);
    auto before = Pixels(bitmap.get());
    ASSERT_TRUE(bitmap->FlipHorizontal());
    ASSERT_TRUE(bitmap->FlipVertical());
    EXPECT_NE(Pixels(bitmap.get()), before) << mode;
    ASSERT_TRUE(bitmap->FlipVertical());
    ASSERT_TRUE(bitmap->FlipHorizontal());
    EXPECT_EQ(Pixels(bitmap.get()), before) << mode;
    EXPECT_EQ(bitmap->GetMode(), mode);
  }
}

TEST_F(GRPBITMAPTRANSFORM, SubBitmapAndCrop)
{
  auto bitmap = Make(4, 4, 6);
  // x2 and y2 are exclusive, so (1, 1, 3, 2) cuts 2 by 1 pixels whose origin is (1, 1).
  GRPRECTBASE<int> inside(1, 1, 3, 2);
  std::unique_ptr<GRPBITMAP> sub(bitmap->GetSubBitmap(&inside));
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->GetWidth(), 2);
  EXPECT_EQ(sub->GetHeight(), 1);
  EXPECT_EQ(PixelOf(sub.get(), 0, 0), PixelOf(bitmap.get(), 1, 1));
  EXPECT_EQ(PixelOf(sub.get(), 1, 0), PixelOf(bitmap.get(), 2, 1));

  // Cut out from (2, 2) to (6, 6), the 4 by 4 block reaches past the bitmap. Its outside part
  // reads opaque black, since mode 6 stores no alpha.
  GRPRECTBASE<int> across(2, 2, 6, 6);
  sub.reset(bitmap->GetSubBitmap(&across));
  ASSERT_NE(sub, nullptr);
  ASSERT_EQ(sub->GetWidth(), 4);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++)
    {
      GRPBUFFERCOLORRGBA8 want = (x + 2 < 4 && y + 2 < 4) ? PixelOf(bitmap.get(), x + 2, y + 2) : GRPBUFFERCOLORRGBA8(0, 0, 0, 255);
      EXPECT_EQ(PixelOf(sub.get(), x, y), want) << x << "," << y;
    }

  auto before = Pixels(bitmap.get());
  // The three rectangles are zero width, inverted, and one whose x2 - x1 does not fit in int. Each
  // is refused, and the bitmap is left unchanged.
  for (GRPRECTBASE<int> bad : {GRPRECTBASE<int>(2, 2, 2, 5), GRPRECTBASE<int>(3, 3, 1, 1), GRPRECTBASE<int>(-2147483647, 0, 2147483647, 1)})
  {
    EXPECT_EQ(bitmap->GetSubBitmap(&bad), nullptr);
    EXPECT_FALSE(bitmap->Crop(&bad));
  }
  EXPECT_EQ(bitmap->GetSubBitmap(nullptr), nullptr);
  EXPECT_EQ(Pixels(bitmap.get()), before);

  GRPRECTBASE<int> corner(1, 2, 4, 4);
  auto want = PixelOf(bitmap.get(), 1, 2);
  ASSERT_TRUE(bitmap->Crop(&corner));
  EXPECT_EQ(bitmap->GetWidth(), 3);
  EXPECT_EQ(bitmap->GetHeight(), 2);
  // The crop keeps 3 by 2 pixels, so the block shrinks to 3 × 2 × 3 = 18 bytes, and the old (1, 2)
  // becomes the origin.
  EXPECT_EQ(bitmap->GetBufferSize(), 3u * 2 * 3);
  EXPECT_EQ(PixelOf(bitmap.get(), 0, 0), want);
}

// Pixel-drawn results blend each pixel with its own alpha; clones move bytes.
TEST_F(GRPBITMAPTRANSFORM, HalfTransparentPixelsThroughEveryOperation)
{
  // Columns 1 and 2 get the half-transparent colour, the rest the opaque one.
  GRPBUFFERCOLORRGBA8 half(200, 100, 50, 128), opaque(9, 8, 7, 255);
  const std::pair<std::string, std::function<GRPBITMAP*(GRPBITMAP*)>> operations[] = {
      {"FlipHorizontal", [](GRPBITMAP* b) { return b->FlipHorizontal() ? b : nullptr; }},
      {"Rotate", [](GRPBITMAP* b) { return b->Rotate(0) ? b : nullptr; }},
      {"Scale", [](GRPBITMAP* b) { return b->Scale(4, 4) ? b : nullptr; }},
      {"Crop", [](GRPBITMAP* b) {
         GRPRECTBASE<int> all(0, 0, 4, 4);
         return b->Crop(&all) ? b : nullptr;
       }},
      {"GetSubBitmap", [](GRPBITMAP* b) {
         GRPRECTBASE<int> all(0, 0, 4, 4);
         return b->GetSubBitmap(&all);
       }},
      {"Clone", [](GRPBITMAP* b) { return b->Clone(); }},
  };
  for (const auto& operation : operations)
  {
    auto bitmap = Make(4, 4, 8);
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < 4; x++)
        bitmap->PutPixel(x, y, (x == 1 || x == 2) ? &half : &opaque);
    GRPBITMAP* result = operation.second(bitmap.get());
    ASSERT_NE(result, nullptr) << operation.first;
    // 50, 25, 12 and alpha 64 are the floor rule onto an empty pixel at alpha 64: 200 × 64 / 256 =
    // 50, 100 gives 25, and 50 gives 12.5 floored to 12. A clone copies bytes, so it keeps the
    // colour exactly.
    GRPBUFFERCOLORRGBA8 expected = operation.first == "Clone" ? half : GRPBUFFERCOLORRGBA8(50, 25, 12, 64);
    EXPECT_EQ(ColourText(PixelOf(result, 1, 0)), ColourText(expected)) << operation.first;
    EXPECT_EQ(PixelOf(result, 0, 0), opaque) << operation.first;
    // GetSubBitmap and Clone return new bitmaps, which are deleted here; the other operations
    // return the fixture's own bitmap.
    if (result != bitmap.get())
      delete result;
  }
}

TEST_F(GRPBITMAPTRANSFORM, RotateSizes)
{
  auto square = Make(4, 4, 6);
  auto before = Pixels(square.get());
  // A turn of 0 on an even square must leave every pixel in place.
  ASSERT_TRUE(square->Rotate(0));
  EXPECT_EQ(Pixels(square.get()), before);

  // An odd size leaves the last row and column unreached.
  auto odd = Make(3, 3, 6);
  ASSERT_TRUE(odd->Rotate(0));
  ASSERT_EQ(odd->GetWidth(), 3);
  ASSERT_EQ(odd->GetHeight(), 3);
  for (int c = 0; c < 3; c++)
  {
    // The pixels the turn never reaches read opaque black, since mode 6 stores no alpha.
    EXPECT_EQ(PixelOf(odd.get(), 2, c), GRPBUFFERCOLORRGBA8(0, 0, 0, 255));
    EXPECT_EQ(PixelOf(odd.get(), c, 2), GRPBUFFERCOLORRGBA8(0, 0, 0, 255));
  }
  EXPECT_EQ(PixelOf(odd.get(), 1, 1), PatternColour(1, 1));

  auto wide = Make(4, 2, 8);
  // A quarter turn swaps the sizes: 4 by 2 becomes 2 by 4.
  ASSERT_TRUE(wide->Rotate(90));
  EXPECT_EQ(wide->GetWidth(), 2);
  EXPECT_EQ(wide->GetHeight(), 4);

  // 45 degrees: the bounding box of the turned square.
  auto big = Make(10, 10, 6);
  // A 10 by 10 square turned 45 degrees spans 10 × √2 ≈ 14.1, giving 14 by 14. A NaN angle is
  // refused and leaves the size as it was.
  ASSERT_TRUE(big->Rotate(45));
  EXPECT_EQ(big->GetWidth(), 14);
  EXPECT_EQ(big->GetHeight(), 14);
  EXPECT_FALSE(big->Rotate(std::numeric_limits<float>::quiet_NaN()));
  EXPECT_EQ(big->GetWidth(), 14);
}

TEST_F(GRPBITMAPTRANSFORM, ScaleNearest)
{
  auto bitmap = Make(3, 2, 7);
  auto source = Pixels(bitmap.get());
  // Doubling each side makes every source pixel fill a 2 by 2 block, so target (x, y) shows source
  // (x / 2, y / 2).
  ASSERT_TRUE(bitmap->Scale(6, 4));
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 6; x++)
      EXPECT_EQ(PixelOf(bitmap.get(), x, y), PatternColour(x / 2, y / 2)) << x << "," << y;

  auto even = Make(6, 4, 3);
  auto reference = Make(6, 4, 3);
  // Halving keeps the source pixels at even x and y.
  ASSERT_TRUE(even->Scale(3, 2));
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 3; x++)
      EXPECT_EQ(PixelOf(even.get(), x, y), PixelOf(reference.get(), 2 * x, 2 * y));

  // Zero target: false, and the bitmap is left empty at that size.
  ASSERT_FALSE(bitmap->Scale(0, 4));
  // A refused zero-width scale still changes the size, unlike the refusals below.
  EXPECT_EQ(bitmap->GetWidth(), 0);
  EXPECT_EQ(bitmap->GetHeight(), 4);
  EXPECT_EQ(bitmap->GetBuffer(), nullptr);
  EXPECT_EQ(bitmap->Clone(), nullptr);

  auto kept = Make(2, 2, 6);
  // A negative width or 70000 is refused with the bitmap left at its old size.
  EXPECT_FALSE(kept->Scale(-1, 2));
  EXPECT_FALSE(kept->Scale(70000, 2));
  EXPECT_EQ(kept->GetWidth(), 2);
}

TEST_F(GRPBITMAPTRANSFORM, CloneAndCopyFromMoveBytes)
{
  auto bitmap = Make(5, 3, 9, true);
  // A clone keeps mode 9 and every byte of the source.
  std::unique_ptr<GRPBITMAP> clone(bitmap->Clone());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetMode(), 9u);
  ASSERT_EQ(clone->GetBufferSize(), bitmap->GetBufferSize());
  EXPECT_EQ(memcmp(clone->GetBuffer(), bitmap->GetBuffer(), bitmap->GetBufferSize()), 0);

  std::unique_ptr<GRPBITMAP> target(factory.CreateBitmap(1, 1, 9));
  // CopyFrom gives the target the source's size and pixels. Null and the target itself are
  // refused, and the copied content stays as it was.
  ASSERT_TRUE(target->CopyFrom(bitmap.get()));
  EXPECT_EQ(target->GetWidth(), 5);
  EXPECT_EQ(target->GetHeight(), 3);
  EXPECT_EQ(Pixels(target.get()), Pixels(bitmap.get()));
  EXPECT_FALSE(target->CopyFrom((GRPBITMAP*)nullptr));
  EXPECT_FALSE(target->CopyFrom(target.get()));
  EXPECT_EQ(Pixels(target.get()), Pixels(bitmap.get()));
}
