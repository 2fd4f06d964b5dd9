// JPEG files made by ImageMagick read back within two steps of the pixels
// it decodes; what we write decodes the same in Pillow; CMYK and broken
// files are refused.
#include <fstream>

#include "ImageFileTools.h"
#include "graphic/images/GRPFileBitmapJPG.h"

namespace
{

class GRPFILEBITMAPJPGTEST : public ImageFileTest
{
};

}  // namespace

TEST_F(GRPFILEBITMAPJPGTEST, ReadsWhatImageMagickWrites)
{
  const struct
  {
    const char* name;
    int w, h;
    const char* options;
  } table[] = {
      {"baseline.jpg", 21, 13, "-quality 90"},
      {"progressive.jpeg", 17, 19, "-quality 85 -interlace JPEG"},
      {"upper.JPG", 1, 1, "-quality 95"},
      // Gray files come out as RGB with three equal channels.
      {"gray.jpg", 9, 8, "-colorspace Gray -quality 90"},
  };
  for (const auto& row : table)
  {
    ASSERT_TRUE(MakeWithConvert(row.name, row.w, row.h, false, "-alpha off " + std::string(row.options))) << row.name;
    auto bitmap = Load(Path(row.name));
    ASSERT_NE(bitmap, nullptr) << row.name;
    EXPECT_EQ(bitmap->GetMode(), 6u);
    SCOPED_TRACE(row.name);
    ExpectPixels(bitmap.get(), Decoded(Path(row.name)), 2, true);
  }
}

TEST_F(GRPFILEBITMAPJPGTEST, TopStaysOnTopBothWays)
{
  ASSERT_TRUE(Convert("-size 16x16 xc:red -size 16x16 xc:blue -append -quality 95 '" + Path("halves.jpg") + "'"));
  auto bitmap = Load(Path("halves.jpg"));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_GT(PixelOf(bitmap.get(), 8, 0).r, 240);
  EXPECT_LT(PixelOf(bitmap.get(), 8, 0).b, 15);
  EXPECT_GT(PixelOf(bitmap.get(), 8, 31).b, 240);

  // Alpha is dropped on writing; what we write reads the same in Pillow.
  std::unique_ptr<GRPBITMAP> pattern(PatternBitmap(factory, 24, 16, 8, true));
  ASSERT_TRUE(Save(Path("ours.jpg"), pattern.get()));
  auto back = Load(Path("ours.jpg"));
  ASSERT_NE(back, nullptr);
  std::string script =
      "import sys\nfrom PIL import Image\n"
      "im = Image.open(sys.argv[1])\n"
      "sys.stdout.write(im.format + ' ' + im.mode + ' ' + str(im.size))\n"
      "open(sys.argv[2], 'wb').write(im.convert('RGBA').tobytes())\n";
  ASSERT_EQ(RunPython(folder.path, script, "'" + Path("ours.jpg") + "' '" + Path("pillow.raw") + "'"), "JPEG RGB (24, 16)");
  ExpectPixels(back.get(), TempFolder::ReadText(Path("pillow.raw")), 2, true);

  ASSERT_TRUE(Save(Path("halves-ours.jpg"), bitmap.get()));
  std::string written = Decoded(Path("halves-ours.jpg"));
  ASSERT_EQ(written.size(), 16u * 32 * 4);
  EXPECT_GT((uint8_t)written[8 * 4], 240);
  EXPECT_GT((uint8_t)written[(31 * 16 + 8) * 4 + 2], 240);

  // ".jpeg" is read but not written.
  EXPECT_FALSE(Save(Path("ours.jpeg"), pattern.get()));
  EXPECT_FALSE(std::ifstream(Path("ours.jpeg")).good());
}

TEST_F(GRPFILEBITMAPJPGTEST, RefusesCMYKAndBrokenFiles)
{
  ASSERT_TRUE(MakeWithConvert("cmyk.jpg", 8, 8, false, "-alpha off -colorspace CMYK -quality 90"));
  EXPECT_EQ(Load(Path("cmyk.jpg")), nullptr);

  ASSERT_TRUE(MakeWithConvert("good.jpg", 64, 48, false, "-alpha off -quality 90"));
  std::string good = TempFolder::ReadText(Path("good.jpg"));
  const struct
  {
    const char* name;
    std::string bytes;
  } broken[] = {
      {"empty.jpg", ""},
      {"marker.jpg", good.substr(0, 2)},
      {"header.jpg", good.substr(0, 100)},
      {"text.jpg", "not a picture at all"},
  };
  for (const auto& row : broken)
  {
    TempFolder::WriteText(Path(row.name), row.bytes);
    EXPECT_EQ(Load(Path(row.name)), nullptr) << row.name;
  }

  // Cut inside the image data: the library fills the rest and warns.
  TempFolder::WriteText(Path("short.jpg"), good.substr(0, good.size() * 2 / 3));
  auto partial = Load(Path("short.jpg"));
  ASSERT_NE(partial, nullptr);
  EXPECT_EQ(partial->GetWidth(), 64);

  // Decoding into a block too small for the image is refused.
  GRPFILEBITMAPJPG reader;
  XPATH path(Path("good.jpg").c_str());
  ASSERT_TRUE(reader.Open(path));
  GRPFILEBITMAPJPGHEADER header;
  ASSERT_TRUE(reader.ReadHeader(&header));
  EXPECT_EQ(header.width, 64);
  EXPECT_EQ(header.size, 64u * 48 * 3);
  std::vector<uint8_t> small(100);
  EXPECT_FALSE(reader.Decode(small.data(), small.size()));
  std::vector<uint8_t> block(header.size);
  EXPECT_TRUE(reader.Decode(block.data(), block.size()));
  reader.Close();
}
