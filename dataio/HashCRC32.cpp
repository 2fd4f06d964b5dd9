#include "HashCRC32.h"

#include <array>
#include <cstring>

#include "base/XBuffer.h"
#include "DIOCPUFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define HASHCRC32_HAVE_CLMUL 1
#endif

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

uint32_t Bytewise(uint32_t crc, const unsigned char* p, size_t n)
{
  while (n--)
    crc = (crc >> 8) ^ crctables[0][(crc ^ *p++) & 0xFF];
  return crc;
}

#ifdef HASHCRC32_HAVE_CLMUL
// Folding with carry-less multiplication: four 16-byte lanes are carried
// 64 bytes forward at a time (constants x^(512+32) and x^(512-32) mod P,
// bit-reflected), then folded into one lane (x^(128+32), x^(128-32)). The
// last lane has the same remainder as everything folded into it, so its 16
// bytes are finished through the byte table. n is a multiple of 16, at
// least 64.
#define CRCCLMUL __attribute__((target("pclmul,sse4.1")))

CRCCLMUL inline __m128i FoldLane(__m128i x, __m128i k, __m128i next)
{
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

CRCCLMUL uint32_t Fold(uint32_t crc, const unsigned char* p, size_t n)
{
  const __m128i far = _mm_set_epi64x(0x1c6e41596LL, 0x154442bd4LL);
  const __m128i near = _mm_set_epi64x(0x0ccaa009eLL, 0x1751997d0LL);
  __m128i x[4];
  for (int i = 0; i < 4; i++)
    x[i] = _mm_loadu_si128((const __m128i*)(p + 16 * i));
  x[0] = _mm_xor_si128(x[0], _mm_cvtsi32_si128((int)crc));
  p += 64;
  n -= 64;
  while (n >= 64)
  {
    for (int i = 0; i < 4; i++)
      x[i] = FoldLane(x[i], far, _mm_loadu_si128((const __m128i*)(p + 16 * i)));
    p += 64;
    n -= 64;
  }
  __m128i last = FoldLane(FoldLane(FoldLane(x[0], near, x[1]), near, x[2]), near, x[3]);
  for (; n >= 16; p += 16, n -= 16)
    last = FoldLane(last, near, _mm_loadu_si128((const __m128i*)p));
  unsigned char bytes[16];
  _mm_storeu_si128((__m128i*)bytes, last);
  return Bytewise(0, bytes, 16);
}
#endif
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
#ifdef HASHCRC32_HAVE_CLMUL
  if (n >= 256 && DIOCPUFEATURES::UseCLMUL())
  {
    size_t whole = n & ~(size_t)15;
    crc = Fold(crc, p, whole);
    p += whole;
    n -= whole;
  }
#endif
  while (n >= 8)
  {
    uint32_t a = Load32LE(p) ^ crc;
    uint32_t b = Load32LE(p + 4);
    crc = t[7][a & 0xFF] ^ t[6][(a >> 8) & 0xFF] ^ t[5][(a >> 16) & 0xFF] ^ t[4][a >> 24] ^ t[3][b & 0xFF] ^
          t[2][(b >> 8) & 0xFF] ^ t[1][(b >> 16) & 0xFF] ^ t[0][b >> 24];
    p += 8;
    n -= 8;
  }
  return Bytewise(crc, p, n);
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
