// Reads and overwrites the bytes of a buffer bit by bit, most significant bit
// of each byte first, with the Exp-Golomb codes ue(v) and se(v) of H.264.
// The buffer is not owned and must not change size while a reader uses it.
#pragma once

#include "XBuffer.h"

class XBUFFERBITS
{
public:
  explicit XBUFFERBITS(XBUFFER* buffer);
  virtual ~XBUFFERBITS();

  XBUFFERBITS(const XBUFFERBITS&) = delete;
  XBUFFERBITS& operator=(const XBUFFERBITS&) = delete;

  // Reading past the end of the data yields zero bits and still advances.
  unsigned int GetBit();
  unsigned int GetBits(int n);
  unsigned int PeekBit();
  unsigned int PeekBits(int n);
  void SkipBit();
  void SkipBits(int n);
  unsigned int GetUE();
  int GetSE();

  bool IsByteAligned();
  bool IsEnd();
  bool IsPastEnd();
  unsigned int GetBytePosition();
  unsigned int GetBitPosition();
  bool Seek(unsigned int byteindex, int bit);

  // Writing replaces bits in place; nothing is written at or past the end.
  bool SetBit(unsigned int bit);
  void SetBits(int n, unsigned int value);
  void SetUE(unsigned int value);
  void SetSE(int value);

private:
  void WriteBits(int n, unsigned long long value);
  void WriteUE(unsigned long long value);

  XBUFFER* buffer;
  unsigned int byteindex;
  unsigned int bitsleft;
};
