/*
 * Whirlpool hashing: the shared round tables are built once, then each 64-byte block is enciphered
 * over ten rounds, with the running hash as its key, and folded back into that hash. The
 * HASHWHIRLPOOL object keeps the eight-word hash state and hands whole blocks to Compress through
 * its block buffer, from Add and finally from Finish.
 */
#include "HashWhirlpool.h"

#include <mutex>

namespace
{
// The eight round tables (one per column of the diffusion matrix) and the
// ten round constants, built once from the S-box, itself made of the 4-bit
// mini-boxes E and R, and the field polynomial x^8 + x^4 + x^3 + x^2 + 1.
struct WHIRLPOOLTABLES
{
  uint64_t c[8][256];
  uint64_t rc[11];
};

WHIRLPOOLTABLES tables;
std::once_flag tablesonce;

// Multiplies in GF(2^8) by shift and add; 0x1D is the field polynomial without its x^8 term,
// applied when a bit falls off the top. Example: Multiply(0x80, 2) shifts 0x80 to 0x1D, giving
// 0x1D.
uint8_t Multiply(uint8_t a, uint8_t b)
{
  uint8_t r = 0;
  while (b)
  {
    if (b & 1)
      r ^= a;
    a = (uint8_t)((a << 1) ^ ((a & 0x80) ? 0x1D : 0x00));
    b >>= 1;
  }
  return r;
}

void BuildTables()
{
  static const uint8_t e[16] = {0x1, 0xB, 0x9, 0xC, 0xD, 0x6, 0xF, 0x3, 0xE, 0x8, 0x7, 0x4, 0xA, 0x2, 0x5, 0x0};
  static const uint8_t r[16] = {0x7, 0xC, 0xB, 0xD, 0xE, 0x4, 0x9, 0xF, 0x6, 0x3, 0x8, 0xA, 0x2, 0x5, 0x1, 0x0};
  static const uint8_t matrix[8] = {1, 1, 4, 1, 8, 5, 2, 9};
  uint8_t einverse[16];
  for (int i = 0; i < 16; i++)
    einverse[e[i]] = (uint8_t)i;
  uint8_t sbox[256];
  // Each S-box entry splits x into nibbles, passes them through E and its inverse, mixes them
  // through R, and joins them again.
  for (int x = 0; x < 256; x++)
  {
    uint8_t hi = e[x >> 4], lo = einverse[x & 15];
    uint8_t mid = r[hi ^ lo];
    sbox[x] = (uint8_t)((e[hi ^ mid] << 4) | einverse[lo ^ mid]);
  }
  for (int x = 0; x < 256; x++)
  {
    uint64_t row = 0;
    for (int j = 0; j < 8; j++)
      row = (row << 8) | Multiply(sbox[x], matrix[j]);
    // Table k is the row rotated right by 8k bits, so a round needs one lookup per column instead
    // of a matrix product.
    for (int k = 0; k < 8; k++)
      tables.c[k][x] = k ? (row >> (8 * k)) | (row << (64 - 8 * k)) : row;
  }
  tables.rc[0] = 0;
  // Round constant r takes S-box entries 8(r-1) to 8r-1 as its bytes; rc[0] is never used.
  for (int round = 1; round <= 10; round++)
  {
    uint64_t constant = 0;
    for (int j = 0; j < 8; j++)
      constant = (constant << 8) | sbox[8 * (round - 1) + j];
    tables.rc[round] = constant;
  }
}

// One round over eight rows: the S-box, the column shifts and the
// diffusion, through the tables, then the round key.
__attribute__((always_inline)) inline void Round(const WHIRLPOOLTABLES& t, const uint64_t* in, uint64_t* out,
                                                 const uint64_t* key)
{
#pragma GCC unroll 8
  for (int i = 0; i < 8; i++)
  {
    uint64_t v = key[i];
#pragma GCC unroll 8
    for (int k = 0; k < 8; k++)
      v ^= t.c[k][(in[(i - k) & 7] >> (56 - 8 * k)) & 0xFF];
    out[i] = v;
  }
}

void Compress(uint64_t* hash, const uint8_t* data, size_t count)
{
  const WHIRLPOOLTABLES& t = tables;
  for (; count; count--, data += 64)
  {
    uint64_t block[8], key[8], state[8], next[8], nextkey[8];
    for (int i = 0; i < 8; i++)
    {
      block[i] = HASHLOAD64BE(data + 8 * i);
      key[i] = hash[i];
      state[i] = block[i] ^ key[i];
    }
    const uint64_t none[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    // The key moves on one round first, with no key of its own plus the round constant; the state
    // round then uses that new key.
    for (int round = 1; round <= 10; round++)
    {
      Round(t, key, nextkey, none);
      nextkey[0] ^= t.rc[round];
      Round(t, state, next, nextkey);
#pragma GCC unroll 8
      for (int i = 0; i < 8; i++)
      {
        key[i] = nextkey[i];
        state[i] = next[i];
      }
    }
    for (int i = 0; i < 8; i++)
      hash[i] ^= state[i] ^ block[i];
  }
}
}  // namespace

HASHWHIRLPOOL::HASHWHIRLPOOL() : HASHDIGEST(true)
{
  // The tables are built before the first object of any thread uses them.
  std::call_once(tablesonce, BuildTables);
  Start();
}

HASHWHIRLPOOL::~HASHWHIRLPOOL()
{
}

void HASHWHIRLPOOL::Start()
{
  for (uint64_t& v : state)
    v = 0;
  blocks.Reset();
}

void HASHWHIRLPOOL::Add(const unsigned char* data, size_t size)
{
  // Compress gets n whole 64-byte blocks at once; a partial block waits in blocks.
  blocks.Add(data, size, [this](const uint8_t* b, size_t n) { Compress(state, b, n); });
}

void HASHWHIRLPOOL::Finish(unsigned char* out)
{
  blocks.Finish([this](const uint8_t* b, size_t n) { Compress(state, b, n); });
  for (int i = 0; i < 8; i++)
    HASHSTORE64BE(out + 8 * i, state[i]);
}
