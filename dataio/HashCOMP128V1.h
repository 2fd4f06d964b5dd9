// HASHCOMP128V1: the GSM authentication and key-generation function COMP128
// version 1 (A3/A8). The input is the 16-byte key Ki followed by the 16-byte
// challenge RAND; the result is the 4-byte signed response SRES followed by
// the 8-byte cipher key Kc, whose last ten bits are always zero.
#pragma once

#include <cstdint>

#include "Hash.h"

class HASHCOMP128V1 : public HASH
{
 public:
  HASHCOMP128V1();
  ~HASHCOMP128V1() override;

  using HASH::Do;

  // Exactly 32 bytes (Ki, RAND), else false with the result left as it was.
  bool Do(const unsigned char* data, int size) override;
  int GetDefaultSizeResult() override { return 12; }

  // Appends Ki and RAND to input (which is not emptied first).
  bool MakeInput(const unsigned char* ki, const unsigned char* rand, XBUFFER& input);
  // Replace the buffer with SRES or Kc; false unless a result of 12 bytes
  // is there.
  bool GetSRES(XBUFFER& sres);
  bool GetKc(XBUFFER& kc);

 private:
  bool CopyResult(int from, int count, XBUFFER& out);

  uint8_t output[12];
};
