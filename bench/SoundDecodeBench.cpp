// Decoding a whole sound file to interleaved signed 16-bit PCM: the FFmpeg
// sound file (frame reader over the platform file, decoder, resampler from
// the sound factory) beside a plain libavformat/libavcodec/libswresample
// loop doing the same work on the same file. The input is one minute of
// stereo Ogg Vorbis at 44100 Hz made once with the ffmpeg command.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// FFmpeg's headers are C, so their functions need C linkage here.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

#include "BenchData.h"
#include "Platforms/Windows/SNDWindowsFactory.h"
#include "Platforms/Windows/XWindowsFactory.h"
#include "Sound/SNDFile.h"
#include "base/XBuffer.h"

namespace
{
// Gives the sound code its resampler and sound file objects; it is installed as the factory
// instance only when none is set.
class BENCHSOUNDFACTORY : public SNDFACTORY
{
 public:
  SNDRESAMPLER* CreateResampler() override { return new SNDWINDOWSRESAMPLER(); }
  SNDFILE* CreateFile() override { return new SNDFILEFFMPEG(); }
  void DeleteFile(SNDFILE* file) override { delete file; }
};

// The input file, made the first time it is asked for; empty when ffmpeg
// is missing.
const std::string& SoundFile()
{
  // The path is static and filled on the first call. If ffmpeg fails it stays empty, so each later
  // call tries again.
  static std::string path;
  if (path.empty())
  {
    path = benchdata::MakeWithFFmpeg("qorbenchsound", ".ogg",
                                     "-f lavfi -i 'sine=frequency=440:duration=60' -f lavfi -i "
                                     "'sine=frequency=660:duration=60' -filter_complex amerge=inputs=2 -ar 44100 "
                                     "-c:a libvorbis");
    // Silences FFmpeg's log so its messages do not mix with the benchmark output.
    av_log_set_level(AV_LOG_QUIET);
    if (!xfactory) xfactory = new XWINDOWSFACTORY();
    if (!SNDFACTORY::GetInstance()) SNDFACTORY::SetInstance(new BENCHSOUNDFACTORY());
  }
  return path;
}

// The reference: opens the file by name and converts every decoded frame.
size_t DecodeWithFFmpeg(const std::string& path, std::vector<uint8_t>& pcm)
{
  // Clearing makes pcm hold only this decode, which the caller relies on for its byte counts.
  pcm.clear();
  AVFormatContext* format = nullptr;
  // When the file cannot be opened, the result is 0 and pcm stays empty.
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return 0;
  avformat_find_stream_info(format, nullptr);
  const AVCodec* decoder = nullptr;
  int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  AVCodecContext* context = avcodec_alloc_context3(decoder);
  avcodec_parameters_to_context(context, format->streams[index]->codecpar);
  avcodec_open2(context, decoder, nullptr);
  SwrContext* swr = nullptr;
  // The resampler keeps the channel layout and rate and only converts the sample format to
  // interleaved signed 16-bit.
  swr_alloc_set_opts2(&swr, &context->ch_layout, AV_SAMPLE_FMT_S16, context->sample_rate, &context->ch_layout,
                      context->sample_fmt, context->sample_rate, 0, nullptr);
  swr_init(swr);
  const int channels = context->ch_layout.nb_channels;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::vector<uint8_t> block;
  auto receive = [&] {
    while (avcodec_receive_frame(context, frame) >= 0)
    {
      // The block holds samples × channels × 2 bytes, for example 1024 stereo samples make 4096
      // bytes.
      block.resize((size_t)frame->nb_samples * channels * 2);
      uint8_t* out[1] = {block.data()};
      int got = swr_convert(swr, out, frame->nb_samples, (const uint8_t**)frame->extended_data, frame->nb_samples);
      // Only the samples swr_convert returned are appended.
      if (got > 0) pcm.insert(pcm.end(), block.begin(), block.begin() + (size_t)got * channels * 2);
    }
  };
  while (av_read_frame(format, packet) >= 0)
  {
    // Packets of other streams are skipped. Every packet is unreferenced so the next read can
    // reuse it.
    if (packet->stream_index == index && avcodec_send_packet(context, packet) >= 0) receive();
    av_packet_unref(packet);
  }
  // A null packet puts the decoder into draining, and the second receive collects the frames it
  // still held.
  avcodec_send_packet(context, nullptr);
  receive();
  av_frame_free(&frame);
  av_packet_free(&packet);
  swr_free(&swr);
  avcodec_free_context(&context);
  avformat_close_input(&format);
  // For the minute of stereo at 44100 Hz this is about 60 × 44100 × 2 × 2 = 10,584,000 bytes.
  return pcm.size();
}

void SoundDecode_reference(benchmark::State& state)
{
  const std::string& path = SoundFile();
  if (path.empty()) return state.SkipWithError("ffmpeg could not make the input");
  std::vector<uint8_t> pcm;
  for (auto _ : state) benchmark::DoNotOptimize(DecodeWithFFmpeg(path, pcm));
  // Throughput counts the PCM bytes produced, taken from the last iteration's output, not the size
  // of the file read.
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)pcm.size());
  state.counters["PCM bytes"] = (double)pcm.size();
}

void SoundDecode_ours(benchmark::State& state)
{
  const std::string& path = SoundFile();
  if (path.empty()) return state.SkipWithError("ffmpeg could not make the input");
  XSTRING name;
  name.Set(path.c_str());
  size_t bytes = 0;
  for (auto _ : state)
  {
    // A fresh object each iteration, so every timed pass includes opening the file as well as
    // decoding it.
    SNDFILEFFMPEG file;
    if (!file.Load(name, u"bench", false)) return state.SkipWithError("the sound file did not load");
    // The PCM size is taken in the same units as the reference's pcm.size(), so both lines report
    // comparable byte rates.
    bytes = file.GetPCM()->GetSize();
    benchmark::DoNotOptimize(file.GetPCM()->Get());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes);
  state.counters["PCM bytes"] = (double)bytes;
}
}  // namespace

BENCHMARK(SoundDecode_reference)->Name("SoundDecode/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(SoundDecode_ours)->Name("SoundDecode/ours")->Unit(benchmark::kMillisecond);
