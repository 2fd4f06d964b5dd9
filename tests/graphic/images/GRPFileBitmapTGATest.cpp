// TGA files made by Pillow (plain and run-length encoded, either row origin)
// read back to the pixels ImageMagick decodes; files we write reopen
// identically; 8- and 16-bit, colour-mapped and broken files are refused.
#include <fstream>

#include "ImageFileTools.h"
#include "graphic/images/GRPFileBitmapTGA.h"

namespace
{

class GRPFILEBITMAPTGATEST : public ImageFileTest
{
 protected:
  // Saves a w x h image through Pillow: the pattern with runs of one colour
  // in the left half of each row, in the given mode and save options.
  void MakeWithPillow(const std::string& name, int w, int h, const std::string& mode, const std::string& options)
  {
    // The raw RGBA pattern Pillow starts from.
    std::string raw = WriteRaw(name + ".raw", w, h, true);
    // Script arguments: 1 raw file, 2 and 3 the size, 4 output, 5 mode; options is pasted into the
    // save call as Python keyword arguments. For w = 11, columns 0 to 4 of row y all become (10y,
    // 200, 30, 255 - y), giving runs for the encoder.
    std::string script =
        "import sys\nfrom PIL import Image\n"
        "w, h = int(sys.argv[2]), int(sys.argv[3])\n"
        "im = Image.frombytes('RGBA', (w, h), open(sys.argv[1], 'rb').read())\n"
        "for y in range(h):\n"
        "  for x in range(w // 2):\n"
        "    im.putpixel((x, y), (10 * y, 200, 30, 255 - y))\n"
        "im.convert(sys.argv[5]).save(sys.argv[4], " +
        options + ")\n";
    // A fatal failure here ends only this helper; the calling test carries on.
    ASSERT_EQ(RunPython(folder.path, script,
                        "'" + raw + "' " + std::to_string(w) + " " + std::to_string(h) + " '" + Path(name) + "' " + mode),
              "")
        << name;
  }
};

}  // namespace

TEST_F(GRPFILEBITMAPTGATEST, ReadsWhatPillowWrites)
{
  // Pillow's orientation -1 stores rows bottom-up and 1 top-down.
  const struct
  {
    const char* name;
    const char* mode;
    const char* options;
    GRPPROPERTYMODE bitmapmode;
  } table[] = {
      {"plain24.tga", "RGB", "compression=None, orientation=-1", 6},
      {"plain32.tga", "RGBA", "compression=None, orientation=-1", 8},
      {"top32.tga", "RGBA", "compression=None, orientation=1", 8},
      {"rle24.tga", "RGB", "compression='tga_rle', orientation=-1", 6},
      {"rle32.tga", "RGBA", "compression='tga_rle', orientation=-1", 8},
      {"rletop32.tga", "RGBA", "compression='tga_rle', orientation=1", 8},
  };
  // Pixels of the first 32-bit file; each later 32-bit file must match them.
  std::vector<uint32_t> first;
  for (const auto& row : table)
  {
    MakeWithPillow(row.name, 11, 7, row.mode, row.options);
    auto bitmap = Load(Path(row.name));
    ASSERT_NE(bitmap, nullptr) << row.name;
    EXPECT_EQ(bitmap->GetMode(), row.bitmapmode);
    SCOPED_TRACE(row.name);
    ExpectPixels(bitmap.get(), Decoded(Path(row.name)), 0, true);
    // Every 32-bit variant is the same picture.
    if (row.bitmapmode == 8)
    {
      if (first.empty())
        first = Pixels(bitmap.get());
      EXPECT_EQ(Pixels(bitmap.get()), first);
    }
  }
  std::string rle = TempFolder::ReadText(Path("rle32.tga"));
  std::string top = TempFolder::ReadText(Path("top32.tga"));
  // Byte 2 is the image type, 10 for run-length true colour; bit 0x20 of byte 17 marks rows stored
  // from the top.
  EXPECT_EQ(rle[2], 10);
  EXPECT_EQ(top[17] & 0x20, 0x20);
}

TEST_F(GRPFILEBITMAPTGATEST, WrittenFilesReopenIdentically)
{
  std::unique_ptr<GRPBITMAP> bitmap(PatternBitmap(factory, 9, 4, 9, true));
  ASSERT_TRUE(Save(Path("ours.tga"), bitmap.get()));
  ASSERT_TRUE(MakeWithConvert("reference.png", 9, 4, true, "-alpha on", "PNG32:"));
  // ImageMagick compares stored rows; -auto-orient first applies the file's
  // bottom-left origin.
  ASSERT_TRUE(Convert("'" + Path("ours.tga") + "' -auto-orient PNG32:'" + Path("ours.png") + "'"));
  // compare prints the differing-pixel count on stderr; 0 means identical.
  FILE* pipe = popen(("/usr/bin/compare -metric AE '" + Path("ours.png") + "' '" + Path("reference.png") + "' null: 2>&1").c_str(), "r");
  char answer[64] = {0};
  size_t got = fread(answer, 1, sizeof(answer) - 1, pipe);
  pclose(pipe);
  EXPECT_EQ(std::string(answer, got), "0");

  std::string script =
      "import sys\nfrom PIL import Image\n"
      "im = Image.open(sys.argv[1])\n"
      "open(sys.argv[2], 'wb').write(im.convert('RGBA').tobytes())\n";
  ASSERT_EQ(RunPython(folder.path, script, "'" + Path("ours.tga") + "' '" + Path("pillow.raw") + "'"), "");
  // Pillow's decoding of our file must equal our pixels exactly.
  ExpectPixels(bitmap.get(), TempFolder::ReadText(Path("pillow.raw")), 0, true);

  auto back = Load(Path("ours.tga"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Pixels(back.get()), Pixels(bitmap.get()));

  std::unique_ptr<GRPBITMAP> small(factory.CreateBitmap(2, 2, 8));
  GRPBUFFERCOLORRGBA8 colour(1, 2, 3, 4);
  small->PutPixel(0, 1, &colour);
  ASSERT_TRUE(Save(Path("small.tga"), small.get()));
  std::string bytes = TempFolder::ReadText(Path("small.tga"));
  // 34 bytes: an 18-byte header and four 4-byte pixels, with no image ID, colour map or footer.
  ASSERT_EQ(bytes.size(), 34u);
  // Type 2 is uncompressed true colour, 32 bits per pixel, and descriptor 8 gives eight alpha bits
  // with the origin bit clear, so rows run from the bottom.
  EXPECT_EQ(bytes[2], 2);
  EXPECT_EQ(bytes[16], 32);
  EXPECT_EQ(bytes[17], 8);
  // The first stored pixel is the one put at (0, 1), in blue, green, red, alpha order.
  EXPECT_EQ(bytes.substr(18, 4), std::string("\x03\x02\x01\x04", 4));

  // Sizes past the 16-bit header fields are refused, with no file made.
  std::unique_ptr<GRPBITMAP> wide(factory.CreateBitmap(70000, 1, 6));
  ASSERT_NE(wide, nullptr);
  // 70000 does not fit the 16-bit width field.
  EXPECT_FALSE(Save(Path("wide.tga"), wide.get()));
  EXPECT_FALSE(std::ifstream(Path("wide.tga")).good());
}

TEST_F(GRPFILEBITMAPTGATEST, RefusesWhatItCannotShow)
{
  MakeWithPillow("gray.tga", 6, 4, "L", "compression=None");
  MakeWithPillow("mapped.tga", 6, 4, "P", "compression=None");
  MakeWithPillow("good.tga", 6, 4, "RGBA", "compression=None, orientation=-1");
  MakeWithPillow("goodrle.tga", 6, 4, "RGBA", "compression='tga_rle', orientation=-1");
  std::string good = TempFolder::ReadText(Path("good.tga"));
  std::string rle = TempFolder::ReadText(Path("goodrle.tga"));
  // Both bases must load, so each refusal below comes from its own change.
  ASSERT_NE(Load(Path("good.tga")), nullptr);
  ASSERT_NE(Load(Path("goodrle.tga")), nullptr);

  auto patched = [&](size_t offset, char value) {
    std::string bytes = good;
    bytes[offset] = value;
    return bytes;
  };
  // Byte 16 is pixel depth, 17 the descriptor whose low bits count alpha bits, 2 the image type (1
  // colour-mapped, 9 colour-mapped run-length); data.tga stops one byte short of the 6 x 4 x 4
  // pixel bytes after the header and ID field.
  const struct
  {
    const char* name;
    std::string bytes;
  } table[] = {
      {"gray.tga", TempFolder::ReadText(Path("gray.tga"))},
      {"mapped.tga", TempFolder::ReadText(Path("mapped.tga"))},
      {"sixteen.tga", patched(16, 16)},
      {"onebitalpha.tga", patched(17, 1)},
      {"type1.tga", patched(2, 1)},
      {"type9.tga", patched(2, 9)},
      {"empty.tga", ""},
      {"header.tga", good.substr(0, 10)},
      {"data.tga", good.substr(0, 18 + (uint8_t)good[0] + 6 * 4 * 4 - 1)},
      {"rledata.tga", rle.substr(0, 30)},
      {"rleheader.tga", rle.substr(0, 19)},
  };
  for (const auto& row : table)
  {
    TempFolder::WriteText(Path(row.name), row.bytes);
    EXPECT_EQ(Load(Path(row.name)), nullptr) << row.name;
  }
}

TEST_F(GRPFILEBITMAPTGATEST, PacketsLandAtTheirOwnPixels)
{
  // 4 x 1, 24 bits, encoded: a raw packet of two pixels, a run of three
  // reaching one past the last pixel (cut short there).
  std::string bytes(18, '\0');
  // Type 10, width 4 at offset 12, height 1 at 14, 24 bits at 16.
  bytes[2] = 10;
  bytes[12] = 4;
  bytes[14] = 1;
  bytes[16] = 24;
  // 0x01 has the top bit clear: a raw packet of 1 + 1 = 2 pixels, 1 2 3 and 4 5 6. 0x82 has it
  // set: a run of 2 + 1 = 3 copies of 7 8 9, of which only two fit.
  bytes += {(char)0x01, 1, 2, 3, 4, 5, 6, (char)0x82, 7, 8, 9};
  GRPFILEBITMAPTGA decoder;
  ASSERT_TRUE(decoder.Decode((const uint8_t*)bytes.data(), bytes.size()));
  ASSERT_EQ(decoder.GetDecodedSize(), 12u);
  // 4 pixels of 3 bytes each, turned from blue, green, red into red, green, blue.
  const uint8_t expected[12] = {3, 2, 1, 6, 5, 4, 9, 8, 7, 9, 8, 7};
  EXPECT_EQ(std::string((const char*)decoder.GetDecodedBlock(), 12), std::string((const char*)expected, 12));

  EXPECT_TRUE(decoder.SetPosition(0));
  EXPECT_TRUE(decoder.SetPosition(-1, 2));
  EXPECT_FALSE(decoder.SetPosition(1, 2));
  EXPECT_FALSE(decoder.SetPosition(-1, 0));

  GRPBUFFERCOLORRGBA8 colour;
  // Read little-endian the word is 0x7FE0: top bit 0, then red 11111, green 11111, blue 00000;
  // each five-bit 31 becomes 0xF8 and alpha comes out 255 regardless of the top bit.
  const uint8_t word[2] = {0xE0, 0x7F};
  ASSERT_TRUE(GRPFILEBITMAPTGA::ConvertPixel(3, word, colour));
  EXPECT_EQ(colour, GRPBUFFERCOLORRGBA8(0xF8, 0xF8, 0, 255));
  EXPECT_FALSE(GRPFILEBITMAPTGA::ConvertPixel(3, nullptr, colour));
}
