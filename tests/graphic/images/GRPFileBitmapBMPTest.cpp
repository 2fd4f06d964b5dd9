// BMP files made by ImageMagick and Pillow read back to the pixels those
// tools decode; files we write reopen identically in both; broken files are
// refused.
#include <cstring>

#include "ImageFileTools.h"
#include "graphic/images/GRPFileBitmapBMP.h"

namespace
{

// Stores value little-endian over four bytes at offset, the layout of BMP header fields, so
// (uint32_t)-4 becomes FC FF FF FF; the string must already hold offset + 4 bytes, since
// operator[] does not grow it.
class GRPFILEBITMAPBMPTEST : public ImageFileTest
{
};

void Put32(std::string& bytes, size_t offset, uint32_t value)
{
  // Shifts of 0, 8, 16 and 24 put the lowest byte first.
  for (int c = 0; c < 4; c++)
    bytes[offset + c] = (char)(value >> (8 * c));
}

}  // namespace

TEST_F(GRPFILEBITMAPBMPTEST, ReadsWhatImageMagickWrites)
{
  // Masks the reference pixels go through: 0xFF keeps all eight bits, 0xF8 the top five of each
  // channel for ARGB1555, and RGB565 keeps five for red and blue and six (0xFC) for green.
  const uint8_t full[3] = {0xFF, 0xFF, 0xFF}, five[3] = {0xF8, 0xF8, 0xF8}, sixgreen[3] = {0xF8, 0xFC, 0xF8};
  const struct
  {
    const char* name;
    int w, h;
    const char* options;
    const char* prefix;
    GRPPROPERTYMODE mode;
    const uint8_t* masks;
  } table[] = {
      {"odd24.bmp", 5, 3, "-alpha off -type TrueColor", "BMP3:", 6, full},
      {"wide24.bmp", 7, 4, "-alpha off -type TrueColor", "", 6, full},
      {"rgba32.bmp", 6, 3, "-alpha on", "", 8, full},
      {"rgb565.bmp", 5, 4, "-alpha off -define bmp:subtype=RGB565", "", 4, sixgreen},
      {"argb1555.bmp", 3, 5, "-alpha on -define bmp:subtype=ARGB1555", "", 3, five},
  };
  for (const auto& row : table)
  {
    ASSERT_TRUE(MakeWithConvert(row.name, row.w, row.h, false, row.options, row.prefix)) << row.name;
    auto bitmap = Load(Path(row.name));
    ASSERT_NE(bitmap, nullptr) << row.name;
    EXPECT_EQ(bitmap->GetMode(), row.mode) << row.name;
    SCOPED_TRACE(row.name);
    // ImageMagick scales 5- and 6-bit channels to 8 bits; the bitmap keeps
    // their top bits, so the reference is compared through the same masks.
    ExpectPixels(bitmap.get(), Decoded(Path(row.name)), 0, false, row.masks);
    // Every row, the ones made with -alpha on included, must load with each pixel fully opaque.
    for (int y = 0; y < bitmap->GetHeight(); y++)
      for (int x = 0; x < bitmap->GetWidth(); x++)
        ASSERT_EQ(PixelOf(bitmap.get(), x, y).a, 255);
  }
}

// A 32-bit pixel's alpha acts as coverage over the zeroed bitmap.
TEST_F(GRPFILEBITMAPBMPTEST, AlphaOfThirtyTwoBitFilesIsCoverage)
{
  std::string script =
      "import sys\nfrom PIL import Image\n"
      "im = Image.new('RGBA', (3, 1))\n"
      "im.putdata([(200, 100, 50, 255), (200, 100, 50, 0), (200, 100, 50, 128)])\n"
      "im.save(sys.argv[1])\n";
  // The script prints nothing when the save works, so any text coming back fails here.
  ASSERT_EQ(RunPython(folder.path, script, "'" + Path("alpha.bmp") + "'"), "");
  auto bitmap = Load(Path("alpha.bmp"));
  ASSERT_NE(bitmap, nullptr);
  // Alpha 255 keeps the colour, alpha 0 gives transparent black, and alpha 128 turns 200, 100, 50
  // into 50, 25, 12 with alpha 64.
  EXPECT_EQ(PixelOf(bitmap.get(), 0, 0), GRPBUFFERCOLORRGBA8(200, 100, 50, 255));
  EXPECT_EQ(PixelOf(bitmap.get(), 1, 0), GRPBUFFERCOLORRGBA8(0, 0, 0, 0));
  EXPECT_EQ(PixelOf(bitmap.get(), 2, 0), GRPBUFFERCOLORRGBA8(50, 25, 12, 64));
}

TEST_F(GRPFILEBITMAPBMPTEST, WrittenFilesReopenIdentically)
{
  std::unique_ptr<GRPBITMAP> bitmap(PatternBitmap(factory, 5, 3, 8));
  ASSERT_TRUE(Save(Path("ours.bmp"), bitmap.get()));
  ASSERT_TRUE(MakeWithConvert("reference.png", 5, 3, false, ""));
  // compare prints its absolute-error count, the number of differing pixels, on stderr, hence
  // 2>&1; the answer must be exactly 0.
  std::string command = "/usr/bin/compare -metric AE '" + Path("ours.bmp") + "' '" + Path("reference.png") + "' null: 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  char answer[64] = {0};
  size_t got = fread(answer, 1, sizeof(answer) - 1, pipe);
  pclose(pipe);
  EXPECT_EQ(std::string(answer, got), "0");

  std::string script =
      "import sys\nfrom PIL import Image\n"
      "im = Image.open(sys.argv[1])\n"
      "sys.stdout.write(str(im.size) + ' ' + im.convert('RGBA').tobytes().hex())\n";
  std::string expected = "(5, 3) ";
  // Hex-encodes the pattern bytes in lower case, high nibble first, to match what bytes.hex()
  // prints after the size.
  for (unsigned char c : PatternBytes(5, 3, false))
  {
    const char* hex = "0123456789abcdef";
    expected += hex[c >> 4];
    expected += hex[c & 15];
  }
  EXPECT_EQ(RunPython(folder.path, script, "'" + Path("ours.bmp") + "'"), expected);

  // The written layout: 32 bits, no compression, 2835 pixels per metre, data
  // at 54, rows from the bottom in blue, green, red, alpha order.
  std::unique_ptr<GRPBITMAP> small(factory.CreateBitmap(2, 2, 6));
  GRPBUFFERCOLORRGBA8 red(255, 0, 0, 255);
  small->PutPixel(0, 1, &red);
  ASSERT_TRUE(Save(Path("small.bmp"), small.get()));
  std::string bytes = TempFolder::ReadText(Path("small.bmp"));
  // 70 bytes: the 54-byte header and four pixels of four bytes, with no palette.
  ASSERT_EQ(bytes.size(), 70u);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  EXPECT_EQ((uint8_t)bytes[10], 54);
  EXPECT_EQ((uint8_t)bytes[28], 32);
  EXPECT_EQ((uint8_t)bytes[30], 0);
  // The horizontal resolution is a 32-bit field at 38; its two low bytes must make 2835.
  EXPECT_EQ((uint8_t)bytes[38] | ((uint8_t)bytes[39] << 8), 2835);
  // The file's first pixel must be the red one put at (0, 1), stored as 00 00 FF FF.
  EXPECT_EQ(bytes.substr(54, 4), std::string("\x00\x00\xff\xff", 4));
}

TEST_F(GRPFILEBITMAPBMPTEST, TopDownFilesAndRowPadding)
{
  // ImageMagick writes bottom-up rows padded to four bytes; a negative height in
  // the header turns the same rows into a top-down file.
  ASSERT_TRUE(MakeWithConvert("rows.bmp", 3, 4, false, "-alpha off -type TrueColor", "BMP3:"));
  std::string bytes = TempFolder::ReadText(Path("rows.bmp"));
  auto bitmap = Load(Path("rows.bmp"));
  ASSERT_NE(bitmap, nullptr);
  auto upright = Pixels(bitmap.get());

  // Writes -4 over the height at offset 22; the rows stay as ImageMagick stored them, 12 bytes
  // each, 9 of pixels and 3 of padding.
  Put32(bytes, 22, (uint32_t)-4);
  TempFolder::WriteText(Path("topdown.bmp"), bytes);
  auto flipped = Load(Path("topdown.bmp"));
  ASSERT_NE(flipped, nullptr);
  ASSERT_TRUE(bitmap->FlipVertical());
  EXPECT_EQ(Pixels(flipped.get()), Pixels(bitmap.get()));
  // Guards against a symmetric picture, where the flip check above would prove nothing.
  EXPECT_NE(Pixels(flipped.get()), upright);
}

TEST_F(GRPFILEBITMAPBMPTEST, RefusesBrokenFiles)
{
  ASSERT_TRUE(MakeWithConvert("good.bmp", 6, 5, false, "-alpha off -type TrueColor", "BMP3:"));
  std::string good = TempFolder::ReadText(Path("good.bmp"));
  // The base file must load, so each refusal below comes from its own cut or patch.
  ASSERT_NE(Load(Path("good.bmp")), nullptr);

  // Copies the good file and overwrites four bytes at offset, leaving good untouched for the next
  // row.
  auto patched = [&](size_t offset, uint32_t value) {
    std::string bytes = good;
    Put32(bytes, offset, value);
    return bytes;
  };
  // Patched offsets are 10 data offset, 18 width, 22 height and 28 bit count; the four-byte write
  // at 28 also zeroes the two bytes after it. 0x80000000 read as signed is the most negative
  // height.
  const struct
  {
    const char* name;
    std::string bytes;
  } table[] = {
      {"empty.bmp", ""},
      {"header.bmp", good.substr(0, 30)},
      {"data.bmp", good.substr(0, good.size() - 7)},
      {"signature.bmp", "XM" + good.substr(2)},
      {"zerowidth.bmp", patched(18, 0)},
      {"negativewidth.bmp", patched(18, (uint32_t)-6)},
      {"zeroheight.bmp", patched(22, 0)},
      {"hugewidth.bmp", patched(18, 0x7FFFFFFF)},
      {"hugeheight.bmp", patched(22, 0x80000000u)},
      {"bigsquare.bmp", patched(22, 60000) /* rows the file does not hold */},
      {"offset.bmp", patched(10, 0xFFFFFFF0u)},
      {"depth.bmp", patched(28, 8)},
  };
  for (const auto& row : table)
  {
    TempFolder::WriteText(Path(row.name), row.bytes);
    EXPECT_EQ(Load(Path(row.name)), nullptr) << row.name;
  }

  // An 8-bit file with its colour table is parsed whole and still refused.
  ASSERT_TRUE(MakeWithConvert("palette.bmp", 6, 5, false, "-alpha off -type Palette", "BMP3:"));
  // Opened directly to see the header the loader reads before refusing; the header is still read
  // after Close.
  GRPFILEBITMAPBMP reader;
  XPATH path(Path("palette.bmp").c_str());
  GRPFILEBITMAPBMPHEADER header;
  ASSERT_TRUE(reader.Open(path));
  ASSERT_TRUE(reader.ReadHeader(&header));
  reader.Close();
  EXPECT_EQ(header.GetBitsPerPixel(), 8);
  EXPECT_GT(header.GetPaletteSize(), 0u);
  // With the palette size above zero, this holds only when the file declares its colour count and
  // the table holds exactly that many.
  EXPECT_EQ(header.GetPaletteSize(), header.GetColorsUsed() ? header.GetColorsUsed() : 0u);
  EXPECT_EQ(Load(Path("palette.bmp")), nullptr);
}

TEST_F(GRPFILEBITMAPBMPTEST, ColourTableKeepsTheFirst256Entries)
{
  // A 54-byte header declaring 300 colours, then 300 entries and no pixels.
  std::string bytes(54, '\0');
  bytes[0] = 'B';
  bytes[1] = 'M';
  // Offsets 14, 18, 22, 28 and 46 get info header size 40, width 1, height 1, 8 bits per pixel and
  // 300 colours used; the data offset at 10 stays 0.
  Put32(bytes, 14, 40);
  Put32(bytes, 18, 1);
  Put32(bytes, 22, 1);
  bytes[28] = 8;
  Put32(bytes, 46, 300);
  // Entry c is stored blue, green, red, reserved: blue the low byte of c, green its high byte, red
  // 7, reserved 0.
  for (int c = 0; c < 300; c++)
    bytes += {(char)c, (char)(c >> 8), (char)7, (char)0};
  TempFolder::WriteText(Path("many.bmp"), bytes);
  GRPFILEBITMAPBMP reader;
  XPATH path(Path("many.bmp").c_str());
  GRPFILEBITMAPBMPHEADER header;
  ASSERT_TRUE(reader.Open(path));
  ASSERT_TRUE(reader.ReadHeader(&header));
  reader.Close();
  EXPECT_EQ(header.GetPaletteSize(), 256u);
  GRPBUFFERCOLORRGBA8 colour;
  // Entry 255 is stored as 255, 0, 7, 0 and comes back as red 7, green 0, blue 255, with alpha 0
  // from the reserved byte.
  ASSERT_TRUE(header.GetPaletteColor(255, colour));
  EXPECT_EQ(colour, GRPBUFFERCOLORRGBA8(7, 0, 255, 0));
  header.DeletePalette();
  EXPECT_FALSE(header.GetPaletteColor(0, colour));
}
