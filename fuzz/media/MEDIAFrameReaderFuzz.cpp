// Feeds arbitrary bytes as a media file to the frame reader, wanting every
// kind of stream, and reads its packets, rewinds and reads again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C"
{
#include <libavutil/log.h>
}

#include "Platforms/Windows/XWindowsFactory.h"
#include "base/XString.h"
#include "media/MEDIAFrameReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const std::string path = "/tmp/qormediafuzz-" + std::to_string(getpid());
  if (!xfactory)
  {
    xfactory = new XWINDOWSFACTORY();
    av_log_set_level(AV_LOG_QUIET);
  }
  if (size > (1 << 20)) return 0;
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return 0;
  if (size) std::fwrite(data, 1, size, out);
  std::fclose(out);

  MEDIAFRAMEREADERLIBAV reader;
  reader.SetWantAudio(true);
  reader.SetWantVideo(true);
  reader.SetWantSubtitles(true);
  XSTRING name;
  name.Set(path.c_str());
  if (!reader.Open(name)) return 0;
  for (int pass = 0; pass < 2; pass++)
  {
    for (int c = 0; c < 2000; c++)
    {
      MEDIAPACKET packet;
      bool got = reader.ReadFrame(&packet);
      delete[] packet.data;
      if (!got && reader.IsEndOfStream()) break;
    }
    reader.Rewind();
  }
  return 0;
}
