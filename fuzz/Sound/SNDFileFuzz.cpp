// Feeds arbitrary bytes as a sound file to the FFmpeg sound file: decoded
// whole as a plain sound, and opened and decoded packet by packet as a
// stream.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C"
{
#include <libavutil/log.h>
}

#include "Platforms/Windows/SNDWindowsFactory.h"
#include "Platforms/Windows/XWindowsFactory.h"
#include "Sound/SNDFile.h"
#include "base/XBuffer.h"
#include "media/MEDIAFrameReader.h"

namespace
{
// Makes the resamplers and files of the real platform without opening an
// audio device.
class DECODINGFACTORY : public SNDFACTORY
{
 public:
  SNDRESAMPLER* CreateResampler() override { return new SNDWINDOWSRESAMPLER(); }
  SNDFILE* CreateFile() override { return new SNDFILEFFMPEG(); }
  void DeleteFile(SNDFILE* file) override { delete file; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const std::string path = "/tmp/qorsoundfuzz-" + std::to_string(getpid());
  if (!xfactory)
  {
    xfactory = new XWINDOWSFACTORY();
    SNDFACTORY::SetInstance(new DECODINGFACTORY());
    av_log_set_level(AV_LOG_QUIET);
  }
  if (size > (1 << 20)) return 0;
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return 0;
  if (size) std::fwrite(data, 1, size, out);
  std::fclose(out);

  XSTRING name;
  name.Set(path.c_str());
  {
    SNDFILEFFMPEG file;
    file.Load(name, u"fuzz", false);
  }
  SNDFILEFFMPEG stream;
  if (!stream.Load(name, u"fuzz", true) || !stream.GetCodec()) return 0;
  MEDIACODEC* codec = stream.GetCodec();
  for (int c = 0; c < 4000 && !codec->GetFrameReader()->IsEndOfStream(); c++)
  {
    MEDIAPACKET packet;
    codec->GetFrameReader()->ReadFrame(&packet);
    XBUFFER decoded(false);
    codec->Decode(&decoded, &packet);
  }
  stream.CreateCodec();
  return 0;
}
