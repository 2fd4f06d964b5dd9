/*
 * Computes the four SHA-2 digests in one class. SHA-224 and SHA-256 share a 32-bit state of eight
 * words and 64-byte blocks; SHA-384 and SHA-512 share a 64-bit state and 128-byte blocks. Each
 * pair differs only in initial values and in how much of the final state is kept. Start fills both
 * states and resets both block buffers, Add and Finish choose one side by IsWide, and Compress256
 * sends whole 32-bit blocks through the SHA instructions when available. Results are appended, not
 * replaced, because the constructor passes true to HASHDIGEST.
 */
#include "HashSHA2.h"

#include <cstring>

#include "DIOCPUFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define HASHSHA2_HAVE_NI 1
#endif

namespace
{
// Round constants: the first 32 or 64 bits of the fractional parts of the
// cube roots of the first 64 or 80 primes.
alignas(16) const uint32_t k256[64] = {
  0x428a2f98u, 0x71374491u, 0xb5c0fbcfu, 0xe9b5dba5u, 0x3956c25bu, 0x59f111f1u, 0x923f82a4u, 0xab1c5ed5u,
  0xd807aa98u, 0x12835b01u, 0x243185beu, 0x550c7dc3u, 0x72be5d74u, 0x80deb1feu, 0x9bdc06a7u, 0xc19bf174u,
  0xe49b69c1u, 0xefbe4786u, 0x0fc19dc6u, 0x240ca1ccu, 0x2de92c6fu, 0x4a7484aau, 0x5cb0a9dcu, 0x76f988dau,
  0x983e5152u, 0xa831c66du, 0xb00327c8u, 0xbf597fc7u, 0xc6e00bf3u, 0xd5a79147u, 0x06ca6351u, 0x14292967u,
  0x27b70a85u, 0x2e1b2138u, 0x4d2c6dfcu, 0x53380d13u, 0x650a7354u, 0x766a0abbu, 0x81c2c92eu, 0x92722c85u,
  0xa2bfe8a1u, 0xa81a664bu, 0xc24b8b70u, 0xc76c51a3u, 0xd192e819u, 0xd6990624u, 0xf40e3585u, 0x106aa070u,
  0x19a4c116u, 0x1e376c08u, 0x2748774cu, 0x34b0bcb5u, 0x391c0cb3u, 0x4ed8aa4au, 0x5b9cca4fu, 0x682e6ff3u,
  0x748f82eeu, 0x78a5636fu, 0x84c87814u, 0x8cc70208u, 0x90befffau, 0xa4506cebu, 0xbef9a3f7u, 0xc67178f2u,
};

const uint64_t k512[80] = {
  0x428a2f98d728ae22ull, 0x7137449123ef65cdull, 0xb5c0fbcfec4d3b2full, 0xe9b5dba58189dbbcull,
  0x3956c25bf348b538ull, 0x59f111f1b605d019ull, 0x923f82a4af194f9bull, 0xab1c5ed5da6d8118ull,
  0xd807aa98a3030242ull, 0x12835b0145706fbeull, 0x243185be4ee4b28cull, 0x550c7dc3d5ffb4e2ull,
  0x72be5d74f27b896full, 0x80deb1fe3b1696b1ull, 0x9bdc06a725c71235ull, 0xc19bf174cf692694ull,
  0xe49b69c19ef14ad2ull, 0xefbe4786384f25e3ull, 0x0fc19dc68b8cd5b5ull, 0x240ca1cc77ac9c65ull,
  0x2de92c6f592b0275ull, 0x4a7484aa6ea6e483ull, 0x5cb0a9dcbd41fbd4ull, 0x76f988da831153b5ull,
  0x983e5152ee66dfabull, 0xa831c66d2db43210ull, 0xb00327c898fb213full, 0xbf597fc7beef0ee4ull,
  0xc6e00bf33da88fc2ull, 0xd5a79147930aa725ull, 0x06ca6351e003826full, 0x142929670a0e6e70ull,
  0x27b70a8546d22ffcull, 0x2e1b21385c26c926ull, 0x4d2c6dfc5ac42aedull, 0x53380d139d95b3dfull,
  0x650a73548baf63deull, 0x766a0abb3c77b2a8ull, 0x81c2c92e47edaee6ull, 0x92722c851482353bull,
  0xa2bfe8a14cf10364ull, 0xa81a664bbc423001ull, 0xc24b8b70d0f89791ull, 0xc76c51a30654be30ull,
  0xd192e819d6ef5218ull, 0xd69906245565a910ull, 0xf40e35855771202aull, 0x106aa07032bbd1b8ull,
  0x19a4c116b8d2d0c8ull, 0x1e376c085141ab53ull, 0x2748774cdf8eeb99ull, 0x34b0bcb5e19b48a8ull,
  0x391c0cb3c5c95a63ull, 0x4ed8aa4ae3418acbull, 0x5b9cca4f7763e373ull, 0x682e6ff3d6b2b8a3ull,
  0x748f82ee5defb2fcull, 0x78a5636f43172f60ull, 0x84c87814a1f0ab72ull, 0x8cc702081a6439ecull,
  0x90befffa23631e28ull, 0xa4506cebde82bde9ull, 0xbef9a3f7b2c67915ull, 0xc67178f2e372532bull,
  0xca273eceea26619cull, 0xd186b8c721c0c207ull, 0xeada7dd6cde0eb1eull, 0xf57d4f7fee6ed178ull,
  0x06f067aa72176fbaull, 0x0a637dc5a2c898a6ull, 0x113f9804bef90daeull, 0x1b710b35131c471bull,
  0x28db77f523047d84ull, 0x32caab7b40c72493ull, 0x3c9ebe0a15c9bebcull, 0x431d67c49c100d4cull,
  0x4cc5d4becb3e42b6ull, 0x597f299cfc657e2aull, 0x5fcb6fab3ad6faecull, 0x6c44198c4a475817ull,
};

// Initial values: square roots of the first eight primes (SHA-256, SHA-512)
// and of the ninth to sixteenth (SHA-224 takes the low halves of SHA-384's).
const uint32_t h224[8] = {0xc1059ed8u, 0x367cd507u, 0x3070dd17u, 0xf70e5939u,
                          0xffc00b31u, 0x68581511u, 0x64f98fa7u, 0xbefa4fa4u};
const uint32_t h256[8] = {0x6a09e667u, 0xbb67ae85u, 0x3c6ef372u, 0xa54ff53au,
                          0x510e527fu, 0x9b05688cu, 0x1f83d9abu, 0x5be0cd19u};
const uint64_t h384[8] = {0xcbbb9d5dc1059ed8ull, 0x629a292a367cd507ull, 0x9159015a3070dd17ull, 0x152fecd8f70e5939ull,
                          0x67332667ffc00b31ull, 0x8eb44a8768581511ull, 0xdb0c2e0d64f98fa7ull, 0x47b5481dbefa4fa4ull};
const uint64_t h512[8] = {0x6a09e667f3bcc908ull, 0xbb67ae8584caa73bull, 0x3c6ef372fe94f82bull, 0xa54ff53a5f1d36f1ull,
                          0x510e527fade682d1ull, 0x9b05688c2b3e6c1full, 0x1f83d9abfb41bd6bull, 0x5be0cd19137e2179ull};

template <typename WORD>
inline WORD Rotr(WORD x, int n)
{
  // n is never 0 in the shapes below, so the left shift always stays below the word width.
  return (WORD)((x >> n) | (x << (8 * sizeof(WORD) - n)));
}

// The rotation and shift amounts of the four sigma functions: big sigma 0
// and 1 of the rounds, small sigma 0 and 1 of the message schedule.
struct SHA2SHAPE
{
  int bigsigma0[3];
  int bigsigma1[3];
  int smallsigma0[3];
  int smallsigma1[3];
};

// The third entry of each small sigma is a plain right shift, not a rotation.
const SHA2SHAPE shape256 = {{2, 13, 22}, {6, 11, 25}, {7, 18, 3}, {17, 19, 10}};
const SHA2SHAPE shape512 = {{28, 34, 39}, {14, 18, 41}, {1, 8, 7}, {19, 61, 6}};

template <typename WORD, int ROUNDS>
void PortableCompress(WORD* state, const uint8_t* data, size_t count, const WORD* k, const SHA2SHAPE& z)
{
  // That is 64 bytes for 32-bit words and 128 bytes for 64-bit ones.
  const size_t block = 16 * sizeof(WORD);
  for (; count; count--, data += block)
  {
    WORD w[16];
    for (int i = 0; i < 16; i++)
      w[i] = sizeof(WORD) == 4 ? (WORD)HASHLOAD32BE(data + 4 * i) : (WORD)HASHLOAD64BE(data + 8 * i);
    WORD v[8];
    for (int i = 0; i < 8; i++)
      v[i] = state[i];
#pragma GCC unroll 16
    for (int i = 0; i < ROUNDS; i++)
    {
      // The schedule is a ring of 16 words: (i + 1), (i + 14) and (i + 9) mod 16 are words i - 15,
      // i - 2 and i - 7, and w[i & 15] still holds word i - 16. So for i = 16, w[0] gains s0(w[1])
      // + w[9] + s1(w[14]).
      if (i >= 16)
      {
        WORD w15 = w[(i + 1) & 15], w2 = w[(i + 14) & 15];
        WORD s0 = Rotr(w15, z.smallsigma0[0]) ^ Rotr(w15, z.smallsigma0[1]) ^ (w15 >> z.smallsigma0[2]);
        WORD s1 = Rotr(w2, z.smallsigma1[0]) ^ Rotr(w2, z.smallsigma1[1]) ^ (w2 >> z.smallsigma1[2]);
        w[i & 15] += s0 + w[(i + 9) & 15] + s1;
      }
      WORD a = v[0], b = v[1], c = v[2], e = v[4], f = v[5], g = v[6];
      // g ^ (e & (f ^ g)) takes the bits of f where e has a one and the bits of g elsewhere; t2
      // below adds the majority of a, b and c.
      WORD t1 = v[7] + (Rotr(e, z.bigsigma1[0]) ^ Rotr(e, z.bigsigma1[1]) ^ Rotr(e, z.bigsigma1[2])) +
                (g ^ (e & (f ^ g))) + k[i] + w[i & 15];
      WORD t2 = (Rotr(a, z.bigsigma0[0]) ^ Rotr(a, z.bigsigma0[1]) ^ Rotr(a, z.bigsigma0[2])) + ((a & b) | (c & (a | b)));
      // Shifting every word down one place moves the old d into v[4], so v[4] += t1 makes the new
      // e equal d + t1, while v[0] becomes t1 + t2.
      for (int j = 7; j > 0; j--)
        v[j] = v[j - 1];
      v[4] += t1;
      v[0] = t1 + t2;
    }
    // Feed-forward: the block's result is added to the state the block started from.
    for (int i = 0; i < 8; i++)
      state[i] += v[i];
  }
}

void PortableCompress256(uint32_t* state, const uint8_t* data, size_t count)
{
  PortableCompress<uint32_t, 64>(state, data, count, k256, shape256);
}

void Compress512(uint64_t* state, const uint8_t* data, size_t count)
{
  PortableCompress<uint64_t, 80>(state, data, count, k512, shape512);
}

#ifdef HASHSHA2_HAVE_NI
// Two rounds per instruction on the state split as ABEF and CDGH; the
// message schedule runs one to three groups of four words ahead.
__attribute__((target("sha,sse4.1"))) void NICompress256(uint32_t* state, const uint8_t* data, size_t count)
{
  const __m128i mask = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
  // These four lines regroup the eight words from memory order into state0 and state1; the four
  // lines after the loop return them to memory order.
  __m128i tmp = _mm_shuffle_epi32(_mm_loadu_si128((const __m128i*)state), 0xB1);
  __m128i state1 = _mm_shuffle_epi32(_mm_loadu_si128((const __m128i*)(state + 4)), 0x1B);
  __m128i state0 = _mm_alignr_epi8(tmp, state1, 8);
  state1 = _mm_blend_epi16(state1, tmp, 0xF0);
  for (; count; count--, data += 64)
  {
    __m128i save0 = state0, save1 = state1;
    __m128i m[4];
#pragma GCC unroll 16
    for (int g = 0; g < 16; g++)
    {
      // Only the first four groups load data; the later groups use words the schedule has built in
      // m.
      if (g < 4)
        m[g] = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(data + 16 * g)), mask);
      // _mm_load_si128 needs 16-byte alignment, which holds because k256 is declared alignas(16)
      // and 4 * g words are 16 * g bytes.
      __m128i msg = _mm_add_epi32(m[g & 3], _mm_load_si128((const __m128i*)(k256 + 4 * g)));
      // Each rnds2 does two rounds with the low two words of msg; the shuffle on the second call
      // brings the high two words down.
      state1 = _mm_sha256rnds2_epu32(state1, state0, msg);
      // For g = 3 to 14, the slot of group g + 1 gains the w[t - 7] terms, which alignr gathers
      // from groups g - 1 and g, and msg2 then finishes that group from group g. No group past 15
      // is ever built.
      if (g >= 3 && g < 15)
      {
        __m128i& next = m[(g + 1) & 3];
        next = _mm_add_epi32(next, _mm_alignr_epi8(m[g & 3], m[(g + 3) & 3], 4));
        next = _mm_sha256msg2_epu32(next, m[g & 3]);
      }
      state0 = _mm_sha256rnds2_epu32(state0, state1, _mm_shuffle_epi32(msg, 0x0E));
      // For g = 1 to 12, msg1 adds the small sigma 0 terms from group g into the slot of group g -
      // 1, which becomes group g + 3.
      if (g >= 1 && g < 13)
        m[(g + 3) & 3] = _mm_sha256msg1_epu32(m[(g + 3) & 3], m[g & 3]);
    }
    // Feed-forward of the block, as in the portable path.
    state0 = _mm_add_epi32(state0, save0);
    state1 = _mm_add_epi32(state1, save1);
  }
  tmp = _mm_shuffle_epi32(state0, 0x1B);
  state1 = _mm_shuffle_epi32(state1, 0xB1);
  _mm_storeu_si128((__m128i*)state, _mm_blend_epi16(tmp, state1, 0xF0));
  _mm_storeu_si128((__m128i*)(state + 4), _mm_alignr_epi8(state1, tmp, 8));
}
#endif

void Compress256(uint32_t* state, const uint8_t* data, size_t count)
{
#ifdef HASHSHA2_HAVE_NI
  // SHA-384 and SHA-512 have no such path; Compress512 is always portable.
  if (DIOCPUFEATURES::UseSHA())
    return NICompress256(state, data, count);
#endif
  PortableCompress256(state, data, count);
}
}  // namespace

HASHSHA2::HASHSHA2(HASHSHA2TYPE newkind) : HASHDIGEST(true), kind(newkind)
{
  switch (kind)
  {
    case HASHSHA2TYPE_224: type = HASHTYPE_SHA224; break;
    case HASHSHA2TYPE_256: type = HASHTYPE_SHA256; break;
    case HASHSHA2TYPE_384: type = HASHTYPE_SHA384; break;
    case HASHSHA2TYPE_512: type = HASHTYPE_SHA512; break;
    // Any other kind leaves the type NONE. IsValid is then false, Start is skipped,
    // GetDefaultSizeResult gives 0 and every incremental call of HASHDIGEST answers false.
    default: type = HASHTYPE_NONE; break;
  }
  if (IsValid())
    Start();
}

HASHSHA2::~HASHSHA2()
{
}

bool HASHSHA2::IsValid()
{
  return type != HASHTYPE_NONE;
}

int HASHSHA2::GetDefaultSizeResult()
{
  switch (kind)
  {
    case HASHSHA2TYPE_224: return 28;
    case HASHSHA2TYPE_256: return 32;
    case HASHSHA2TYPE_384: return 48;
    case HASHSHA2TYPE_512: return 64;
    default: return 0;
  }
}

void HASHSHA2::Start()
{
  // Both states are filled whatever the kind, so Start needs no branch on width.
  memcpy(state32, kind == HASHSHA2TYPE_224 ? h224 : h256, sizeof(state32));
  memcpy(state64, kind == HASHSHA2TYPE_384 ? h384 : h512, sizeof(state64));
  blocks32.Reset();
  blocks64.Reset();
}

void HASHSHA2::Add(const unsigned char* data, size_t size)
{
  if (IsWide())
    blocks64.Add(data, size, [this](const uint8_t* b, size_t n) { Compress512(state64, b, n); });
  else
    blocks32.Add(data, size, [this](const uint8_t* b, size_t n) { Compress256(state32, b, n); });
}

void HASHSHA2::Finish(unsigned char* out)
{
  // Large enough for the full 64-bit state, eight words of 8 bytes.
  unsigned char full[64];
  if (IsWide())
  {
    blocks64.Finish([this](const uint8_t* b, size_t n) { Compress512(state64, b, n); });
    for (int i = 0; i < 8; i++)
      HASHSTORE64BE(full + 8 * i, state64[i]);
  }
  else
  {
    blocks32.Finish([this](const uint8_t* b, size_t n) { Compress256(state32, b, n); });
    for (int i = 0; i < 8; i++)
      HASHSTORE32BE(full + 4 * i, state32[i]);
  }
  // This is the truncation step: SHA-224 keeps the first 28 bytes (seven of eight words) and
  // SHA-384 the first 48 bytes (six of eight words).
  memcpy(out, full, (size_t)GetDefaultSizeResult());
}
