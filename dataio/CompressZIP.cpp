/*
 * Passes both directions to the shared zlib deflate and inflate runs with window bits 15, which
 * selects the zlib wrapper rather than gzip.
 */
#include "CompressZIP.h"

#include "CompressZlibStream.h"

COMPRESS_ZIP::COMPRESS_ZIP() : COMPRESSBASE(COMPRESSTYPE_ZIP)
{
}

COMPRESS_ZIP::~COMPRESS_ZIP()
{
}

bool COMPRESS_ZIP::Compress(const unsigned char* source, int size, XBUFFER* target)
{
  return COMPRESSZLIBDEFLATE(15, source, size, target);
}

bool COMPRESS_ZIP::Decompress(const unsigned char* source, int size, XBUFFER* target)
{
  return COMPRESSZLIBINFLATE(15, source, size, target);
}
