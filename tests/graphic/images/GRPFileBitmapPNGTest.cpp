// PNG files made by ImageMagick read back to the pixels it decodes; files we
// write reopen identically; other colour types and broken files are refused.
#include "ImageFileTools.h"

namespace
{

class GRPFILEBITMAPPNGTEST : public ImageFileTest
{
 protected:
  // Runs a shell command with stderr folded into stdout and returns at most 255 bytes of what it
  // printed; compare writes its pixel count on stderr.
  std::string Answer(const std::string& command)
  {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    char answer[256] = {0};
    size_t got = fread(answer, 1, sizeof(answer) - 1, pipe);
    pclose(pipe);
    return std::string(answer, got);
  }
};

}  // namespace

TEST_F(GRPFILEBITMAPPNGTEST, ReadsWhatImageMagickWrites)
{
  // The prefix sets ImageMagick's PNG flavour: PNG24 colour only, PNG32 with alpha, PNG64 sixteen
  // bits a sample.
  const struct
  {
    const char* name;
    int w, h;
    bool alpha;
    const char* options;
    const char* prefix;
  } table[] = {
      {"rgb.png", 7, 5, false, "-alpha off", "PNG24:"},
      {"rgba.png", 6, 4, true, "-alpha on", "PNG32:"},
      {"interlaced.png", 13, 11, false, "-alpha off -interlace PNG", "PNG24:"},
      {"interlacedalpha.png", 9, 10, true, "-alpha on -interlace PNG", "PNG32:"},
      // Sixteen bits per sample come back reduced to eight.
      {"deep.png", 5, 3, true, "-alpha on -depth 16", "PNG64:"},
  };
  for (const auto& row : table)
  {
    ASSERT_TRUE(MakeWithConvert(row.name, row.w, row.h, row.alpha, row.options, row.prefix)) << row.name;
    auto bitmap = Load(Path(row.name));
    ASSERT_NE(bitmap, nullptr) << row.name;
    // Mode 8 for every row, those without alpha included.
    EXPECT_EQ(bitmap->GetMode(), 8u);
    SCOPED_TRACE(row.name);
    ExpectPixels(bitmap.get(), Decoded(Path(row.name)), 0, true);
  }
  // identify prints None for a file without interlacing, so this checks the interlaced row really
  // is interlaced.
  EXPECT_NE(Answer("/usr/bin/identify -format %[interlace] '" + Path("interlaced.png") + "'"), "None");
}

TEST_F(GRPFILEBITMAPPNGTEST, WrittenFilesReopenIdentically)
{
  std::unique_ptr<GRPBITMAP> bitmap(PatternBitmap(factory, 9, 6, 8, true));
  ASSERT_TRUE(Save(Path("ours.png"), bitmap.get()));
  ASSERT_TRUE(MakeWithConvert("reference.png", 9, 6, true, "-alpha on", "PNG32:"));
  // Zero differing pixels between our file and ImageMagick's of the same size.
  EXPECT_EQ(Answer("/usr/bin/compare -metric AE '" + Path("ours.png") + "' '" + Path("reference.png") + "' null:"), "0");

  std::string script =
      "import sys\nfrom PIL import Image\n"
      "im = Image.open(sys.argv[1])\n"
      "sys.stdout.write(im.mode + ' ' + str(im.size) + ' ' + im.tobytes().hex())\n";
  std::string expected = "RGBA (9, 6) ";
  for (unsigned char c : PatternBytes(9, 6, true))
  {
    // Lower-case hex, high nibble first, matching Python's bytes.hex().
    expected += "0123456789abcdef"[c >> 4];
    expected += "0123456789abcdef"[c & 15];
  }
  // Pillow must read our file as RGBA of the right size with exactly the pattern's bytes.
  EXPECT_EQ(RunPython(folder.path, script, "'" + Path("ours.png") + "'"), expected);

  // Ours reads ours back, alpha included, whatever the source mode.
  std::unique_ptr<GRPBITMAP> bgr(PatternBitmap(factory, 4, 3, 7));
  ASSERT_TRUE(Save(Path("bgr.png"), bgr.get()));
  auto back = Load(Path("bgr.png"));
  ASSERT_NE(back, nullptr);
  // A bitmap of another mode written and read back must give the same pixels.
  EXPECT_EQ(Pixels(back.get()), Pixels(bgr.get()));
}

TEST_F(GRPFILEBITMAPPNGTEST, RefusesOtherColourTypesAndBrokenFiles)
{
  const struct
  {
    const char* name;
    const char* options;
    const char* prefix;
  } refused[] = {
      {"gray.png", "-colorspace Gray -alpha off", "PNG8:"},
      {"graygray.png", "-colorspace Gray -alpha off -depth 8 -define png:color-type=0", "PNG:"},
      {"grayalpha.png", "-colorspace Gray -alpha on -define png:color-type=4", "PNG:"},
      {"palette.png", "-alpha off", "PNG8:"},
  };
  // Grey, grey with alpha and palette files are all refused, though each is a valid PNG.
  for (const auto& row : refused)
  {
    ASSERT_TRUE(MakeWithConvert(row.name, 6, 5, false, row.options, row.prefix)) << row.name;
    EXPECT_EQ(Load(Path(row.name)), nullptr) << row.name;
  }

  ASSERT_TRUE(MakeWithConvert("good.png", 40, 30, false, "-alpha off", "PNG24:"));
  // The valid base the broken variants are cut or patched from.
  std::string good = TempFolder::ReadText(Path("good.png"));
  std::string corrupt = good;
  // XOR with 0x55 flips four bits of one byte in the middle, leaving the length intact.
  corrupt[good.size() / 2] ^= 0x55;
  const struct
  {
    const char* name;
    std::string bytes;
  } broken[] = {
      {"empty.png", ""},
      {"signature.png", good.substr(0, 6)},
      {"notpng.png", "GIF89a" + good.substr(6)},
      {"header.png", good.substr(0, 20)},
      {"data.png", good.substr(0, good.size() / 2)},
      {"checksum.png", corrupt},
  };
  for (const auto& row : broken)
  {
    // Each broken variant is written under its own name and must load as null.
    TempFolder::WriteText(Path(row.name), row.bytes);
    EXPECT_EQ(Load(Path(row.name)), nullptr) << row.name;
  }

  // A PNG under a JPEG name goes to the JPEG reader, which refuses it.
  TempFolder::WriteText(Path("png.jpg"), good);
  EXPECT_EQ(Load(Path("png.jpg")), nullptr);
}
