/*
 * Computes MD5 by feeding whole 64-byte blocks from HASHDIGESTBLOCKS into Compress, which updates
 * four 32-bit state words. Start sets the initial words, Add buffers and compresses, and Finish
 * pads with a little-endian bit length and writes the state out byte by byte.
 */
#include "HashMD5.h"

namespace
{
const uint32_t sines[64] = {
  0xd76aa478u, 0xe8c7b756u, 0x242070dbu, 0xc1bdceeeu, 0xf57c0fafu, 0x4787c62au, 0xa8304613u, 0xfd469501u,
  0x698098d8u, 0x8b44f7afu, 0xffff5bb1u, 0x895cd7beu, 0x6b901122u, 0xfd987193u, 0xa679438eu, 0x49b40821u,
  0xf61e2562u, 0xc040b340u, 0x265e5a51u, 0xe9b6c7aau, 0xd62f105du, 0x02441453u, 0xd8a1e681u, 0xe7d3fbc8u,
  0x21e1cde6u, 0xc33707d6u, 0xf4d50d87u, 0x455a14edu, 0xa9e3e905u, 0xfcefa3f8u, 0x676f02d9u, 0x8d2a4c8au,
  0xfffa3942u, 0x8771f681u, 0x6d9d6122u, 0xfde5380cu, 0xa4beea44u, 0x4bdecfa9u, 0xf6bb4b60u, 0xbebfbc70u,
  0x289b7ec6u, 0xeaa127fau, 0xd4ef3085u, 0x04881d05u, 0xd9d4d039u, 0xe6db99e5u, 0x1fa27cf8u, 0xc4ac5665u,
  0xf4292244u, 0x432aff97u, 0xab9423a7u, 0xfc93a039u, 0x655b59c3u, 0x8f0ccc92u, 0xffeff47du, 0x85845dd1u,
  0x6fa87e4fu, 0xfe2ce6e0u, 0xa3014314u, 0x4e0811a1u, 0xf7537e82u, 0xbd3af235u, 0x2ad7d2bbu, 0xeb86d391u,
};

// One row per group of 16 rounds; round i uses shifts[i / 16][i % 4], so the four amounts cycle
// within a group.
const int shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

inline uint32_t Rotl(uint32_t x, int n)
{
  // n is always one of the shift amounts, never 0 or 32, so neither shift reaches the word width.
  return (x << n) | (x >> (32 - n));
}

inline uint32_t Load32LE(const uint8_t* p)
{
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

void Compress(uint32_t* state, const uint8_t* data, size_t count)
{
  for (; count; count--, data += 64)
  {
    uint32_t m[16];
    for (int i = 0; i < 16; i++)
      m[i] = Load32LE(data + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
#pragma GCC unroll 64
    for (int i = 0; i < 64; i++)
    {
      uint32_t f;
      int g;
      // g picks the message word. For i = 17, the second group gives g = (5 * 17 + 1) % 16 = 6 and
      // a rotation of 9.
      switch (i / 16)
      {
        case 0: f = d ^ (b & (c ^ d)); g = i; break;
        case 1: f = c ^ (d & (b ^ c)); g = (5 * i + 1) % 16; break;
        case 2: f = b ^ c ^ d; g = (3 * i + 5) % 16; break;
        default: f = c ^ (b | ~d); g = (7 * i) % 16; break;
      }
      uint32_t t = d;
      d = c;
      c = b;
      b = b + Rotl(a + f + sines[i] + m[g], shifts[i / 16][i % 4]);
      a = t;
    }
    // Adding the block's result to the incoming state chains the blocks together.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
  }
}
}  // namespace

HASHMD5::HASHMD5() : HASHDIGEST(false)
{
  type = HASHTYPE_MD5;
  Start();
}

HASHMD5::~HASHMD5()
{
}

void HASHMD5::Start()
{
  state[0] = 0x67452301u;
  state[1] = 0xefcdab89u;
  state[2] = 0x98badcfeu;
  state[3] = 0x10325476u;
  blocks.Reset();
}

void HASHMD5::Add(const unsigned char* data, size_t size)
{
  blocks.Add(data, size, [this](const uint8_t* b, size_t n) { Compress(state, b, n); });
}

void HASHMD5::Finish(unsigned char* out)
{
  blocks.Finish([this](const uint8_t* b, size_t n) { Compress(state, b, n); });
  // Each state word is written least significant byte first, as MD5 specifies.
  for (int i = 0; i < 4; i++)
    for (int k = 0; k < 4; k++)
      out[4 * i + k] = (uint8_t)(state[i] >> (8 * k));
}
