// The image-file front end: format by extension, stored paths and numbered
// series loaded as bitmap sequences.
#include <filesystem>
#include <fstream>

#include "ImageFileTools.h"
#include "graphic/images/GRPBitmapSequence.h"

namespace
{

// Adds nothing to ImageFileTest; the tests rely on its factory, its folder and the Path, Save,
// Load, PatternBitmap and Pixels helpers.
class GRPFILEBITMAPTEST : public ImageFileTest
{
};

}  // namespace

TEST_F(GRPFILEBITMAPTEST, PicksTheFormatByExtension)
{
  std::unique_ptr<GRPBITMAP> bitmap(PatternBitmap(factory, 4, 3, 8));
  // Writers by extension, in any case; each file is what its name says.
  const struct
  {
    const char* name;
    const char* format;
  } written[] = {{"a.PNG", "PNG"}, {"b.Jpg", "JPEG"}, {"c.bmp", "BMP3"}, {"d.TgA", "TGA"}};
  // Extensions are matched regardless of case, and each format string is what identify reports for
  // the file just written.
  for (const auto& row : written)
  {
    ASSERT_TRUE(Save(Path(row.name), bitmap.get())) << row.name;
    // identify prints the detected format name with no newline, so the bytes read compare exactly;
    // stderr is merged, so an error message fails the match.
    FILE* pipe = popen(("/usr/bin/identify -format %m '" + Path(row.name) + "' 2>&1").c_str(), "r");
    char answer[32] = {0};
    size_t got = fread(answer, 1, sizeof(answer) - 1, pipe);
    pclose(pipe);
    EXPECT_EQ(std::string(answer, got), row.format) << row.name;
    EXPECT_NE(Load(Path(row.name)), nullptr) << row.name;
  }

  // Unknown or missing extensions are refused, and so is .jpeg even though .Jpg is accepted; the
  // refused save leaves no file behind.
  for (const char* name : {"e.gif", "noextension", "f.jpeg", "g."})
    EXPECT_FALSE(Save(Path(name), bitmap.get())) << name;
  EXPECT_FALSE(std::filesystem::exists(Path("f.jpeg")));

  // A readable PNG under an unknown extension is not read.
  std::filesystem::copy_file(Path("a.PNG"), Path("a.gif"));
  EXPECT_EQ(Load(Path("a.gif")), nullptr);
  EXPECT_EQ(Load(Path("missing.png")), nullptr);

  // Without a stored path, Load and Save with no path argument fail, as do explicit null paths.
  GRPFILEBITMAP front;
  EXPECT_EQ(front.Load(), nullptr);
  EXPECT_FALSE(front.Save(bitmap.get()));
  EXPECT_EQ(front.Load((const XCHAR*)nullptr), nullptr);
  EXPECT_FALSE(front.Save((const XCHAR*)nullptr, bitmap.get()));
  XPATH stored(Path("stored.bmp").c_str());
  // The stored path serves the path-less Load and Save, and the BMP round trip keeps every pixel.
  GRPFILEBITMAP withpath(stored);
  EXPECT_TRUE(withpath.Save(bitmap.get()));
  std::unique_ptr<GRPBITMAP> back(withpath.Load());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Pixels(back.get()), Pixels(bitmap.get()));
  EXPECT_FALSE(withpath.Save((GRPBITMAP*)nullptr));
}

TEST_F(GRPFILEBITMAPTEST, LoadsNumberedSeries)
{
  std::unique_ptr<GRPBITMAP> bitmap(PatternBitmap(factory, 3, 2, 8));
  for (int c = 0; c < 5; c++)
    ASSERT_TRUE(Save(Path("frame" + std::to_string(c) + ".png"), bitmap.get()));
  XPATH folderpath((folder.path + "/").c_str());
  GRPFILEBITMAP front(folderpath);
  const struct
  {
    int first, end, frames;
  } table[] = {{0, -1, 5}, {0, 3, 3}, {2, -1, 3}, {3, 3, 0}, {4, 1, 0}, {7, -1, 0}};
  for (const auto& row : table)
  {
    std::unique_ptr<GRPBITMAPSEQUENCE> sequence(front.LoadSequence(u"frame%d.png", row.first, row.end));
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->GetNFrames(), row.frames) << row.first << " " << row.end;
  }
  std::filesystem::remove(Path("frame2.png"));
  // With frame2 gone, the series from 0 stops at the gap: frames 0 and 1 load, so the count is 2.
  std::unique_ptr<GRPBITMAPSEQUENCE> gap(front.LoadSequence(u"frame%d.png", 0, -1));
  EXPECT_EQ(gap->GetNFrames(), 2);
  EXPECT_EQ(Pixels(gap->GetFrame(1)->GetBitmap()), Pixels(bitmap.get()));

  // Masks other than one integer conversion are refused.
  for (const XCHAR* mask : {u"frame%s.png", u"frame.png", u"%d%d.png", u"frame%n.png", u"frame%.png"})
    EXPECT_EQ(front.LoadSequence(mask, 0, -1), nullptr);
  // A flag and width in the conversion and an escaped %% are accepted.
  std::unique_ptr<GRPBITMAPSEQUENCE> padded(front.LoadSequence(u"frame%01d.png%%", 0, -1));
  ASSERT_NE(padded, nullptr);

  // A stored path naming a file gives an empty sequence, no stored path null.
  XPATH file(Path("frame0.png").c_str());
  GRPFILEBITMAP named(file);
  std::unique_ptr<GRPBITMAPSEQUENCE> none(named.LoadSequence(u"frame%d.png", 0, -1));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->GetNFrames(), 0);
  GRPFILEBITMAP nopath;
  EXPECT_EQ(nopath.LoadSequence(u"frame%d.png", 0, -1), nullptr);
}
