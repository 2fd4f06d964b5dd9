// The Ogg Vorbis sound file: files made by sox and oggenc decode to what the
// ffmpeg command decodes from them, the PCM saved to a file reads back the
// same, and what is not mono or stereo Ogg Vorbis is refused with its trace.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Platforms/PlatformFactory.h"
#include "Platforms/TempFolder.h"
#include "Sound/TypeFiles/OGG/SNDFileOGG.h"
#include "SoundTestTools.h"
#include "TraceRecorder.h"
#include "base/XBuffer.h"

namespace
{
std::vector<uint8_t> Bytes(XBUFFER* buffer)
{
  return buffer ? std::vector<uint8_t>(buffer->Get(), buffer->Get() + buffer->GetSize()) : std::vector<uint8_t>();
}

std::vector<int16_t> Samples(const std::vector<uint8_t>& bytes)
{
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t c = 0; c < samples.size(); c++) samples[c] = (int16_t)(bytes[2 * c] | (bytes[2 * c + 1] << 8));
  return samples;
}

// Where the comment packet of an Ogg Vorbis file starts: the data of its
// second page, after the page holding only the identification packet.
size_t CommentPacket(const std::string& bytes)
{
  size_t at = 27 + (uint8_t)bytes[26];
  for (size_t s = 0; s < (uint8_t)bytes[26]; s++) at += (uint8_t)bytes[27 + s];
  return at + 27 + (uint8_t)bytes[at + 26];
}

uint32_t Get32(const std::string& bytes, size_t at)
{
  return (uint8_t)bytes[at] | ((uint8_t)bytes[at + 1] << 8) | ((uint8_t)bytes[at + 2] << 16) |
         ((uint32_t)(uint8_t)bytes[at + 3] << 24);
}

void Put32(std::string& bytes, size_t at, uint32_t value)
{
  for (int b = 0; b < 4; b++) bytes[at + b] = (char)(value >> (8 * b));
}

XSTRING Text(const std::string& path)
{
  XSTRING text;
  text.Set(path.c_str());
  return text;
}
}  // namespace

class SNDFileOGGTest : public ::testing::Test
{
 protected:
  void SetUp() override
  {
    if (!HaveFFmpeg() || !RunQuiet("command -v sox && command -v oggenc")) GTEST_SKIP() << "ffmpeg, sox or oggenc missing";
  }

  // A tone of the given channels, rate and length made by sox, encoded by
  // oggenc with one comment.
  std::string MakeOgg(const std::string& name, int channels, int rate, double seconds)
  {
    const std::string wave = folder / (name + ".wav");
    const std::string ogg = folder / name;
    std::string tones;
    for (int c = 0; c < channels; c++) tones += " sine " + std::to_string(330 + 110 * c);
    if (!RunQuiet("sox -n -b 16 -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " '" + wave +
                  "' synth " + std::to_string(seconds) + tones + " vol 0.5") ||
        !RunQuiet("oggenc -Q -c TITLE=tone -o '" + ogg + "' '" + wave + "'"))
      return "";
    return ogg;
  }

  PlatformFactory platform;
  TempFolder folder;
};

TEST_F(SNDFileOGGTest, DecodesAsFFmpegDoesAndSavesItsPCM)
{
  struct CASE
  {
    const char* name;
    int channels;
    int rate;
    double seconds;
  };
  for (const CASE& c : {CASE{"mono.ogg", 1, 22050, 1.2}, CASE{"stereo.ogg", 2, 44100, 0.7}})
  {
    SCOPED_TRACE(c.name);
    const std::string path = MakeOgg(c.name, c.channels, c.rate, c.seconds);
    ASSERT_FALSE(path.empty());
    const std::vector<int16_t> reference = Samples(ReferencePCM(path));
    ASSERT_FALSE(reference.empty());

    SNDFILEOGG file;
    ASSERT_TRUE(file.Load(Text(path), u"tone", false));
    EXPECT_EQ(file.GetName()->Compare(u"tone"), 0);
    EXPECT_EQ(file.GetChannels(), c.channels);
    EXPECT_EQ(file.GetSampleRate(), c.rate);
    EXPECT_EQ(file.GetRawData()->GetSize(), ReadBytes(path).size());
    const std::vector<uint8_t> pcm = Bytes(file.GetPCM());
    const std::vector<int16_t> decoded = Samples(pcm);
    // Exactly the samples sox wrote: the last block is cut at the file's
    // final position. ffmpeg cuts the end within a block of that, so the two
    // are compared over the samples both give.
    const size_t frames = (size_t)std::lround(c.rate * c.seconds);
    ASSERT_EQ(decoded.size(), frames * c.channels);
    const size_t both = std::min(decoded.size(), reference.size());
    EXPECT_LE(std::max(decoded.size(), reference.size()) - both, (size_t)2048 * c.channels);
    int worst = 0;
    for (size_t s = 0; s < both; s++) worst = std::max(worst, std::abs(decoded[s] - reference[s]));
    // The two decoders round the same floating-point synthesis.
    EXPECT_LE(worst, 2);
    EXPECT_EQ(file.GetSamples(), (int)decoded.size());
    EXPECT_NEAR(file.GetDuration(), c.seconds, 0.01);

    // The same bytes held in memory decode the same.
    SNDFILEOGG memory;
    const std::vector<uint8_t> raw = ReadBytes(path);
    ASSERT_TRUE(memory.Load(raw.data(), raw.size(), u"tone"));
    EXPECT_TRUE(Bytes(memory.GetPCM()) == pcm);

    // Saved, read back, and saved again over the first file.
    const std::string saved = folder / (std::string(c.name) + ".pcm");
    for (int round = 0; round < 2; round++)
    {
      ASSERT_TRUE(file.SavePCM(Text(saved).Get()));
      EXPECT_TRUE(ReadBytes(saved) == pcm);
    }
  }
}

TEST_F(SNDFileOGGTest, WhatIsNotMonoOrStereoOggVorbisIsRefused)
{
  const std::string good = MakeOgg("good.ogg", 1, 8000, 1.0);
  const std::string quad = MakeOgg("quad.ogg", 4, 8000, 0.3);
  ASSERT_FALSE(good.empty());
  ASSERT_FALSE(quad.empty());
  const std::string bytes = TempFolder::ReadText(good);
  TempFolder::WriteText(folder / "cut.ogg", bytes.substr(0, 300));
  TempFolder::WriteText(folder / "empty.ogg", "");
  TempFolder::WriteText(folder / "text.ogg", std::string(4000, 'x'));
  ASSERT_TRUE(MakeMedia(folder / "tone.wav", "sine=frequency=440:duration=0.2", "-c:a pcm_s16le"));

  for (const char* name : {"cut.ogg", "empty.ogg", "text.ogg", "quad.ogg", "tone.wav", "missing.ogg"})
  {
    SCOPED_TRACE(name);
    TRACERECORDER trace;
    SNDFILEOGG file;
    EXPECT_FALSE(file.Load(Text(folder / name), u"sound", false));
    ASSERT_EQ(trace.lines.size(), 1u);
    EXPECT_TRUE(trace.EndsWith(0, u"File Load Failed"));
    EXPECT_EQ(trace.levels[0], 0x84);
    EXPECT_EQ(file.GetPCM(), nullptr);
    EXPECT_EQ(file.GetChannels(), 0);
    // Nothing to save, so nothing is written.
    EXPECT_FALSE(file.SavePCM(Text(folder / "nothing.pcm").Get()));
    EXPECT_FALSE(std::filesystem::exists(folder / "nothing.pcm"));
  }

  // A failed load after a good one leaves nothing of the good one.
  SNDFILEOGG file;
  ASSERT_TRUE(file.Load(Text(good), u"good", false));
  EXPECT_FALSE(file.Load(Text(folder / "cut.ogg"), u"cut", false));
  EXPECT_EQ(file.GetPCM(), nullptr);
  EXPECT_EQ(file.GetSamples(), 0);
  EXPECT_FALSE(file.Load(nullptr, 0, u"none"));

  // Comment lengths and counts that reach past the comment packet: the
  // decoder would allocate what they say, and free through a list it does
  // not have when that fails.
  const size_t packet = CommentPacket(bytes);
  ASSERT_EQ(bytes.substr(packet, 7), std::string("\x03vorbis"));
  const size_t vendor = packet + 7;
  const size_t count = vendor + 4 + Get32(bytes, vendor);
  ASSERT_LT(count + 8, bytes.size());
  ASSERT_EQ(Get32(bytes, count), 1u);
  struct PATCH
  {
    const char* what;
    size_t at;
    uint32_t value;
  };
  for (const PATCH& patch : {PATCH{"vendor length", vendor, 0xFFFFFFF0u}, PATCH{"comment count", count, 0x40000000u},
                             PATCH{"comment count", count, 0x7FFFFFFFu}, PATCH{"comment length", count + 4, 0x7FFFFFF0u}})
  {
    SCOPED_TRACE(patch.what);
    std::string broken = bytes;
    Put32(broken, patch.at, patch.value);
    TRACERECORDER trace;
    SNDFILEOGG memory;
    EXPECT_FALSE(memory.Load((const uint8_t*)broken.data(), broken.size(), u"broken"));
    EXPECT_TRUE(trace.Has(u"File Load Failed"));
  }

  // A folder that does not exist cannot take the saved PCM.
  ASSERT_TRUE(file.Load(Text(good), u"good", false));
  EXPECT_FALSE(file.SavePCM(Text(folder / "no/such/folder.pcm").Get()));
  EXPECT_FALSE(file.SavePCM(nullptr));
}
