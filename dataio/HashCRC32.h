// HASHCRC32: the reflected CRC-32 (polynomial 0xEDB88320, initial value and
// final complement 0xFFFFFFFF, the CRC of zlib and Ethernet). It checks every
// data-I/O protocol of the system, so its convention is part of their wire
// formats: construct (or ResetResult), Do over the bytes, GetResultCRC32.
#pragma once

#include <cstdint>

#include "Hash.h"

class HASHCRC32 : public HASH
{
 public:
  HASHCRC32();
  ~HASHCRC32() override;

  using HASH::Do;
  using HASH::GetResult;

  // Continues the running CRC over the bytes; false for no bytes.
  bool Do(const unsigned char* data, int size) override;
  // Empties the result and starts the CRC again.
  bool ResetResult() override;
  int GetDefaultSizeResult() override { return 4; }
  const unsigned char* GetResult(int* size) override;
  XBUFFER* GetResult() override;

  // The CRC of every byte since construction or the last ResetResult. The
  // result buffer receives it as four bytes, most significant first; the
  // running value stays, so further Do calls continue the same CRC.
  uint32_t GetResultCRC32();

  // The bare CRC update: continues crc (not complemented) over n bytes.
  static uint32_t Update(uint32_t crc, const unsigned char* data, size_t n);

 private:
  uint32_t running;
};
