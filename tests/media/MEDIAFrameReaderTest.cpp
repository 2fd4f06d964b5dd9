// The media frame reader over libavformat: packets of the wanted streams to
// the end and back, the video decoder configuration copied whole, the I/O
// callbacks, and files it cannot open. Packet counts and the configuration
// bytes are checked against the ffprobe command.

#include <gtest/gtest.h>

extern "C"
{
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

#include <cstdio>
#include <numeric>

#include "Platforms/PlatformFactory.h"
#include "Sound/SoundTestTools.h"
#include "base/XFile.h"
#include "media/MEDIAFrameReader.h"

namespace
{
// ffprobe's output for one stream entry of the file.
std::string Probe(const std::string& path, const std::string& arguments)
{
  // The path goes inside single quotes so a folder name with spaces stays one shell word, while
  // the arguments are spliced in bare so each option becomes its own word.
  std::string command = "ffprobe -v error " + arguments + " '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  // When the command cannot be started the result is "", which callers see as a count of 0 from
  // atoi or as no hex bytes, so their size assertions fail.
  if (!pipe) return "";
  std::string text;
  // The whole output is read in 4096-byte chunks until fread returns 0 at the end of the pipe.
  char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof(chunk), pipe)) > 0) text.append(chunk, got);
  // The exit status is dropped, so an ffprobe error shows only as empty or short output.
  pclose(pipe);
  return text;
}

// The bytes of ffprobe's hex dump that follows "name=" in its stream output.
std::vector<uint8_t> ProbeHexDump(const std::string& text, const std::string& name)
{
  std::vector<uint8_t> bytes;
  // With -show_data the field name and '=' stand alone on their line and the dump starts on the
  // next line, so the search includes the line feed.
  size_t at = text.find(name + "=\n");
  if (at == std::string::npos) return bytes;
  // Steps over the name, the '=' and the line feed: for "extradata" that is 9 + 2 = 11 characters.
  at += name.size() + 2;
  while (at < text.size())
  {
    size_t end = text.find('\n', at);
    std::string line = text.substr(at, end - at);
    // A dump line begins with an eight-digit offset and a colon at index 8; the first line without
    // that shape ends the dump.
    if (line.size() < 10 || line[8] != ':') break;
    // Only the 40 characters from index 10 are read for the hex groups, and spaces between the
    // groups are dropped; later columns of the line are not read.
    std::string hex;
    for (char ch : line.substr(10, 40))
      if (std::isxdigit((unsigned char)ch)) hex += ch;
    // Each pair of hex digits is one byte, so "0a1f" gives 0x0a then 0x1f; a lone trailing digit
    // is dropped by the c + 1 bound.
    for (size_t c = 0; c + 1 < hex.size(); c += 2) bytes.push_back((uint8_t)std::stoi(hex.substr(c, 2), nullptr, 16));
    at = end + 1;
  }
  return bytes;
}

std::vector<uint8_t> Contents(MEDIAFRAMEREADERLIBAV& reader)
{
  std::vector<uint8_t> bytes;
  // Copies the reader's extra data byte by byte into a vector so it can be compared with ffprobe's
  // bytes using ==.
  for (uint32_t c = 0; c < reader.GetExtraData()->GetSize(); c++) bytes.push_back(reader.GetExtraData()->Get(c));
  return bytes;
}
}  // namespace

class MEDIAFrameReaderTest : public ::testing::Test
{
 protected:
  void SetUp() override
  {
    // Every test here makes or probes media with the ffmpeg tools, so the whole fixture is skipped
    // when they are absent.
    if (!HaveFFmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  }
  bool Open(MEDIAFRAMEREADERLIBAV& reader, const std::string& path)
  {
    XSTRING text;
    text.Set(path.c_str());
    return reader.Open(text);
  }

  PlatformFactory platform;
  TempFolder folder;
};

TEST_F(MEDIAFrameReaderTest, AudioPacketsToTheEndAndAgainAfterRewind)
{
  const std::string path = folder / "tone.ogg";
  ASSERT_TRUE(MakeMedia(path, "sine=frequency=440:duration=1", "-ac 1 -c:a libvorbis"));
  // -count_packets makes ffprobe demux the whole stream, and csv=p=0 prints the bare number for
  // atoi.
  const int expected = std::atoi(Probe(path, "-select_streams a:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0").c_str());
  ASSERT_GT(expected, 0);

  MEDIAFRAMEREADERLIBAV reader;
  // Only audio is asked for, so the video index stays -1 and there is no video codec context.
  reader.SetWantAudio(true);
  ASSERT_TRUE(Open(reader, path));
  EXPECT_EQ(reader.GetVideoStreamIndex(), -1);
  EXPECT_GE(reader.GetAudioStreamIndex(), 0);
  EXPECT_NE(reader.GetAudioDecoder(), nullptr);
  EXPECT_NE(reader.GetAudioCodecContext(), nullptr);
  EXPECT_EQ(reader.GetVideoCodecContext(), nullptr);

  int packets = 0;
  double seconds = 0;
  MEDIAPACKET packet;
  while (reader.ReadFrame(&packet))
  {
    EXPECT_EQ(packet.type, MEDIAPACKET_TYPE_AUDIO);
    ASSERT_NE(packet.data, nullptr);
    EXPECT_GT(packet.size, 0);
    seconds += packet.seconds;
    // Each packet's data belongs to the caller and is freed with delete[]; the pointer is cleared
    // so the packet never holds a freed buffer between reads.
    delete[] packet.data;
    packet.data = nullptr;
    packets++;
  }
  EXPECT_EQ(packets, expected);
  EXPECT_EQ(reader.GetPacketsRead(), expected);
  // The tone lasts one second, so the packet durations must add up to within 0.1 s of that.
  EXPECT_NEAR(seconds, 1.0, 0.1);
  EXPECT_TRUE(reader.IsEndOfStream());
  EXPECT_TRUE(reader.IsEndReached());
  EXPECT_FALSE(reader.ReadFrame(&packet));

  // Rewind clears end of stream but, as checked, leaves the end-reached flag set.
  reader.Rewind();
  EXPECT_FALSE(reader.IsEndOfStream());
  EXPECT_TRUE(reader.IsEndReached());
  // Without a packet, one packet is consumed and the answer is false.
  EXPECT_FALSE(reader.ReadFrame(nullptr));
  ASSERT_TRUE(reader.ReadFrame(&packet));
  EXPECT_EQ(packet.type, MEDIAPACKET_TYPE_AUDIO);
  delete[] packet.data;
}

TEST_F(MEDIAFrameReaderTest, PacketsOfOtherStreamsKeepTheCallersType)
{
  const std::string path = folder / "two.mka";
  // Two sine inputs are mapped to two PCM audio streams of one Matroska file; the reader follows
  // one, and the other's packets must still come out.
  ASSERT_TRUE(RunQuiet("ffmpeg -hide_banner -nostdin -y -f lavfi -i sine=frequency=300:duration=0.5 -f lavfi -i "
                       "sine=frequency=600:duration=0.5 -map 0 -map 1 -c:a pcm_s16le '" + path + "'"));
  MEDIAFRAMEREADERLIBAV reader;
  reader.SetWantAudio(true);
  ASSERT_TRUE(Open(reader, path));
  int audio = 0, other = 0;
  MEDIAPACKET packet;
  while (reader.ReadFrame(&packet))
  {
    (packet.type == MEDIAPACKET_TYPE_AUDIO ? audio : other)++;
    EXPECT_TRUE(packet.type == MEDIAPACKET_TYPE_AUDIO || packet.type == MEDIAPACKET_TYPE_UNKNOWN);
    delete[] packet.data;
    // A fresh packet before each read is needed: packets of the stream the reader does not follow
    // keep the type the caller left, which for a default packet is the UNKNOWN accepted above.
    packet = MEDIAPACKET();
  }
  EXPECT_GT(audio, 0);
  EXPECT_GT(other, 0);
}

TEST_F(MEDIAFrameReaderTest, VideoConfigurationIsCopiedWhole)
{
  const std::string path = folder / "clip.ogv";
  ASSERT_TRUE(MakeMedia(path, "testsrc=duration=0.3:size=64x48:rate=10", "-c:v libtheora"));
  std::vector<uint8_t> expected = ProbeHexDump(Probe(path, "-select_streams v:0 -show_streams -show_data"), "extradata");
  // The Theora configuration is longer than 255 bytes here, so the comparison covers a size that
  // does not fit in one byte.
  ASSERT_GT(expected.size(), 255u);

  MEDIAFRAMEREADERLIBAV reader;
  reader.SetWantVideo(true);
  ASSERT_TRUE(Open(reader, path));
  EXPECT_EQ(reader.GetWidth(), 64);
  EXPECT_EQ(reader.GetHeight(), 48);
  EXPECT_GT(reader.GetTimeBaseDen(), 0);
  EXPECT_TRUE(Contents(reader) == expected);
  EXPECT_EQ(reader.GetAudioCodecContext(), nullptr);

  MEDIAPACKET packet;
  ASSERT_TRUE(reader.ReadFrame(&packet));
  EXPECT_EQ(packet.type, MEDIAPACKET_TYPE_VIDEO);
  // Not asked for audio: the duration is not computed.
  EXPECT_EQ(packet.seconds, 0.0);
  delete[] packet.data;
}

TEST_F(MEDIAFrameReaderTest, FilesThatCannotBeDemuxedFailTheOpen)
{
  // Four inputs that cannot be demuxed: an empty file, 5000 bytes of 'z', a file holding only the
  // four-byte "OggS" tag, and a name with no file.
  TempFolder::WriteText(folder / "empty.ogg", "");
  TempFolder::WriteText(folder / "text.ogg", std::string(5000, 'z'));
  TempFolder::WriteText(folder / "short.ogg", "OggS");
  for (const char* name : {"empty.ogg", "text.ogg", "short.ogg", "missing.ogg"})
  {
    SCOPED_TRACE(name);
    MEDIAFRAMEREADERLIBAV reader;
    reader.SetWantAudio(true);
    reader.SetWantVideo(true);
    EXPECT_FALSE(Open(reader, folder / name));
    MEDIAPACKET packet;
    // After a failed open, reading returns false, marks end of stream and leaves packet.data null;
    // the base reader below behaves the same.
    EXPECT_FALSE(reader.ReadFrame(&packet));
    EXPECT_TRUE(reader.IsEndOfStream());
    EXPECT_EQ(packet.data, nullptr);
  }
  MEDIAFRAMEREADER base;
  EXPECT_FALSE(base.Open(u"x"));
  EXPECT_TRUE(base.IsEndOfStream());
}

TEST_F(MEDIAFrameReaderTest, TheIOCallbacksFollowFFmpegsRules)
{
  const std::string path = folder / "hundred.bin";
  TempFolder::WriteText(path, std::string(100, 'a'));
  XFILE* file = xfactory->Create_File();
  ASSERT_TRUE(file->Open(XSTRING(std::u16string(path.begin(), path.end()).c_str()), true));

  // AVSEEK_SIZE asks for the file size, 100 here.
  EXPECT_EQ(MEDIAFRAMEREADERLIBAV::SeekPacket(file, 0, AVSEEK_SIZE), 100);
  EXPECT_EQ(MEDIAFRAMEREADERLIBAV::SeekPacket(file, 10, SEEK_SET), 10);
  // SEEK_CUR moves from the 10 just set, so 10 + 5 = 15; SEEK_END counts from 100, so -10 gives
  // 90; the AVSEEK_FORCE bit leaves the SEEK_SET result at 3.
  EXPECT_EQ(MEDIAFRAMEREADERLIBAV::SeekPacket(file, 5, SEEK_CUR), 15);
  EXPECT_EQ(MEDIAFRAMEREADERLIBAV::SeekPacket(file, -10, SEEK_END), 90);
  EXPECT_EQ(MEDIAFRAMEREADERLIBAV::SeekPacket(file, 3, SEEK_SET | AVSEEK_FORCE), 3);
  // A negative target, an unknown whence of 7 and a target of 2^40 bytes, far past the end, all
  // give negative results.
  EXPECT_LT(MEDIAFRAMEREADERLIBAV::SeekPacket(file, -1, SEEK_SET), 0);
  EXPECT_LT(MEDIAFRAMEREADERLIBAV::SeekPacket(file, 0, 7), 0);
  EXPECT_LT(MEDIAFRAMEREADERLIBAV::SeekPacket(file, 1LL << 40, SEEK_SET), 0);

  uint8_t buffer[64];
  ASSERT_EQ(MEDIAFRAMEREADERLIBAV::SeekPacket(file, 90, SEEK_SET), 90);
  // From position 90 only 10 of the 64 bytes asked for exist; the read after that gives
  // AVERROR_EOF rather than 0.
  EXPECT_EQ(MEDIAFRAMEREADERLIBAV::ReadPacket(file, buffer, sizeof(buffer)), 10);
  EXPECT_EQ(MEDIAFRAMEREADERLIBAV::ReadPacket(file, buffer, sizeof(buffer)), AVERROR_EOF);
  file->Close();
  xfactory->Delete_File(file);
}
