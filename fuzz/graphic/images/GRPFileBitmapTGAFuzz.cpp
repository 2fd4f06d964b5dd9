// Feeds arbitrary bytes to the TGA decoder in memory and, as a ".tga" file,
// to the reader; what it reads is written back and read again.
#include "ImageFuzz.h"
#include "graphic/images/GRPFileBitmapTGA.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1 << 20))
    return 0;
  imagefuzz::Setup();
  GRPFILEBITMAPTGA decoder;
  decoder.Decode(data, size);
  imagefuzz::LoadAndSave(data, size, ".tga");
  return 0;
}
