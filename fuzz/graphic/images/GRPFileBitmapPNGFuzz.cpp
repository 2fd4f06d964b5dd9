// Feeds arbitrary bytes to the PNG reader as a ".png" file; what it
// reads is written back and read again.
#include "ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1 << 20))
    return 0;
  imagefuzz::LoadAndSave(data, size, ".png");
  return 0;
}
