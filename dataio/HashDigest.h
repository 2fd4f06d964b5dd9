// HASHDIGEST: the shared frame of the message digests. Do hashes exactly
// the bytes given from a fresh state; the file path of HASH feeds the same
// running state block by block through the incremental form. A digest either
// replaces the result or appends to it, by its kind.
//
// HASHDIGESTBLOCKS gathers bytes into whole blocks for a compression
// function and finishes the message with the 0x80 marker, zeros and the
// message length in bits in a field of LENGTHBYTES bytes at the block's end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Hash.h"

class HASHDIGEST : public HASH
{
 public:
  using HASH::Do;

  // A null pointer with bytes to hash is refused; no bytes is the digest of
  // the empty message.
  bool Do(const unsigned char* data, int size) override;

 protected:
  explicit HASHDIGEST(bool append) : appendresult(append) {}

  // The digest's own running state.
  virtual void Start() = 0;
  virtual void Add(const unsigned char* data, size_t size) = 0;
  // Writes the digest into out (GetDefaultSizeResult() bytes).
  virtual void Finish(unsigned char* out) = 0;
  // False for a digest built with an unknown kind.
  virtual bool IsValid() { return true; }

  bool StartIncremental() override;
  bool AddIncremental(const unsigned char* data, int size) override;
  bool EndIncremental() override;

  bool appendresult;
};

template <size_t BLOCK, size_t LENGTHBYTES, bool BIGENDIAN>
struct HASHDIGESTBLOCKS
{
  uint8_t partial[BLOCK];
  size_t used = 0;
  // Message length in bytes, as a 128-bit count.
  uint64_t countlow = 0;
  uint64_t counthigh = 0;

  void Reset()
  {
    used = 0;
    countlow = counthigh = 0;
  }

  // compress(const uint8_t* blocks, size_t count) takes whole blocks
  // straight from the caller's memory where it can.
  template <typename COMPRESS>
  void Add(const uint8_t* data, size_t n, COMPRESS compress)
  {
    uint64_t before = countlow;
    countlow += n;
    if (countlow < before)
      counthigh++;
    if (used)
    {
      size_t take = BLOCK - used < n ? BLOCK - used : n;
      memcpy(partial + used, data, take);
      used += take;
      data += take;
      n -= take;
      if (used < BLOCK)
        return;
      compress(partial, 1);
      used = 0;
    }
    if (n >= BLOCK)
    {
      compress(data, n / BLOCK);
      data += n - n % BLOCK;
      n %= BLOCK;
    }
    if (n)
    {
      memcpy(partial, data, n);
      used = n;
    }
  }

  template <typename COMPRESS>
  void Finish(COMPRESS compress)
  {
    uint64_t bitslow = countlow << 3;
    uint64_t bitshigh = (counthigh << 3) | (countlow >> 61);
    partial[used++] = 0x80;
    if (used > BLOCK - LENGTHBYTES)
    {
      memset(partial + used, 0, BLOCK - used);
      compress(partial, 1);
      used = 0;
    }
    memset(partial + used, 0, BLOCK - used);
    uint8_t* field = partial + BLOCK - LENGTHBYTES;
    for (size_t i = 0; i < 8 && i < LENGTHBYTES; i++)
    {
      if (BIGENDIAN)
        field[LENGTHBYTES - 1 - i] = (uint8_t)(bitslow >> (8 * i));
      else
        field[i] = (uint8_t)(bitslow >> (8 * i));
    }
    for (size_t i = 0; i < 8 && i + 8 < LENGTHBYTES; i++)
      field[LENGTHBYTES - 9 - i] = (uint8_t)(bitshigh >> (8 * i));
    compress(partial, 1);
    used = 0;
  }
};

inline uint32_t HASHLOAD32BE(const uint8_t* p)
{
  return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
}

inline uint64_t HASHLOAD64BE(const uint8_t* p)
{
  return ((uint64_t)HASHLOAD32BE(p) << 32) | HASHLOAD32BE(p + 4);
}

inline void HASHSTORE32BE(uint8_t* p, uint32_t v)
{
  p[0] = (uint8_t)(v >> 24);
  p[1] = (uint8_t)(v >> 16);
  p[2] = (uint8_t)(v >> 8);
  p[3] = (uint8_t)v;
}

inline void HASHSTORE64BE(uint8_t* p, uint64_t v)
{
  HASHSTORE32BE(p, (uint32_t)(v >> 32));
  HASHSTORE32BE(p + 4, (uint32_t)v);
}
