/*
 * Compresses and decompresses through the shared zlib stream helpers, passing the same format
 * value 31 both ways.
 */
#include "CompressGZ.h"

#include "CompressZlibStream.h"

COMPRESS_GZ::COMPRESS_GZ() : COMPRESSBASE(COMPRESSTYPE_GZ)
{
}

COMPRESS_GZ::~COMPRESS_GZ()
{
}

bool COMPRESS_GZ::Compress(const unsigned char* source, int size, XBUFFER* target)
{
  return COMPRESSZLIBDEFLATE(31, source, size, target);
}

bool COMPRESS_GZ::Decompress(const unsigned char* source, int size, XBUFFER* target)
{
  return COMPRESSZLIBINFLATE(31, source, size, target);
}
