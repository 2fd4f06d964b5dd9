// Two pairs of the video and OBJ work: a minute of 720p H.264 decoded
// through the H.264 codec (its clock advanced by hand, every picture taken)
// beside a plain libavcodec send/receive loop copying the same planes; and a
// large OBJ file (many objects of a fine grid) loaded by the OBJ reader
// beside Assimp reading the same file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// The FFmpeg headers are C, so their declarations need C linkage to link from this C++ file.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "BenchData.h"
#include "Platforms/Windows/XWindowsFactory.h"
#include "base/XBuffer.h"
#include "base/XTimer.h"
#include "graphic/files/GRPFile3DOBJ.h"
#include "graphic/render/GRPSceneServices.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPObject.h"
#include "../tests/graphic/files/LoadedObject.h"
#include "video/VIDEOCodec.h"

namespace
{
// Installs a factory into the global xfactory only if none is set, and silences libav logging for
// both sides. The factory is static, so it lives until exit.
void Platform()
{
  static XWINDOWSFACTORY factory;
  if (!xfactory) xfactory = &factory;
  av_log_set_level(AV_LOG_QUIET);
}

// One minute of 1280 x 720 test pattern at 25 frames a second, made once.
const std::string& VideoFile()
{
  static std::string path;
  // The path is kept after the first call, so the video is made only once. An empty path is what
  // VideoDecode takes as failure.
  if (path.empty())
  {
    // 60 seconds at 25 frames a second puts 1500 pictures in the stream.
    path = benchdata::MakeWithFFmpeg("qorbenchvideo", ".mp4",
                                     "-f lavfi -i 'testsrc=size=1280x720:rate=25:duration=60' -c:v libx264 "
                                     "-preset ultrafast -pix_fmt yuv420p");
    Platform();
  }
  return path;
}

size_t DecodeWithFFmpeg(const std::string& path)
{
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return 0;
  avformat_find_stream_info(format, nullptr);
  const AVCodec* decoder = nullptr;
  int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  AVCodecContext* context = avcodec_alloc_context3(decoder);
  avcodec_parameters_to_context(context, format->streams[index]->codecpar);
  avcodec_open2(context, decoder, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::vector<uint8_t> planes;
  size_t pictures = 0;
  // Drains every picture the decoder has ready and copies the three yuv420p planes row by row,
  // since linesize may exceed the visible width. At 1280 x 720 that is 921600 luma bytes plus two
  // 640 x 360 chroma planes of 230400 bytes each.
  auto receive = [&] {
    while (avcodec_receive_frame(context, frame) >= 0)
    {
      planes.clear();
      for (int p = 0; p < 3; p++)
      {
        const int w = p ? frame->width / 2 : frame->width;
        const int h = p ? frame->height / 2 : frame->height;
        for (int row = 0; row < h; row++)
          planes.insert(planes.end(), frame->data[p] + (size_t)row * frame->linesize[p],
                        frame->data[p] + (size_t)row * frame->linesize[p] + w);
      }
      pictures++;
    }
  };
  while (av_read_frame(format, packet) >= 0)
  {
    // Packets of other streams are skipped. Every packet is unreferenced so its data is released
    // before the next read.
    if (packet->stream_index == index && avcodec_send_packet(context, packet) >= 0) receive();
    av_packet_unref(packet);
  }
  // A null packet puts the decoder into draining mode, so the pictures it still holds come out in
  // the final receive.
  avcodec_send_packet(context, nullptr);
  receive();
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&context);
  avformat_close_input(&format);
  return pictures;
}

size_t DecodeWithCodec(const std::string& path)
{
  XSTRING name;
  name.Set(path.c_str());
  VIDEOCODECH264FFMPEG codec(nullptr);
  if (!codec.Open(name) || !codec.Play()) return 0;
  XBUFFER y, u, v;
  uint32_t w = 0, h = 0;
  size_t pictures = 0;
  while (codec.IsPlaying())
  {
    codec.Render();
    // The codec's timer is moved on by hand, 1000 ms a pass, between Render and Update. Only
    // passes where TakePicture returns true are counted.
    codec.GetTimer()->AddMilliSeconds(1000);
    codec.Update();
    if (codec.TakePicture(y, u, v, w, h)) pictures++;
  }
  return pictures;
}

// Decodes the minute with one side, counting its pictures.
void VideoDecode(benchmark::State& state, size_t (*decode)(const std::string&))
{
  const std::string& path = VideoFile();
  if (path.empty()) return state.SkipWithError("ffmpeg could not make the input");
  size_t pictures = 0;
  for (auto _ : state) pictures = decode(path);
  state.counters["pictures"] = (double)pictures;
}

void VideoDecode_reference(benchmark::State& state) { VideoDecode(state, DecodeWithFFmpeg); }
void VideoDecode_ours(benchmark::State& state) { VideoDecode(state, DecodeWithCodec); }

// 60 objects of a 90 x 90-quad grid each (two triangles a quad), with
// normals and texture coordinates, in the exporter's dialect.
const std::string& OBJFile()
{
  static std::string path;
  if (path.empty())
  {
    // The process id keeps the files of runs side by side apart.
    path = "/tmp/qorbenchobj-" + std::to_string(getpid()) + ".obj";
    std::ofstream out(path);
    const int n = 90;
    long base = 0;
    for (int object = 0; object < 60; object++)
    {
      // Each object writes 91 x 91 = 8281 vertices and as many texture coordinates, one normal,
      // and 90 x 90 x 2 = 16200 triangles, which makes 972000 triangles over the 60 objects.
      out << "#\n# object Grid" << object << "\n#\n";
      for (int j = 0; j <= n; j++)
        for (int i = 0; i <= n; i++) out << "v  " << i * 0.1f << " " << j * 0.1f << " " << object * 0.5f << "\n";
      for (int j = 0; j <= n; j++)
        for (int i = 0; i <= n; i++) out << "vt " << (float)i / n << " " << (float)j / n << " 0\n";
      out << "vn 0 0 1\n";
      for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++)
        {
          // OBJ indices start at 1 and count across the whole file, hence base and the + 1. For
          // object 0, quad (0, 0) has a = 1, b = 2, c = 92 and d = 93, giving triangles 1-2-93 and
          // 1-93-92.
          const long a = base + j * (n + 1) + i + 1, b = a + 1, c = a + n + 1, d = c + 1;
          // Each object wrote one normal, so object k's normal is number k + 1.
          const long nn = object + 1;
          out << "f " << a << "/" << a << "/" << nn << " " << b << "/" << b << "/" << nn << " " << d << "/" << d << "/" << nn << "\n";
          out << "f " << a << "/" << a << "/" << nn << " " << d << "/" << d << "/" << nn << " " << c << "/" << c << "/" << nn << "\n";
        }
      base += (n + 1) * (n + 1);
    }
    // The stream is still open here. It is flushed and closed when the block ends, before the path
    // is returned.
    Platform();
  }
  return path;
}

void OBJLoad_reference(benchmark::State& state)
{
  const std::string& path = OBJFile();
  size_t faces = 0;
  for (auto _ : state)
  {
    // A fresh importer each pass, so nothing read before is reused. Flags of 0 ask for no
    // post-processing.
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, 0);
    faces = 0;
    for (unsigned m = 0; scene && m < scene->mNumMeshes; m++) faces += scene->mMeshes[m]->mNumFaces;
  }
  state.counters["faces"] = (double)faces;
}

void OBJLoad_ours(benchmark::State& state)
{
  const std::string& path = OBJFile();
  // Static, so the services outlive every run; Install is called at the start of each run.
  static GRPSCENESERVICES services;
  services.Install();
  XSTRING name;
  name.Set(path.c_str());
  size_t faces = 0;
  for (auto _ : state)
  {
    // A new reader each pass, with the loaded object deleted at the end of it, so every pass loads
    // from scratch.
    GRPFILE3DOBJ reader;
    reader.SetVerbose(0);
    GRPOBJECT* object = reader.Load(name.Get());
    faces = 0;
    for (uint32_t e = 0; object && e < object->GetElements()->GetSize(); e++)
      faces += object->GetElements()->Get(e)->GetMesh()->GetFaces()->GetSize();
    DeleteLoadedObject(object);
  }
  GRPMATERIALLIBRARY::DelInstance();
  state.counters["faces"] = (double)faces;
}
}  // namespace

// The video benchmarks run one iteration each, since every pass decodes a whole minute. The OBJ
// loads let the library choose the count.
BENCHMARK(VideoDecode_reference)->Name("VideoDecode/reference")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(VideoDecode_ours)->Name("VideoDecode/ours")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(OBJLoad_reference)->Name("OBJLoad/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(OBJLoad_ours)->Name("OBJLoad/ours")->Unit(benchmark::kMillisecond);
