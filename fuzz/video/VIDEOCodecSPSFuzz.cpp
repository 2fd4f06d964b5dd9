// Sequence parameter sets: arbitrary bytes through the H.264 codec's parser.
// A set it accepts has a picture size.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "video/VIDEOCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static XWINDOWSFACTORY factory;
  xfactory = &factory;
  XVECTOR<unsigned char> sps;
  for (size_t c = 0; c < size; c++) sps.Add(data[c]);
  VIDEOCODECH264FFMPEG codec(nullptr);
  if (codec.ParseSPS(sps)) FUZZ_CHECK(codec.GetWidth() > 0 && codec.GetHeight() > 0);
  return 0;
}
