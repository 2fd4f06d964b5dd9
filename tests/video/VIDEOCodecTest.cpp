// The H.264 codec without GL: clips made here by Debian's ffmpeg are decoded
// through the codec's clock-driven Update and compared frame for frame with
// ffmpeg's own raw yuv420p decode of the same clip; packet counts with
// ffprobe's; the sequence parameter set parser's size and rate with
// ffprobe's; and the clips the codec refuses or cannot open.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Platforms/TempFolder.h"
#include "Platforms/Windows/XWindowsFactory.h"
#include "TraceRecorder.h"
#include "VideoTestTools.h"
#include "base/XTimer.h"
#include "base/XBuffer.h"
#include "media/MEDIAFrameReader.h"
#include "video/VIDEOCodec.h"
#include "video/VIDEOPlayer.h"

namespace
{
class VIDEOCODECTEST : public ::testing::Test
{
 protected:
  void SetUp() override
  {
    saved = xfactory;
    xfactory = new XWINDOWSFACTORY();
    trace = new TRACERECORDER();
    if (!HaveFFmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  }
  void TearDown() override
  {
    delete trace;
    delete xfactory;
    xfactory = saved;
  }

  std::string Clip(const std::string& name, const std::string& source, double seconds, int channels,
                   const std::string& extra = "")
  {
    return MakeClip(folder / name, source, seconds, channels, extra);
  }

  // ffprobe's count of packets of the first stream of a kind ("v", "a").
  int Packets(const std::string& path, const char* kind)
  {
    const std::string out = Shell(std::string("ffprobe -v error -select_streams ") + kind +
                                ":0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 '" + path + "'");
    return out.empty() ? -1 : std::atoi(out.c_str());
  }

  // Plays the clip through the codec without a player: Render reads a
  // packet, Update decodes on the clock (moved on by hand, a frame period
  // at a time), every picture is taken as it comes.
  struct PICTURE
  {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> bytes;  // Y, then U, then V
  };
  bool Decode(VIDEOCODECH264FFMPEG& codec, std::vector<PICTURE>& pictures)
  {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    XBUFFER y, u, v;
    while (codec.IsPlaying() && std::chrono::steady_clock::now() < deadline)
    {
      codec.Render();
      codec.GetTimer()->AddMilliSeconds(40);
      codec.Update();
      PICTURE picture;
      if (codec.TakePicture(y, u, v, picture.width, picture.height))
      {
        for (XBUFFER* plane : {&y, &u, &v})
          picture.bytes.insert(picture.bytes.end(), plane->Get(), plane->Get() + plane->GetSize());
        pictures.push_back(std::move(picture));
      }
    }
    return !codec.IsPlaying();
  }

  XFACTORY* saved = nullptr;
  TRACERECORDER* trace = nullptr;
  TempFolder folder;
};
}  // namespace

TEST_F(VIDEOCODECTEST, DecodedPlanesEqualFFmpegFrameForFrame)
{
  // A width that is no multiple of the decoder's line alignment (rows are
  // copied one by one), B-frames that the decoder holds back until the end
  // of the file drains them, and stereo sound whose packets are dropped.
  struct CASE
  {
    const char* name;
    const char* source;
    const char* extra;
  } cases[] = {
      {"pattern.mp4", "testsrc=size=72x40:rate=25", "-bf 3"},
      {"colours.mp4", "smptebars=size=64x48:rate=25", "-bf 0"},
  };
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string path = Clip(c.name, c.source, 0.6, 2, c.extra);
    const std::string raw =
        Shell("ffmpeg -hide_banner -nostdin -loglevel error -i '" + path + "' -fps_mode passthrough -f rawvideo -pix_fmt yuv420p -");
    ASSERT_FALSE(raw.empty());

    VIDEOCODECH264FFMPEG codec(nullptr);
    ASSERT_TRUE(codec.Open(U16(path).c_str()));
    ASSERT_TRUE(codec.Play());
    EXPECT_TRUE(trace->Has(u"Playing True"));
    std::vector<PICTURE> pictures;
    ASSERT_TRUE(Decode(codec, pictures));
    EXPECT_TRUE(codec.IsEnded());
    EXPECT_TRUE(trace->Has(u"Playing False"));

    ASSERT_FALSE(pictures.empty());
    const size_t framesize = pictures[0].bytes.size();
    ASSERT_EQ(framesize, (size_t)pictures[0].width * pictures[0].height * 3 / 2);
    ASSERT_EQ(raw.size() % framesize, 0u);
    ASSERT_EQ(pictures.size(), raw.size() / framesize);
    for (size_t f = 0; f < pictures.size(); f++)
      EXPECT_EQ(0, memcmp(pictures[f].bytes.data(), raw.data() + f * framesize, framesize)) << "frame " << f;

    EXPECT_EQ((int)codec.GetVideoPackets(), Packets(path, "v"));
    EXPECT_EQ((int)codec.GetAudioPackets(), Packets(path, "a"));
    // The rate of the stream paces the pictures.
    EXPECT_FLOAT_EQ(codec.GetFrameRate(), 25.0f);
    EXPECT_EQ(codec.GetFramePeriod(), 40000000u);
  }
}

TEST_F(VIDEOCODECTEST, ClipsThatCannotPlay)
{
  const std::string good = Clip("good.mp4", "testsrc=size=64x48:rate=25", 0.5, 2);
  const std::string mono = Clip("mono.mp4", "testsrc=size=64x48:rate=25", 0.5, 1);
  const std::string content = TempFolder::ReadText(good);
  TempFolder::WriteText(folder / "truncated.mp4", content.substr(0, content.size() / 3));
  TempFolder::WriteText(folder / "empty.mp4", "");

  struct CASE
  {
    std::string path;
    bool opens;
  } cases[] = {
      {folder / "missing.mp4", false},
      {folder / "empty.mp4", false},
      {mono, true},
      {folder / "truncated.mp4", false},
  };
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(c.path);
    trace->lines.clear();
    VIDEOCODECH264FFMPEG codec(nullptr);
    EXPECT_EQ(codec.Open(U16(c.path).c_str()), c.opens);
    if (!c.opens)
    {
      EXPECT_TRUE(trace->Has(U16("Can't Open File " + c.path)));
      EXPECT_EQ(codec.GetFrameReader(), nullptr);
    }
    // The mono clip is refused at Play; the others have no reader left.
    EXPECT_FALSE(codec.Play());
    EXPECT_FALSE(codec.IsPlaying());
    codec.Render();
    codec.Update();
  }
}

TEST_F(VIDEOCODECTEST, ClipCutInItsPicturesEndsEarly)
{
  // The index at the front, the pictures cut after a third: the reader
  // opens it, the decoder gives what the kept packets hold (maybe with
  // errors) and playback ends when the file does.
  const std::string whole = Clip("whole.mp4", "testsrc=size=64x48:rate=25", 1.0, 2, "-movflags +faststart");
  const std::string content = TempFolder::ReadText(whole);
  const std::string cut = folder / "cut.mp4";
  TempFolder::WriteText(cut, content.substr(0, content.size() / 3));

  VIDEOCODECH264FFMPEG codec(nullptr);
  ASSERT_TRUE(codec.Open(U16(cut).c_str()));
  ASSERT_TRUE(codec.Play());
  std::vector<PICTURE> pictures;
  EXPECT_TRUE(Decode(codec, pictures));
  EXPECT_TRUE(codec.IsEnded());
  EXPECT_TRUE(trace->Has(u"Playing False"));
  EXPECT_LT((int)codec.GetVideoPackets(), Packets(whole, "v"));
}

TEST_F(VIDEOCODECTEST, SequenceParameterSetsMatchFFprobe)
{
  struct CASE
  {
    const char* name;
    const char* source;
    const char* extra;
  } cases[] = {
      {"crop.mp4", "testsrc=size=72x40:rate=25", ""},
      {"high.mp4", "testsrc=size=176x144:rate=30", "-profile:v high -x264-params cqm=jvt"},
      {"base.mp4", "testsrc=size=160x120:rate=25", "-profile:v baseline"},
  };
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string path = Clip(c.name, c.source, 0.2, 0, c.extra);
    const std::string size = Shell("ffprobe -v error -select_streams v:0 -show_entries stream=width,height,r_frame_rate -of csv=p=0 '" +
                                 path + "'");
    int width = 0, height = 0, num = 0, den = 1;
    ASSERT_EQ(std::sscanf(size.c_str(), "%d,%d,%d/%d", &width, &height, &num, &den), 4) << size;

    MEDIAFRAMEREADERLIBAV reader;
    reader.SetWantVideo(true);
    ASSERT_TRUE(reader.Open(U16(path).c_str()));
    // The configuration record: the first parameter set after the six-byte
    // header and its two-byte length; the parser starts after the NAL header.
    XVECTOR<unsigned char>* record = reader.GetExtraData();
    ASSERT_GT(record->GetSize(), 9u);
    const uint32_t length = (record->Get(6) << 8) | record->Get(7);
    ASSERT_LE(8 + length, record->GetSize());
    XVECTOR<unsigned char> sps;
    for (uint32_t b = 9; b < 8 + length; b++) sps.Add(record->Get(b));

    VIDEOCODECH264FFMPEG codec(nullptr);
    ASSERT_TRUE(codec.ParseSPS(sps));
    EXPECT_EQ((int)codec.GetWidth(), width);
    EXPECT_EQ((int)codec.GetHeight(), height);
    EXPECT_FLOAT_EQ(codec.GetFrameRate(), (float)num / (float)den);
    EXPECT_TRUE(trace->Has(U16("FPS: " + std::to_string(num / den))));

    // Every shorter prefix fails before it reaches the picture size.
    for (uint32_t cut = 0; cut < 5 && cut < sps.GetSize(); cut++)
    {
      XVECTOR<unsigned char> prefix;
      for (uint32_t b = 0; b < cut; b++) prefix.Add(sps.Get(b));
      VIDEOCODECH264FFMPEG shortcodec(nullptr);
      EXPECT_FALSE(shortcodec.ParseSPS(prefix)) << cut;
    }
  }
}

TEST_F(VIDEOCODECTEST, PlayerWithoutScreenOrFactory)
{
  VIDEOPLAYER player;
  EXPECT_FALSE(player.Ini(nullptr, nullptr, nullptr));
  EXPECT_FALSE(player.IsInitialised());
  // Never initialised: no factory, nothing plays.
  EXPECT_FALSE(player.Play(u"/nonexistent/clip.mp4"));
  player.Stop();
  EXPECT_TRUE(player.IsStopped());
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_TRUE(trace->Has(u"VideoPlayer False"));
  EXPECT_TRUE(player.End());

  // The shared player: one until it is deleted, a fresh one after.
  VIDEOPLAYER* shared = VIDEOPLAYER::GetInstance();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(VIDEOPLAYER::GetInstance(), shared);
  VIDEOPLAYER::DelInstance();
  VIDEOPLAYER::DelInstance();
  EXPECT_NE(VIDEOPLAYER::GetInstance(), nullptr);
  VIDEOPLAYER::DelInstance();
}
