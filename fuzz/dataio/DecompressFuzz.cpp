// Feeds arbitrary blocks to the decoders. The first byte picks the decoder
// (0 LZW, 1 LZRW1-KH into a buffer, 2 LZRW1-KH through the byte hook,
// 3 zlib, 4 gzip) and the second the room of the target in KB; the rest is
// the block. A block that decodes is compressed again and must come back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/XBuffer.h"
#include "dataio/CompressGZ.h"
#include "dataio/CompressLZRW1KH.h"
#include "dataio/CompressLZW.h"
#include "dataio/CompressZIP.h"

namespace
{
class COUNTINGLZRW : public COMPRESS_LZRW1KH
{
 public:
  bool OnByte(bool compress, unsigned char byte, void* parameter) override
  {
    count++;
    return true;
  }
  size_t count = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 3 || size > (1 << 20))
    return 0;
  int kind = data[0] % 5;
  unsigned int room = (unsigned int)(data[1] + 1) * 1024;
  const unsigned char* block = data + 2;
  int blocksize = (int)(size - 2);

  COMPRESS_LZW lzw;
  COUNTINGLZRW lzrw;
  COMPRESS_ZIP zip;
  COMPRESS_GZ gz;
  COMPRESSBASE* coders[] = {&lzw, &lzrw, &lzrw, &zip, &gz};
  COMPRESSBASE* coder = coders[kind];

  if (kind == 2)
  {
    // The window keeps only 4095 bytes; output is bounded by the block.
    lzrw.Decompress(block, blocksize, (void*)nullptr);
    return 0;
  }
  XBUFFER target;
  target.Resize(room);
  if (!coder->Decompress(block, blocksize, &target) || !target.GetSize())
    return 0;

  XBUFFER again;
  unsigned int length = target.GetSize();
  if (!coder->Compress(target.Get(), (int)length, &again))
    return 0;  // zlib refuses streams that do not shrink
  XBUFFER back;
  back.Resize(length);
  if (!coder->Decompress(again.Get(), (int)again.GetSize(), &back) || back.GetSize() != length ||
      memcmp(back.Get(), target.Get(), length) != 0)
    abort();
  return 0;
}
