/*
 * Maps a compression type to a new compressor object and hands that object to the caller, who owns
 * it. It also records the type of the last compressor it made.
 */
#include "CompressManager.h"

#include <new>

#include "CompressGZ.h"
#include "CompressLZRW1KH.h"
#include "CompressLZW.h"
#include "CompressZIP.h"

COMPRESSBASE* COMPRESSMANAGER::Create(COMPRESSTYPE type)
{
  COMPRESSBASE* compressor = nullptr;
  switch (type)
  {
    case COMPRESSTYPE_LZW: compressor = new (std::nothrow) COMPRESS_LZW(); break;
    case COMPRESSTYPE_LZRW1KH: compressor = new (std::nothrow) COMPRESS_LZRW1KH(); break;
    case COMPRESSTYPE_ZIP: compressor = new (std::nothrow) COMPRESS_ZIP(); break;
    case COMPRESSTYPE_GZ: compressor = new (std::nothrow) COMPRESS_GZ(); break;
    // Any type not listed gets a plain COMPRESSBASE rather than null.
    default: compressor = new (std::nothrow) COMPRESSBASE(); break;
  }
  // The recorded type changes only when the allocation succeeded, so a failed Create leaves
  // GetLastType reporting the previous type.
  if (compressor)
    lasttype = type;
  return compressor;
}
