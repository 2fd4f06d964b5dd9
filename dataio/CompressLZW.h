// COMPRESS_LZW: Lempel-Ziv-Welch with the conventions of GIF image data: a
// minimum code size byte (8 when coding), clear and end codes, codes of 9
// to 12 bits packed least significant bit first, a dictionary of 4096 codes
// and a clear code when it is full. The block is one continuous code stream,
// not cut into GIF sub-blocks.
//
// The decoder checks every code against the table, the end of the source
// and the room of the target, and fails on any of them or on a stream that
// ends without its end code.
#pragma once

#include "CompressBase.h"

class COMPRESS_LZW : public COMPRESSBASE
{
 public:
  COMPRESS_LZW();
  ~COMPRESS_LZW() override;

  using COMPRESSBASE::Compress;
  using COMPRESSBASE::Decompress;

  // Replaces the target with the block, sized to fit whatever the input.
  bool Compress(const unsigned char* source, int size, XBUFFER* target) override;
  // Decodes into the target's existing room.
  bool Decompress(const unsigned char* source, int size, XBUFFER* target) override;
};
