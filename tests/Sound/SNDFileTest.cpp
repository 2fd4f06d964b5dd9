// Sound files decoded through FFmpeg: the PCM equals what the ffmpeg command
// decodes from the same file, whole or packet by packet, and files that are
// not mono or stereo sound are refused.

#include "base/XBuffer.h"
#include "media/MEDIAFrameReader.h"
#include "Sound/SNDElement.h"
#include "Sound/SNDFile.h"
#include "TraceRecorder.h"
#include "SoundFixture.h"

namespace
{
// One generated test file: its name under the sounds folder, the ffmpeg source, the encoder
// options, and the channels and rate the decoder must report.
struct DECODECASE
{
  const char* name;
  const char* source;
  const char* options;
  int channels;
  int rate;
};

// The cases cover Vorbis, MP3, and 16-bit, float and unsigned 8-bit PCM. The expected channels and
// rate always match the -ac and -ar options given.
const DECODECASE decodecases[] = {
    {"mono.ogg", "sine=frequency=440:duration=1.3", "-ac 1 -ar 44100 -c:a libvorbis", 1, 44100},
    {"stereo.ogg", "sine=frequency=330:duration=0.9", "-ac 2 -ar 48000 -c:a libvorbis", 2, 48000},
    {"stereo.mp3", "sine=frequency=550:duration=0.8", "-ac 2 -ar 44100 -c:a libmp3lame", 2, 44100},
    {"mono.wav", "sine=frequency=700:duration=0.6", "-ac 1 -ar 22050 -c:a pcm_s16le", 1, 22050},
    {"float.wav", "sine=frequency=250:duration=0.5", "-ac 2 -ar 96000 -c:a pcm_f32le", 2, 96000},
    {"bytes.wav", "sine=frequency=200:duration=0.4", "-ac 1 -ar 8000 -c:a pcm_u8", 1, 8000},
};

// The buffer must not be null; callers check GetPCM first.
std::vector<uint8_t> Bytes(XBUFFER* buffer) { return std::vector<uint8_t>(buffer->Get(), buffer->Get() + buffer->GetSize()); }
}  // namespace

class SNDFileTest : public SoundFixture, public ::testing::WithParamInterface<DECODECASE>
{
 protected:
  // MakeSound writes into the sounds subfolder, so both the reference and the loaded path go
  // through it.
  std::string Path(const std::string& name) { return folder / ("sounds/" + name); }
};

TEST_P(SNDFileTest, DecodeEqualsTheReference)
{
  const DECODECASE& c = GetParam();
  ASSERT_TRUE(MakeSound(c.name, c.source, c.options));
  // The bytes that the ffmpeg command decodes from the same file, compared byte for byte with both
  // decode paths below.
  std::vector<uint8_t> reference = ReferencePCM(Path(c.name));
  ASSERT_FALSE(reference.empty());
  XSTRING path;
  path.Set(Path(c.name).c_str());

  // Whole, as for a plain sound.
  {
    // A non-stream load decodes everything up front into PCM and keeps no codec afterwards.
    SNDFILEFFMPEG file;
    ASSERT_TRUE(file.Load(path, u"sound", false));
    EXPECT_EQ(file.GetChannels(), c.channels);
    EXPECT_EQ(file.GetSampleRate(), c.rate);
    EXPECT_EQ(file.GetCodec(), nullptr);
    ASSERT_NE(file.GetPCM(), nullptr);
    EXPECT_TRUE(Bytes(file.GetPCM()) == reference)
        << "decoded " << file.GetPCM()->GetSize() << " bytes, reference " << reference.size();
    // The duration is checked against 2 bytes per sample. For mono.ogg that is 44100 × 2 × 1 =
    // 88200 bytes per second, with a tolerance of 8820 bytes, or 0.1 s.
    EXPECT_NEAR(file.GetDuration() * c.rate * 2 * c.channels, (double)reference.size(), c.rate * 2 * c.channels * 0.1);
  }

  // Packet by packet, as the sound thread decodes a stream.
  SNDFILEFFMPEG file;
  // A stream load keeps the codec for the sound thread and decodes no PCM yet.
  ASSERT_TRUE(file.Load(path, u"sound", true));
  EXPECT_EQ(file.GetPCM(), nullptr);
  // Twice: a fresh decoder starts again from the beginning.
  for (int run = 0; run < 2; run++)
  {
    SCOPED_TRACE(run);
    // CreateCodec replaces the decoder, and the second run must yield the same bytes from the
    // file's start.
    if (run) ASSERT_TRUE(file.CreateCodec());
    MEDIACODEC* codec = file.GetCodec();
    ASSERT_NE(codec, nullptr);
    XBUFFER all(false);
    // The turn cap ends the loop even if the reader never reports the end of the stream.
    for (int turn = 0; turn < 100000 && !codec->GetFrameReader()->IsEndOfStream(); turn++)
    {
      MEDIAPACKET packet;
      codec->GetFrameReader()->ReadFrame(&packet);
      XBUFFER decoded(false);
      codec->Decode(&decoded, &packet);
      // Decode takes over the packet's data and leaves the pointer null.
      EXPECT_EQ(packet.data, nullptr);
      all.Add(decoded);
    }
    MEDIAPACKET last;
    XBUFFER rest(false);
    // Decoding an empty packet after the last read drains the frames still held in the decoder.
    // Without it, the tail of the file would be absent from the comparison.
    codec->Decode(&rest, &last);
    all.Add(rest);
    EXPECT_TRUE(Bytes(&all) == reference) << "decoded " << all.GetSize() << " bytes, reference " << reference.size();
  }
}

// Parameter names come from the file names with dots turned into underscores, because gtest
// accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Formats, SNDFileTest, ::testing::ValuesIn(decodecases),
                         [](const ::testing::TestParamInfo<DECODECASE>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (ch == '.') ch = '_';
                           return name;
                         });

class SNDFileRefusalTest : public SoundFixture
{
};

TEST_F(SNDFileRefusalTest, WhatIsNotMonoOrStereoSoundIsRefused)
{
  ASSERT_TRUE(MakeSound("good.ogg", "sine=frequency=440:duration=1", "-ac 1 -c:a libvorbis"));
  std::string good = TempFolder::ReadText(folder / "sounds/good.ogg");
  TempFolder::WriteText(folder / "sounds/truncated.ogg", good.substr(0, 300));
  // Keeps the first 5000 bytes, or half the file when the file is 5000 bytes or smaller.
  TempFolder::WriteText(folder / "sounds/headonly.ogg", good.substr(0, 5000 < good.size() ? 5000 : good.size() / 2));
  TempFolder::WriteText(folder / "sounds/empty.ogg", "");
  TempFolder::WriteText(folder / "sounds/text.ogg", std::string(4000, 'x'));
  ASSERT_TRUE(MakeSound("surround.wav", "sine=frequency=440:duration=0.3", "-ac 6 -c:a pcm_s16le"));
  ASSERT_TRUE(MakeSound("quad.ogg", "sine=frequency=440:duration=0.3", "-ac 4 -c:a libvorbis"));
  ASSERT_TRUE(MakeMedia(folder / "sounds/picture.avi", "testsrc=duration=0.2:size=64x48:rate=10", "-c:v mjpeg"));

  TRACERECORDER trace;
  // Each refused name must fail both plain and as a stream, on both AddFile and the later GetFile.
  // The last name has no file at all.
  for (const char16_t* name : {u"truncated.ogg", u"empty.ogg", u"text.ogg", u"surround.wav", u"quad.ogg", u"picture.avi", u"missing.ogg"})
  {
    SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)).c_str());
    EXPECT_EQ(factory->AddFile(name, false), nullptr);
    EXPECT_EQ(factory->AddFile(name, true), nullptr);
    EXPECT_EQ(factory->GetFile(name, false), nullptr);
    EXPECT_EQ(factory->GetFile(name, true), nullptr);
  }
  EXPECT_TRUE(trace.Has(u"AUDIO DECODE ERROR: no channel information"));
  EXPECT_TRUE(trace.Has(u"Couldn't load missing.ogg"));
  // A file cut after its headers still gives what it holds.
  SNDELEMENT* partial = factory->AddFile(u"headonly.ogg", false);
  // The cut file may or may not load. If it does, it holds fewer than 44100 samples.
  if (partial)
  {
    EXPECT_LT(partial->GetSamples(), 44100);
  }
  // The refused files leave no element behind and no stream either. Only a loaded partial file
  // remains.
  EXPECT_EQ(System()->GetElements()->GetSize(), partial ? 1u : 0u);
  EXPECT_EQ(System()->GetStreams()->GetSize(), 0u);
}

TEST_F(SNDFileRefusalTest, NamesDoNotLeaveTheSoundsFolder)
{
  ASSERT_TRUE(MakeMedia(folder / "outside.wav", "sine=frequency=440:duration=0.2", "-c:a pcm_s16le"));
  ASSERT_TRUE(MakeSound("inside.wav", "sine=frequency=440:duration=0.2", "-c:a pcm_s16le"));
  // Names that climb out of the sounds folder through ".." are refused plain and as a stream,
  // while a file inside loads.
  EXPECT_EQ(factory->AddFile(u"../outside.wav", false), nullptr);
  EXPECT_EQ(factory->AddFile(u"sub/../../outside.wav", true), nullptr);
  EXPECT_NE(factory->AddFile(u"inside.wav", false), nullptr);
}
