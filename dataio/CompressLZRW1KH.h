// COMPRESS_LZRW1KH: a one-pass LZ77 coder of the LZRW1-KH kind. A block is
// a flag byte (0x40 coded, 0x80 stored) and, when coded, groups of a 16-bit
// control word (high byte first, bit 15 for the first item) and up to 16
// items: a literal byte, a match of 3 to 18 bytes up to 4095 back (two
// bytes: distance high 8 bits, then low 4 bits and length - 3), or a run of
// 16 to 4095 equal bytes (0x00, count - 16 high and low, the byte).
//
// The decoder checks every item against the end of the block, the bytes
// produced so far and the room of the target, and fails on any of them.
#pragma once

#include <cstdint>
#include <vector>

#include "CompressBase.h"

class COMPRESS_LZRW1KH : public COMPRESSBASE
{
 public:
  COMPRESS_LZRW1KH();
  ~COMPRESS_LZRW1KH() override;

  // Codes into the target, which grows when it holds fewer bytes than the
  // block needs.
  bool Compress(const unsigned char* source, int size, XBUFFER* target) override;
  // Decodes into the target's existing room; false when the block is
  // corrupt, truncated or larger than that room.
  bool Decompress(const unsigned char* source, int size, XBUFFER* target) override;
  // Hand every byte of the block (in the order it is produced) or of the
  // decoded data to OnByte.
  bool Compress(const unsigned char* source, int size, void* hookparameter) override;
  bool Decompress(const unsigned char* source, int size, void* hookparameter) override;

 private:
  // Codes n bytes into out (room for n + 8 bytes); the block length. When
  // order is given it receives the bytes in the order the hook hands them on.
  int Code(const unsigned char* source, int n, unsigned char* out, std::vector<unsigned char>* order);

  int32_t hashtable[4096];
};
