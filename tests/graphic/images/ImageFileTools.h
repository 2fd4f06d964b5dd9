// Fixture of the image-file tests: the base and graphics factories, a fresh
// folder, raw pattern files, and ImageMagick and Pillow run at test time as
// the independent writers and readers of the formats.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ImageTestTools.h"
#include "Platforms/PlatformFactory.h"
#include "Platforms/TempFolder.h"
#include "Platforms/files/Python.h"
#include "graphic/images/GRPFileBitmap.h"

// ImageMagick's own program, not a wrapper that may stand earlier on PATH.
inline const char* ConvertProgram()
{
  return "/usr/bin/convert";
}

class ImageFileTest : public ::testing::Test
{
 protected:
  void SetUp() override
  {
    if (std::system("test -x /usr/bin/convert") != 0)
      GTEST_SKIP() << "ImageMagick is not installed";
  }

  std::string Path(const std::string& name) const { return folder / name; }

  // The pattern of PatternColour as raw bytes ("RGB" or "RGBA"), top row
  // first, the layout ImageMagick's rgb: and rgba: readers take.
  std::string WriteRaw(const std::string& name, int w, int h, bool withalpha)
  {
    TempFolder::WriteText(Path(name), PatternBytes(w, h, withalpha));
    return Path(name);
  }

  // Runs convert with the arguments; true when it succeeded.
  bool Convert(const std::string& arguments)
  {
    std::string command = std::string(ConvertProgram()) + " " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }

  // Makes an image file from the pattern through ImageMagick: w x h RGBA
  // pattern, then the options, then the output name after its format
  // prefix ("BMP3:", "PNG24:", or none).
  bool MakeWithConvert(const std::string& output, int w, int h, bool withalpha, const std::string& options,
                       const std::string& prefix = "")
  {
    std::string raw = WriteRaw(output + ".raw", w, h, withalpha);
    return Convert("-size " + std::to_string(w) + "x" + std::to_string(h) + " -depth 8 rgba:'" + raw + "' " + options + " " +
                   prefix + "'" + Path(output) + "'");
  }

  // The file's pixels as ImageMagick decodes them: RGBA, top row first.
  // ImageMagick keeps a file's row origin (TGA) as metadata: -auto-orient
  // turns the rows upright.
  std::string Decoded(const std::string& file)
  {
    std::string command = std::string(ConvertProgram()) + " '" + file + "' -auto-orient -depth 8 rgba:- 2>/dev/null";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
      return out;
    char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof(chunk), pipe)) > 0)
      out.append(chunk, got);
    pclose(pipe);
    return out;
  }

  std::unique_ptr<GRPBITMAP> Load(const std::string& file)
  {
    GRPFILEBITMAP front;
    XPATH path(file.c_str());
    return std::unique_ptr<GRPBITMAP>(front.Load(path));
  }

  bool Save(const std::string& file, GRPBITMAP* bitmap)
  {
    GRPFILEBITMAP front;
    XPATH path(file.c_str());
    return front.Save(path, bitmap);
  }

  // Compares the bitmap with reference RGBA bytes: each colour channel
  // masked by its mask, then within tolerance; alpha only when checkalpha.
  static void ExpectPixels(GRPBITMAP* bitmap, const std::string& reference, int tolerance, bool checkalpha,
                           const uint8_t masks[3] = nullptr)
  {
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(reference.size(), (size_t)bitmap->GetWidth() * bitmap->GetHeight() * 4);
    int mismatches = 0;
    for (int y = 0; y < bitmap->GetHeight(); y++)
      for (int x = 0; x < bitmap->GetWidth(); x++)
      {
        const uint8_t* want = (const uint8_t*)reference.data() + ((size_t)y * bitmap->GetWidth() + x) * 4;
        GRPBUFFERCOLORRGBA8 got = *bitmap->GetPixel(x, y);
        const uint8_t have[4] = {got.r, got.g, got.b, got.a};
        for (int c = 0; c < (checkalpha ? 4 : 3); c++)
        {
          int expected = masks && c < 3 ? (want[c] & masks[c]) : want[c];
          if (std::abs((int)have[c] - expected) > tolerance && mismatches++ < 5)
            ADD_FAILURE() << "pixel " << x << "," << y << " channel " << c << ": " << (int)have[c] << " against " << expected;
        }
      }
    EXPECT_EQ(mismatches, 0);
  }

  // The pattern as RGBA bytes, top row first.
  static std::string PatternBytes(int w, int h, bool withalpha)
  {
    std::string bytes;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
      {
        GRPBUFFERCOLORRGBA8 c = PatternColour(x, y, withalpha);
        bytes += {(char)c.r, (char)c.g, (char)c.b, (char)c.a};
      }
    return bytes;
  }

  // The first size bytes of a file into another file.
  void Truncate(const std::string& from, const std::string& to, size_t size)
  {
    std::string bytes = TempFolder::ReadText(from);
    TempFolder::WriteText(to, bytes.substr(0, size < bytes.size() ? size : bytes.size()));
  }

  PlatformFactory platform;
  GraphicsFactory graphics;
  TempFolder folder;
  GRPFACTORY factory;
};
