// COMPRESSMANAGER: makes a compressor by type number; the caller owns it.
#pragma once

#include "CompressBase.h"

class COMPRESSMANAGER
{
 public:
  COMPRESSMANAGER() : lasttype(COMPRESSTYPE_NONE) {}

  // 1 LZW, 2 LZRW1-KH, 3 zlib, 4 gzip, anything else the stored copy; null
  // only when memory runs out.
  COMPRESSBASE* Create(COMPRESSTYPE type);
  COMPRESSTYPE GetLastType() const { return lasttype; }

 private:
  COMPRESSTYPE lasttype;
};
