// Feeds arbitrary bytes to the JPG reader as a ".jpg" file; what it
// reads is written back and read again.
#include "ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1 << 20))
    return 0;
  imagefuzz::LoadAndSave(data, size, ".jpg");
  return 0;
}
