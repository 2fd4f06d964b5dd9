// Feeds arbitrary bytes to the Ogg Vorbis sound file as a file held in
// memory.
#include "Sound/TypeFiles/OGG/SNDFileOGG.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  SNDFILEOGG file;
  file.Load(data, size, u"fuzz");
  return 0;
}
