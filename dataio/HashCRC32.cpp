#include "HashCRC32.h"

#include <array>
#include <cstring>

#include "base/XBuffer.h"

namespace
{
// Eight tables for taking eight bytes per step: table 0 is the classic
// byte table; table k gives the CRC of a byte followed by k zero bytes.
using CRCTABLES = std::array<std::array<uint32_t, 256>, 8>;

constexpr CRCTABLES MakeTables()
{
  CRCTABLES t{};
  for (uint32_t i = 0; i < 256; i++)
  {
    uint32_t c = i;
    for (int k = 0; k < 8; k++)
      c = (c >> 1) ^ ((c & 1) ? 0xEDB88320u : 0u);
    t[0][i] = c;
  }
  for (uint32_t i = 0; i < 256; i++)
    for (int k = 1; k < 8; k++)
      t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}

constexpr CRCTABLES crctables = MakeTables();

inline uint32_t Load32LE(const unsigned char* p)
{
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
}  // namespace

HASHCRC32::HASHCRC32() : running(0xFFFFFFFFu)
{
  type = HASHTYPE_CRC32;
}

HASHCRC32::~HASHCRC32()
{
}

uint32_t HASHCRC32::Update(uint32_t crc, const unsigned char* p, size_t n)
{
  const CRCTABLES& t = crctables;
  while (n >= 8)
  {
    uint32_t a = Load32LE(p) ^ crc;
    uint32_t b = Load32LE(p + 4);
    crc = t[7][a & 0xFF] ^ t[6][(a >> 8) & 0xFF] ^ t[5][(a >> 16) & 0xFF] ^ t[4][a >> 24] ^ t[3][b & 0xFF] ^
          t[2][(b >> 8) & 0xFF] ^ t[1][(b >> 16) & 0xFF] ^ t[0][b >> 24];
    p += 8;
    n -= 8;
  }
  while (n--)
    crc = (crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF];
  return crc;
}

bool HASHCRC32::Do(const unsigned char* data, int size)
{
  if (!data || size <= 0)
    return false;
  running = Update(running, data, (size_t)size);
  return true;
}

bool HASHCRC32::ResetResult()
{
  HASH::ResetResult();
  running = 0xFFFFFFFFu;
  return true;
}

const unsigned char* HASHCRC32::GetResult(int* size)
{
  GetResultCRC32();
  return HASH::GetResult(size);
}

XBUFFER* HASHCRC32::GetResult()
{
  GetResultCRC32();
  return HASH::GetResult();
}

uint32_t HASHCRC32::GetResultCRC32()
{
  uint32_t crc = ~running;
  unsigned char bytes[4] = {(unsigned char)(crc >> 24), (unsigned char)(crc >> 16), (unsigned char)(crc >> 8),
                            (unsigned char)crc};
  StoreResult(bytes, 4, false);
  return crc;
}
