// Image decoding: a 2048 x 1536 PNG (RGBA) and JPEG (quality 90) read from
// disk by GRPFILEBITMAP into a bitmap, and by libpng and libjpeg-turbo
// directly into one block of rows, each in its natural output layout.
#include <benchmark/benchmark.h>

#include <jpeglib.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchData.h"
#include "graphic/images/GRPBitmap.h"
#include "graphic/images/GRPFactory.h"
#include "graphic/images/GRPFileBitmap.h"

namespace
{

// 2048 x 1536 is 3,145,728 pixels, the item count that each benchmark reports per iteration.
constexpr int kWidth = 2048;
constexpr int kHeight = 1536;

// A photograph-like picture: smooth gradients with a little noise, so both
// codecs compress it as they would a real image.
// The bitmaps come from the graphics factory the program installed at
// start-up, as the image readers' own do.
std::unique_ptr<GRPBITMAP> MakePicture()
{
  // Without an installed factory, or when the factory returns null, the picture is null;
  // PictureFile then leaves the name empty and every benchmark skips.
  std::unique_ptr<GRPBITMAP> bitmap(grpfactory ? grpfactory->CreateBitmap(kWidth, kHeight, GRPPROPERTYMODE_32_RGBA_8888)
                                               : nullptr);
  if (!bitmap) return bitmap;
  // A fixed seed gives the same picture, and so the same files, in every run.
  benchdata::SEQUENCE noise(7);
  for (int y = 0; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++)
    {
      // The same noise offset n is added to the red, green and blue channels of the pixel.
      int n = (int)noise.Below(9) - 4;
      // Each channel wraps through & 0xFF; for example, x = 0 with n = -4 gives red 252. Alpha is
      // 200 plus a value from 0 to 55, so it stays between 200 and 255.
      GRPBUFFERCOLORRGBA8 c((uint8_t)((x * 255 / kWidth + n) & 0xFF), (uint8_t)((y * 255 / kHeight + n) & 0xFF),
                            (uint8_t)(((x + y) / 16 + n) & 0xFF), (uint8_t)(200 + (x / 64 + y / 64) % 56));
      bitmap->PutPixel(x, y, &c);
    }
  return bitmap;
}

// The two files, written once per run into /tmp and removed at exit.
struct PICTUREFILES
{
  // Runs at exit as a function-local static; a name left empty after a failed write is skipped.
  ~PICTUREFILES()
  {
    if (!png.empty())
      std::remove(png.c_str());
    if (!jpg.empty())
      std::remove(jpg.c_str());
  }
  std::string png, jpg;
};

const std::string& PictureFile(const char* extension)
{
  static PICTUREFILES files;
  std::string& png = files.png;
  std::string& jpg = files.jpg;
  // The second character of the extension picks the name: ".png" gives 'p' and ".jpg" gives 'j'.
  std::string& name = extension[1] == 'p' ? png : jpg;
  if (name.empty())
  {
    std::unique_ptr<GRPBITMAP> picture = MakePicture();
    // An empty name is returned, and the next call tries to build the picture again.
    if (!picture) return name;
    // Both names are set together and both files are written at once, so the first call for either
    // extension leaves the other one ready as well.
    std::string base = "/tmp/qorbench-" + std::to_string(getpid());
    png = base + ".png";
    jpg = base + ".jpg";
    GRPFILEBITMAP front;
    XPATH pngpath(png.c_str()), jpgpath(jpg.c_str());
    // If either save fails, both names are cleared so that no benchmark reads a half-written pair.
    if (!front.Save(pngpath, picture.get()) || !front.Save(jpgpath, picture.get()))
      png.clear(), jpg.clear();
  }
  return name;
}

// A new front end is made and the decoded bitmap is deleted inside the timed loop, so opening,
// decoding and freeing are all timed.
void DecodeOurs(benchmark::State& state, const char* extension)
{
  const std::string& file = PictureFile(extension);
  if (file.empty())
  {
    state.SkipWithError("the pictures could not be written");
    return;
  }
  XPATH path(file.c_str());
  for (auto _ : state)
  {
    GRPFILEBITMAP front;
    GRPBITMAP* bitmap = front.Load(path);
    if (!bitmap)
    {
      state.SkipWithError("GRPFILEBITMAP failed to read the picture");
      return;
    }
    benchmark::DoNotOptimize(bitmap->GetBuffer());
    delete bitmap;
  }
  state.SetItemsProcessed((int64_t)state.iterations() * kWidth * kHeight);
}

void PNGReference(benchmark::State& state)
{
  const std::string& file = PictureFile(".png");
  if (file.empty())
  {
    state.SkipWithError("the pictures could not be written");
    return;
  }
  for (auto _ : state)
  {
    FILE* in = fopen(file.c_str(), "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    // libpng jumps back here when it fails to read; a missing file takes the same path on the
    // first pass.
    if (!in || setjmp(png_jmpbuf(png)))
    {
      state.SkipWithError("libpng failed to read the picture");
      png_destroy_read_struct(&png, &info, nullptr);
      if (in)
        fclose(in);
      return;
    }
    png_init_io(png, in);
    png_read_info(png, info);
    // No transforms are requested, so the rows keep the file's own layout, and rowbytes is read
    // from the file.
    png_read_update_info(png, info);
    size_t rowbytes = png_get_rowbytes(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    pixels.resize(rowbytes * height);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; y++)
      rows[y] = pixels.data() + y * rowbytes;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(in);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed((int64_t)state.iterations() * kWidth * kHeight);
}

void JPEGReference(benchmark::State& state)
{
  const std::string& file = PictureFile(".jpg");
  if (file.empty())
  {
    state.SkipWithError("the pictures could not be written");
    return;
  }
  for (auto _ : state)
  {
    FILE* in = fopen(file.c_str(), "rb");
    if (!in)
    {
      state.SkipWithError("the JPEG picture is missing");
      return;
    }
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, in);
    jpeg_read_header(&info, TRUE);
    // Set between the header and the start of decompression so that output is 3 components per
    // pixel, making the stride 2048 x 3 = 6144 bytes.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    size_t stride = (size_t)info.output_width * info.output_components;
    std::vector<uint8_t> pixels(stride * info.output_height);
    // jpeg_read_scanlines advances output_scanline, so each row lands at its own offset in the
    // single block.
    while (info.output_scanline < info.output_height)
    {
      JSAMPROW row = pixels.data() + info.output_scanline * stride;
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    fclose(in);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed((int64_t)state.iterations() * kWidth * kHeight);
}

// Registered at static initialisation; the extra argument is passed on to DecodeOurs, so one
// function serves both formats.
const bool registered = []
{
  benchmark::RegisterBenchmark("PNGDecode/ours", DecodeOurs, ".png")->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("PNGDecode/reference", PNGReference)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("JPEGDecode/ours", DecodeOurs, ".jpg")->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("JPEGDecode/reference", JPEGReference)->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
