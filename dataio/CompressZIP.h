// COMPRESS_ZIP: a zlib-format deflate stream (RFC 1950), made and read by zlib at its default level.
// Compressing fails when the stream is not shorter than the input.
#pragma once

#include "CompressBase.h"

class COMPRESS_ZIP : public COMPRESSBASE
{
 public:
  COMPRESS_ZIP();
  ~COMPRESS_ZIP() override;

  using COMPRESSBASE::Compress;
  using COMPRESSBASE::Decompress;

  bool Compress(const unsigned char* source, int size, XBUFFER* target) override;
  bool Decompress(const unsigned char* source, int size, XBUFFER* target) override;
};
