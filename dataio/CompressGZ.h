// COMPRESS_GZ: a gzip-format deflate stream (RFC 1952); a multi-member file is read whole, made and read by zlib at its default level.
// Compressing fails when the stream is not shorter than the input.
#pragma once

#include "CompressBase.h"

class COMPRESS_GZ : public COMPRESSBASE
{
 public:
  COMPRESS_GZ();
  ~COMPRESS_GZ() override;

  using COMPRESSBASE::Compress;
  using COMPRESSBASE::Decompress;

  bool Compress(const unsigned char* source, int size, XBUFFER* target) override;
  bool Decompress(const unsigned char* source, int size, XBUFFER* target) override;
};
