/*
 * Computes SHA-1 by routing whole 64-byte blocks from HASHDIGESTBLOCKS into Compress, which
 * chooses at run time between the SHA-instruction path and a portable one; both update the same
 * five 32-bit state words. Start loads the initial words, Add buffers and compresses, and Finish
 * pads with a big-endian bit length and writes the words big-endian.
 */
#include "HashSHA1.h"

#include "DIOCPUFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define HASHSHA1_HAVE_NI 1
#endif

namespace
{
inline uint32_t Rotl(uint32_t x, int n)
{
  // Only called with 1, 5 and 30, so neither shift reaches 32.
  return (x << n) | (x >> (32 - n));
}

void PortableCompress(uint32_t* state, const uint8_t* data, size_t count)
{
  for (; count; count--, data += 64)
  {
    uint32_t w[16];
    for (int i = 0; i < 16; i++)
      w[i] = HASHLOAD32BE(data + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
#pragma GCC unroll 80
    for (int i = 0; i < 80; i++)
    {
      // The schedule is a ring of 16 words rewritten in place: (i + 13), (i + 8) and (i + 2) mod
      // 16 are words i - 3, i - 8 and i - 14, and i & 15 still holds word i - 16. For i = 16, w[0]
      // becomes Rotl(w[13] ^ w[8] ^ w[2] ^ w[0], 1).
      if (i >= 16)
        w[i & 15] = Rotl(w[(i + 13) & 15] ^ w[(i + 8) & 15] ^ w[(i + 2) & 15] ^ w[i & 15], 1);
      uint32_t f, k;
      if (i < 20)
      {
        f = d ^ (b & (c ^ d));
        k = 0x5a827999u;
      }
      else if (i < 40)
      {
        f = b ^ c ^ d;
        k = 0x6ed9eba1u;
      }
      else if (i < 60)
      {
        f = (b & c) | (d & (b | c));
        k = 0x8f1bbcdcu;
      }
      else
      {
        f = b ^ c ^ d;
        k = 0xca62c1d6u;
      }
      uint32_t t = Rotl(a, 5) + f + e + k + w[i & 15];
      // Each round the registers shift down by one, and b is rotated by 30 on its way to c.
      e = d;
      d = c;
      c = Rotl(b, 30);
      b = a;
      a = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
  }
}

#ifdef HASHSHA1_HAVE_NI
// Four rounds per instruction; the message schedule runs three groups
// ahead of the rounds that use it.
__attribute__((target("sha,sse4.1"))) void NICompress(uint32_t* state, const uint8_t* data, size_t count)
{
  const __m128i mask = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
  // Loads the state in the word order the SHA instructions use; the store at the end applies the
  // same shuffle to bring it back.
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128((const __m128i*)state), 0x1B);
  // E sits alone in the top lane, and it is read back from lane 3 at the end.
  __m128i e0 = _mm_set_epi32((int)state[4], 0, 0, 0);
  for (; count; count--, data += 64)
  {
    __m128i abcdsave = abcd, esave = e0, e1;
    __m128i m[4];
    for (int i = 0; i < 4; i++)
      m[i] = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(data + 16 * i)), mask);

#define SHA1GROUP(h, f)                                                 \
  {                                                                     \
    __m128i& cur = ((h) & 1) ? e1 : e0;                                 \
    __m128i& other = ((h) & 1) ? e0 : e1;                               \
    if ((h) == 0)                                                       \
      cur = _mm_add_epi32(cur, m[0]);                                   \
    else                                                                \
      cur = _mm_sha1nexte_epu32(cur, m[(h) & 3]);                       \
    other = abcd;                                                       \
    if ((h) >= 3 && (h) <= 18)                                          \
      m[((h) + 1) & 3] = _mm_sha1msg2_epu32(m[((h) + 1) & 3], m[(h) & 3]); \
    abcd = _mm_sha1rnds4_epu32(abcd, cur, f);                           \
    if ((h) >= 1 && (h) <= 16)                                          \
      m[((h) + 3) & 3] = _mm_sha1msg1_epu32(m[((h) + 3) & 3], m[(h) & 3]); \
    if ((h) >= 2 && (h) <= 17)                                          \
      m[((h) + 2) & 3] = _mm_xor_si128(m[((h) + 2) & 3], m[(h) & 3]);   \
  }
    // Groups 0 to 4 use round function 0, groups 5 to 9 use function 1, and so on, four rounds per
    // group for 80 in all; e0 and e1 take turns as the lane that carries E into each group.
    SHA1GROUP(0, 0) SHA1GROUP(1, 0) SHA1GROUP(2, 0) SHA1GROUP(3, 0) SHA1GROUP(4, 0)
    SHA1GROUP(5, 1) SHA1GROUP(6, 1) SHA1GROUP(7, 1) SHA1GROUP(8, 1) SHA1GROUP(9, 1)
    SHA1GROUP(10, 2) SHA1GROUP(11, 2) SHA1GROUP(12, 2) SHA1GROUP(13, 2) SHA1GROUP(14, 2)
    SHA1GROUP(15, 3) SHA1GROUP(16, 3) SHA1GROUP(17, 3) SHA1GROUP(18, 3) SHA1GROUP(19, 3)
#undef SHA1GROUP

    e0 = _mm_sha1nexte_epu32(e0, esave);
    abcd = _mm_add_epi32(abcd, abcdsave);
  }
  _mm_storeu_si128((__m128i*)state, _mm_shuffle_epi32(abcd, 0x1B));
  state[4] = (uint32_t)_mm_extract_epi32(e0, 3);
}
#endif

void Compress(uint32_t* state, const uint8_t* data, size_t count)
{
#ifdef HASHSHA1_HAVE_NI
  // The processor check is made once per call and covers all count blocks.
  if (DIOCPUFEATURES::UseSHA())
    return NICompress(state, data, count);
#endif
  PortableCompress(state, data, count);
}
}  // namespace

HASHSHA1::HASHSHA1() : HASHDIGEST(false)
{
  type = HASHTYPE_SHA1;
  oid.Set(u"1.3.14.3.2.26");
  Start();
}

HASHSHA1::~HASHSHA1()
{
}

void HASHSHA1::Start()
{
  state[0] = 0x67452301u;
  state[1] = 0xefcdab89u;
  state[2] = 0x98badcfeu;
  state[3] = 0x10325476u;
  state[4] = 0xc3d2e1f0u;
  blocks.Reset();
}

void HASHSHA1::Add(const unsigned char* data, size_t size)
{
  blocks.Add(data, size, [this](const uint8_t* b, size_t n) { Compress(state, b, n); });
}

void HASHSHA1::Finish(unsigned char* out)
{
  blocks.Finish([this](const uint8_t* b, size_t n) { Compress(state, b, n); });
  for (int i = 0; i < 5; i++)
    HASHSTORE32BE(out + 4 * i, state[i]);
}
