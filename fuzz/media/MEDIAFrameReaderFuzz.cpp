// Feeds arbitrary bytes as a media file to the frame reader, wanting every
// kind of stream, and reads its packets, rewinds and reads again.
#include "media/FuzzMediaFile.h"
#include "media/MEDIAFrameReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  XSTRING name;
  if (!WriteFuzzMediaFile(data, size, name)) return 0;
  MEDIAFRAMEREADERLIBAV reader;
  reader.SetWantAudio(true);
  reader.SetWantVideo(true);
  reader.SetWantSubtitles(true);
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
