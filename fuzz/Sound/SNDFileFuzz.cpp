// Feeds arbitrary bytes as a sound file to the FFmpeg sound file: decoded
// whole as a plain sound, and opened and decoded packet by packet as a
// stream.
#include "Platforms/Windows/SNDWindowsFactory.h"
#include "Sound/SNDFile.h"
#include "base/XBuffer.h"
#include "media/FuzzMediaFile.h"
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
  if (!SNDFACTORY::GetInstance()) SNDFACTORY::SetInstance(new DECODINGFACTORY());
  XSTRING name;
  if (!WriteFuzzMediaFile(data, size, name)) return 0;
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
