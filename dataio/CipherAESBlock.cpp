/*
 * Builds the AES lookup tables once, expands keys into a schedule that holds the round keys both
 * as words and as bytes, and runs ECB, CBC, CFB and CTR over whole buffers. CIPHERAESEXPANDKEY is
 * the only caller of Tables(), so the tables exist before any schedule does, and the block
 * routines then read them directly. Each mode entry point asks UseNI on every call and takes
 * either the instruction path or the table path, both fed by the same schedule. CBC and CFB
 * deciphering reduce to ECB runs followed by XORs, so they also reach the eight-block instruction
 * loop.
 */
#include "CipherAESBlock.h"

#include <cstring>
#include <mutex>

#include "DIOCPUFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CIPHERAES_HAVE_NI 1
#endif

namespace
{
//--------------------------------------------------------------------------
// Tables, computed once from the field generator 3 and the polynomial 0x11B.

struct AESTABLES
{
  // Forward substitution box; inverse is its inverse, so inverse[sbox[i]] == i.
  uint8_t sbox[256];
  uint8_t inverse[256];
  // te[0][i] packs the column (2s, s, s, 3s) of s = sbox[i], high byte first; te[1..3] are that
  // word rotated right by 8, 16 and 24 bits, so one lookup per state byte does SubBytes and
  // MixColumns together.
  uint32_t te[4][256];
  // Built the same way from inverse[i] with the inverse mixing coefficients 14, 9, 13 and 11.
  uint32_t td[4][256];
  // Round constants in the top byte: 1, 2, 4 up to 0x80, then 0x1B and 0x36 once the doubling
  // wraps through XTime.
  uint32_t rcon[10];
};

// Written only by BuildTables under tablesonce.
AESTABLES tables;
std::once_flag tablesonce;

inline uint8_t XTime(uint8_t x)
{
  // Doubles x in GF(2^8): shift left and, when the top bit falls off, reduce by 0x1B, the low byte
  // of 0x11B. Example: 0x80 gives 0x00 ^ 0x1B = 0x1B.
  return (uint8_t)((x << 1) ^ ((x & 0x80) ? 0x1B : 0x00));
}

// Shift-and-add product: for each set bit of b, XORs in the matching doubling of a, so Multiply(s,
// 3) = s ^ XTime(s).
uint8_t Multiply(uint8_t a, uint8_t b)
{
  uint8_t r = 0;
  while (b)
  {
    if (b & 1)
      r ^= a;
    a = XTime(a);
    b >>= 1;
  }
  return r;
}

inline uint32_t Ror8(uint32_t x)
{
  return (x >> 8) | (x << 24);
}

void BuildTables()
{
  uint8_t power[256], logarithm[256];
  // Walks the powers of 3, which visit all 255 nonzero bytes, recording each power and its
  // logarithm; p ^= XTime(p) is p * 3.
  uint8_t p = 1;
  for (int i = 0; i < 256; i++)
  {
    power[i] = p;
    logarithm[p] = (uint8_t)i;
    p ^= XTime(p);
  }
  for (int i = 0; i < 256; i++)
  {
    // The inverse of i is 3^(255 - log i) because 3^255 = 1; zero has no inverse and is mapped to
    // zero.
    uint8_t inv = i ? power[255 - logarithm[i]] : 0;
    uint8_t s = inv;
    uint8_t r = inv;
    // Four one-bit left rotations XORed into s give b ^ rotl1(b) ^ rotl2(b) ^ rotl3(b) ^ rotl4(b),
    // the S-box's affine mixing, before 0x63 is added.
    for (int k = 0; k < 4; k++)
    {
      r = (uint8_t)((r << 1) | (r >> 7));
      s ^= r;
    }
    s ^= 0x63;
    tables.sbox[i] = s;
    tables.inverse[s] = (uint8_t)i;
  }
  for (int i = 0; i < 256; i++)
  {
    uint8_t s = tables.sbox[i];
    uint32_t w = ((uint32_t)Multiply(s, 2) << 24) | ((uint32_t)s << 16) | ((uint32_t)s << 8) | Multiply(s, 3);
    // Starting from inverse[i] makes td[k][sbox[x]] the inverse mixing of x alone, which the key
    // expansion uses for the decryption round keys.
    uint8_t v = tables.inverse[i];
    uint32_t d = ((uint32_t)Multiply(v, 14) << 24) | ((uint32_t)Multiply(v, 9) << 16) |
                 ((uint32_t)Multiply(v, 13) << 8) | Multiply(v, 11);
    for (int t = 0; t < 4; t++)
    {
      tables.te[t][i] = w;
      tables.td[t][i] = d;
      w = Ror8(w);
      d = Ror8(d);
    }
  }
  uint8_t rc = 1;
  for (int i = 0; i < 10; i++)
  {
    tables.rcon[i] = (uint32_t)rc << 24;
    rc = XTime(rc);
  }
}

// call_once makes concurrent first calls wait for a single build, so every caller sees complete
// tables.
const AESTABLES& Tables()
{
  std::call_once(tablesonce, BuildTables);
  return tables;
}

inline uint32_t Load32BE(const uint8_t* p)
{
  return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
}

inline void Store32BE(uint8_t* p, uint32_t v)
{
  p[0] = (uint8_t)(v >> 24);
  p[1] = (uint8_t)(v >> 16);
  p[2] = (uint8_t)(v >> 8);
  p[3] = (uint8_t)v;
}

inline uint32_t SubWord(const AESTABLES& t, uint32_t w)
{
  return ((uint32_t)t.sbox[w >> 24] << 24) | ((uint32_t)t.sbox[(w >> 16) & 0xFF] << 16) |
         ((uint32_t)t.sbox[(w >> 8) & 0xFF] << 8) | t.sbox[w & 0xFF];
}

inline void Xor16(uint8_t* out, const uint8_t* a, const uint8_t* b)
{
  for (int i = 0; i < 16; i++)
    out[i] = a[i] ^ b[i];
}

// Adds one to the 16 bytes as one big-endian number.
inline void Increment(uint8_t* counter)
{
  // Adds from the last byte and stops at the first byte that does not wrap to zero; sixteen 0xFF
  // bytes wrap to all zeros.
  for (int i = 15; i >= 0; i--)
    if (++counter[i])
      break;
}

//--------------------------------------------------------------------------
// Portable block transform over the round tables.

void EncryptBlock(const CIPHERAESSCHEDULE& s, const uint8_t* in, uint8_t* out)
{
  // Reads the tables without Tables(): a schedule made by CIPHERAESEXPANDKEY guarantees they are
  // built.
  const AESTABLES& t = tables;
  const uint32_t* rk = s.encwords;
  uint32_t s0 = Load32BE(in) ^ rk[0], s1 = Load32BE(in + 4) ^ rk[1];
  uint32_t s2 = Load32BE(in + 8) ^ rk[2], s3 = Load32BE(in + 12) ^ rk[3];
  // rounds - 1 full rounds, 9 for a 16-byte key. Output column c takes its row-r byte from column
  // c + r, which is ShiftRows.
  for (int r = 1; r < s.rounds; r++)
  {
    rk += 4;
    uint32_t t0 = t.te[0][s0 >> 24] ^ t.te[1][(s1 >> 16) & 0xFF] ^ t.te[2][(s2 >> 8) & 0xFF] ^ t.te[3][s3 & 0xFF] ^ rk[0];
    uint32_t t1 = t.te[0][s1 >> 24] ^ t.te[1][(s2 >> 16) & 0xFF] ^ t.te[2][(s3 >> 8) & 0xFF] ^ t.te[3][s0 & 0xFF] ^ rk[1];
    uint32_t t2 = t.te[0][s2 >> 24] ^ t.te[1][(s3 >> 16) & 0xFF] ^ t.te[2][(s0 >> 8) & 0xFF] ^ t.te[3][s1 & 0xFF] ^ rk[2];
    uint32_t t3 = t.te[0][s3 >> 24] ^ t.te[1][(s0 >> 16) & 0xFF] ^ t.te[2][(s1 >> 8) & 0xFF] ^ t.te[3][s2 & 0xFF] ^ rk[3];
    s0 = t0;
    s1 = t1;
    s2 = t2;
    s3 = t3;
  }
  // The last round has no MixColumns, so it uses plain S-box bytes from the same shifted columns,
  // then the final round key.
  rk += 4;
  const uint8_t* sb = t.sbox;
  auto last = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
    return (((uint32_t)sb[a >> 24] << 24) | ((uint32_t)sb[(b >> 16) & 0xFF] << 16) | ((uint32_t)sb[(c >> 8) & 0xFF] << 8) |
            sb[d & 0xFF]) ^
           k;
  };
  Store32BE(out, last(s0, s1, s2, s3, rk[0]));
  Store32BE(out + 4, last(s1, s2, s3, s0, rk[1]));
  Store32BE(out + 8, last(s2, s3, s0, s1, rk[2]));
  Store32BE(out + 12, last(s3, s0, s1, s2, rk[3]));
}

void DecryptBlock(const CIPHERAESSCHEDULE& s, const uint8_t* in, uint8_t* out)
{
  const AESTABLES& t = tables;
  // decwords is the equivalent inverse schedule, so the loop mirrors EncryptBlock with td and the
  // inverse shift: row r comes from column c - r.
  const uint32_t* rk = s.decwords;
  uint32_t s0 = Load32BE(in) ^ rk[0], s1 = Load32BE(in + 4) ^ rk[1];
  uint32_t s2 = Load32BE(in + 8) ^ rk[2], s3 = Load32BE(in + 12) ^ rk[3];
  for (int r = 1; r < s.rounds; r++)
  {
    rk += 4;
    uint32_t t0 = t.td[0][s0 >> 24] ^ t.td[1][(s3 >> 16) & 0xFF] ^ t.td[2][(s2 >> 8) & 0xFF] ^ t.td[3][s1 & 0xFF] ^ rk[0];
    uint32_t t1 = t.td[0][s1 >> 24] ^ t.td[1][(s0 >> 16) & 0xFF] ^ t.td[2][(s3 >> 8) & 0xFF] ^ t.td[3][s2 & 0xFF] ^ rk[1];
    uint32_t t2 = t.td[0][s2 >> 24] ^ t.td[1][(s1 >> 16) & 0xFF] ^ t.td[2][(s0 >> 8) & 0xFF] ^ t.td[3][s3 & 0xFF] ^ rk[2];
    uint32_t t3 = t.td[0][s3 >> 24] ^ t.td[1][(s2 >> 16) & 0xFF] ^ t.td[2][(s1 >> 8) & 0xFF] ^ t.td[3][s0 & 0xFF] ^ rk[3];
    s0 = t0;
    s1 = t1;
    s2 = t2;
    s3 = t3;
  }
  rk += 4;
  const uint8_t* ib = t.inverse;
  auto last = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
    return (((uint32_t)ib[a >> 24] << 24) | ((uint32_t)ib[(b >> 16) & 0xFF] << 16) | ((uint32_t)ib[(c >> 8) & 0xFF] << 8) |
            ib[d & 0xFF]) ^
           k;
  };
  Store32BE(out, last(s0, s3, s2, s1, rk[0]));
  Store32BE(out + 4, last(s1, s0, s3, s2, rk[1]));
  Store32BE(out + 8, last(s2, s1, s0, s3, rk[2]));
  Store32BE(out + 12, last(s3, s2, s1, s0, rk[3]));
}

void PortableECB(const CIPHERAESSCHEDULE& s, bool encipher, const uint8_t* in, uint8_t* out, size_t blocks)
{
  for (size_t b = 0; b < blocks; b++, in += 16, out += 16)
  {
    if (encipher)
      EncryptBlock(s, in, out);
    else
      DecryptBlock(s, in, out);
  }
}

void PortableCBCEncipher(const CIPHERAESSCHEDULE& s, const uint8_t* iv, const uint8_t* in, uint8_t* out, size_t blocks)
{
  // chain holds the previous ciphertext, the IV at first; out is written only after the block's
  // input is read, so in and out may coincide.
  uint8_t chain[16];
  memcpy(chain, iv, 16);
  for (size_t b = 0; b < blocks; b++, in += 16, out += 16)
  {
    Xor16(chain, chain, in);
    EncryptBlock(s, chain, chain);
    memcpy(out, chain, 16);
  }
}

// The keystream is the enciphered counter, advanced by one per 16 bytes; a final partial block
// uses only the leading keystream bytes. The same call enciphers and deciphers.
void PortableCTR(const CIPHERAESSCHEDULE& s, const uint8_t* start, const uint8_t* in, uint8_t* out, size_t bytes)
{
  uint8_t counter[16], stream[16];
  memcpy(counter, start, 16);
  while (bytes)
  {
    EncryptBlock(s, counter, stream);
    Increment(counter);
    size_t n = bytes < 16 ? bytes : 16;
    for (size_t i = 0; i < n; i++)
      out[i] = in[i] ^ stream[i];
    in += n;
    out += n;
    bytes -= n;
  }
}

//--------------------------------------------------------------------------
// The processor's AES instructions. Round keys are the schedule's bytes.

#ifdef CIPHERAES_HAVE_NI
#define AESNI __attribute__((target("aes,sse4.1")))

AESNI inline __m128i NIEncrypt(__m128i x, const __m128i* k, int rounds)
{
  x = _mm_xor_si128(x, k[0]);
  for (int r = 1; r < rounds; r++)
    x = _mm_aesenc_si128(x, k[r]);
  return _mm_aesenclast_si128(x, k[rounds]);
}

AESNI inline void NILoadKeys(const uint8_t (*bytes)[16], int rounds, __m128i* k)
{
  for (int r = 0; r <= rounds; r++)
    k[r] = _mm_load_si128((const __m128i*)bytes[r]);
}

// Eight blocks at a time keep the AES unit's pipeline full.
AESNI void NIECB(const CIPHERAESSCHEDULE& s, bool encipher, const uint8_t* in, uint8_t* out, size_t blocks)
{
  // Fifteen keys cover 14 rounds; deciphering loads dec, the equivalent inverse keys that aesdec
  // expects.
  __m128i k[15];
  NILoadKeys(encipher ? s.enc : s.dec, s.rounds, k);
  int rounds = s.rounds;
  // Eight independent blocks are interleaved round by round so the instructions' latencies
  // overlap; the 0 to 7 left over go one at a time.
  while (blocks >= 8)
  {
    __m128i x[8];
    for (int i = 0; i < 8; i++)
      x[i] = _mm_xor_si128(_mm_loadu_si128((const __m128i*)(in + 16 * i)), k[0]);
    if (encipher)
    {
      for (int r = 1; r < rounds; r++)
        for (int i = 0; i < 8; i++)
          x[i] = _mm_aesenc_si128(x[i], k[r]);
      for (int i = 0; i < 8; i++)
        x[i] = _mm_aesenclast_si128(x[i], k[rounds]);
    }
    else
    {
      for (int r = 1; r < rounds; r++)
        for (int i = 0; i < 8; i++)
          x[i] = _mm_aesdec_si128(x[i], k[r]);
      for (int i = 0; i < 8; i++)
        x[i] = _mm_aesdeclast_si128(x[i], k[rounds]);
    }
    for (int i = 0; i < 8; i++)
      _mm_storeu_si128((__m128i*)(out + 16 * i), x[i]);
    in += 128;
    out += 128;
    blocks -= 8;
  }
  for (; blocks; blocks--, in += 16, out += 16)
  {
    __m128i x = _mm_xor_si128(_mm_loadu_si128((const __m128i*)in), k[0]);
    if (encipher)
    {
      for (int r = 1; r < rounds; r++)
        x = _mm_aesenc_si128(x, k[r]);
      x = _mm_aesenclast_si128(x, k[rounds]);
    }
    else
    {
      for (int r = 1; r < rounds; r++)
        x = _mm_aesdec_si128(x, k[r]);
      x = _mm_aesdeclast_si128(x, k[rounds]);
    }
    _mm_storeu_si128((__m128i*)out, x);
  }
}

AESNI void NICBCEncipher(const CIPHERAESSCHEDULE& s, const uint8_t* iv, const uint8_t* in, uint8_t* out, size_t blocks)
{
  __m128i k[15];
  NILoadKeys(s.enc, s.rounds, k);
  __m128i chain = _mm_loadu_si128((const __m128i*)iv);
  for (; blocks; blocks--, in += 16, out += 16)
  {
    // Each block needs the ciphertext before it, so CBC enciphering cannot interleave.
    chain = NIEncrypt(_mm_xor_si128(chain, _mm_loadu_si128((const __m128i*)in)), k, s.rounds);
    _mm_storeu_si128((__m128i*)out, chain);
  }
}

inline uint64_t Load64BE(const uint8_t* p)
{
  uint64_t v = 0;
  for (int i = 0; i < 8; i++)
    v = (v << 8) | p[i];
  return v;
}

// The counter is kept as two 64-bit halves and turned into its big-endian
// bytes per block; eight blocks go through the rounds together.
AESNI void NICTR(const CIPHERAESSCHEDULE& s, const uint8_t* start, const uint8_t* in, uint8_t* out, size_t bytes)
{
  __m128i k[15];
  NILoadKeys(s.enc, s.rounds, k);
  int rounds = s.rounds;
  // When lo holds eight 0xFF bytes, the next step wraps it to zero and carries into hi, just as
  // Increment does.
  uint64_t hi = Load64BE(start), lo = Load64BE(start + 8);
  auto next = [&]() {
    // _mm_set_epi64x puts its second argument in the low lane, so byte-swapped hi lands in bytes 0
    // to 7, giving the big-endian counter bytes.
    __m128i block = _mm_set_epi64x((long long)__builtin_bswap64(lo), (long long)__builtin_bswap64(hi));
    if (++lo == 0)
      hi++;
    return block;
  };
  while (bytes >= 128)
  {
    __m128i x[8];
    for (int i = 0; i < 8; i++)
      x[i] = _mm_xor_si128(next(), k[0]);
    for (int r = 1; r < rounds; r++)
      for (int i = 0; i < 8; i++)
        x[i] = _mm_aesenc_si128(x[i], k[r]);
    for (int i = 0; i < 8; i++)
    {
      x[i] = _mm_aesenclast_si128(x[i], k[rounds]);
      _mm_storeu_si128((__m128i*)(out + 16 * i), _mm_xor_si128(x[i], _mm_loadu_si128((const __m128i*)(in + 16 * i))));
    }
    in += 128;
    out += 128;
    bytes -= 128;
  }
  // A final partial block is XORed from a copy of its keystream, so nothing past the end of in or
  // out is touched.
  while (bytes)
  {
    __m128i stream = NIEncrypt(next(), k, rounds);
    if (bytes >= 16)
    {
      _mm_storeu_si128((__m128i*)out, _mm_xor_si128(stream, _mm_loadu_si128((const __m128i*)in)));
      in += 16;
      out += 16;
      bytes -= 16;
      continue;
    }
    uint8_t bytesout[16];
    _mm_storeu_si128((__m128i*)bytesout, stream);
    for (size_t i = 0; i < bytes; i++)
      out[i] = in[i] ^ bytesout[i];
    bytes = 0;
  }
}
#endif

// Without the x86 instructions compiled in, the answer is always false.
bool UseNI()
{
#ifdef CIPHERAES_HAVE_NI
  return DIOCPUFEATURES::UseAES();
#else
  return false;
#endif
}
}  // namespace

// nk is 4, 6 or 8 words, so rounds is 10, 12 or 14 and total is 44, 52 or 60 round-key words.
bool CIPHERAESEXPANDKEY(const uint8_t* key, int keybytes, bool decipher, CIPHERAESSCHEDULE& s)
{
  if (!key || (keybytes != 16 && keybytes != 24 && keybytes != 32))
    return false;
  const AESTABLES& t = Tables();
  int nk = keybytes / 4;
  s.rounds = nk + 6;
  int total = 4 * (s.rounds + 1);
  uint32_t* w = s.encwords;
  for (int i = 0; i < nk; i++)
    w[i] = Load32BE(key + 4 * i);
  for (int i = nk; i < total; i++)
  {
    uint32_t temp = w[i - 1];
    // Every nk-th word gets RotWord, SubWord and a round constant; for 32-byte keys the word four
    // into each group also gets SubWord. With nk = 4, words 4 to 40 use rcon[0] to rcon[9].
    if (i % nk == 0)
      temp = SubWord(t, (temp << 8) | (temp >> 24)) ^ t.rcon[i / nk - 1];
    else if (nk > 6 && i % nk == 4)
      temp = SubWord(t, temp);
    w[i] = w[i - nk] ^ temp;
  }
  // Byte form for the instructions: word i fills round i / 4, bytes 4 * (i % 4) onward, high byte
  // first.
  for (int i = 0; i < total; i++)
    Store32BE(&s.enc[i / 4][4 * (i % 4)], w[i]);
  if (!decipher)
    return true;

  // Equivalent inverse cipher: the rounds in reverse, with the inverse
  // column mixing applied to every round key but the first and the last.
  uint32_t* d = s.decwords;
  for (int r = 0; r <= s.rounds; r++)
  {
    for (int c = 0; c < 4; c++)
    {
      // Decryption round r uses encryption round rounds - r.
      uint32_t v = w[4 * (s.rounds - r) + c];
      // td[k][sbox[x]] is the inverse mixing of x, so the four XORed give InvMixColumns of the
      // whole word.
      if (r > 0 && r < s.rounds)
        v = t.td[0][t.sbox[v >> 24]] ^ t.td[1][t.sbox[(v >> 16) & 0xFF]] ^ t.td[2][t.sbox[(v >> 8) & 0xFF]] ^
            t.td[3][t.sbox[v & 0xFF]];
      d[4 * r + c] = v;
    }
  }
  for (int i = 0; i < total; i++)
    Store32BE(&s.dec[i / 4][4 * (i % 4)], d[i]);
  return true;
}

void CIPHERAESECB(const CIPHERAESSCHEDULE& s, bool encipher, const uint8_t* in, uint8_t* out, size_t blocks)
{
#ifdef CIPHERAES_HAVE_NI
  if (UseNI())
    return NIECB(s, encipher, in, out, blocks);
#endif
  PortableECB(s, encipher, in, out, blocks);
}

void CIPHERAESCBC(const CIPHERAESSCHEDULE& s, bool encipher, const uint8_t* iv, const uint8_t* in, uint8_t* out,
                  size_t blocks)
{
  // Zero blocks return here, before the IV XOR below would write to out.
  if (!blocks)
    return;
  if (encipher)
  {
#ifdef CIPHERAES_HAVE_NI
    if (UseNI())
      return NICBCEncipher(s, iv, in, out, blocks);
#endif
    return PortableCBCEncipher(s, iv, in, out, blocks);
  }
  // Deciphering has no chain through the block transform: decipher every
  // block, then XOR each with the ciphertext block before it.
  CIPHERAESECB(s, false, in, out, blocks);
  // The first block is XORed with the IV and each later one with the preceding ciphertext block
  // read from in, which must still be intact.
  Xor16(out, out, iv);
  for (size_t b = 1; b < blocks; b++)
    Xor16(out + 16 * b, out + 16 * b, in + 16 * (b - 1));
}

void CIPHERAESCFB(const CIPHERAESSCHEDULE& s, bool encipher, const uint8_t* iv, const uint8_t* in, uint8_t* out,
                  size_t bytes)
{
  size_t blocks = bytes / 16;
  size_t tail = bytes % 16;
  uint8_t reg[16];
  if (encipher)
  {
    // Each register is the ciphertext block just made: strictly serial.
    memcpy(reg, iv, 16);
    for (size_t b = 0; b < blocks; b++, in += 16, out += 16)
    {
      CIPHERAESECB(s, true, reg, reg, 1);
      Xor16(reg, reg, in);
      memcpy(out, reg, 16);
    }
  }
  else
  {
    // The registers are the init vector and the ciphertext blocks, all
    // known: encipher them in one run into out, shifted by one block.
    if (blocks)
    {
      // out gets E(iv) then E(ciphertext block b - 1) for each later block, one ECB run that can
      // take the eight-block path.
      CIPHERAESECB(s, true, iv, out, 1);
      CIPHERAESECB(s, true, in, out + 16, blocks - 1);
      for (size_t i = 0; i < blocks * 16; i++)
        out[i] ^= in[i];
      // The last ciphertext block is the register for the tail.
      memcpy(reg, in + 16 * (blocks - 1), 16);
    }
    else
      memcpy(reg, iv, 16);
    in += 16 * blocks;
    out += 16 * blocks;
  }
  // Example: 20 bytes give one whole block and a 4-byte tail XORed with the first 4 bytes of the
  // enciphered register.
  if (tail)
  {
    CIPHERAESECB(s, true, reg, reg, 1);
    for (size_t i = 0; i < tail; i++)
      out[i] = in[i] ^ reg[i];
  }
}

void CIPHERAESCTR(const CIPHERAESSCHEDULE& s, const uint8_t* counter, const uint8_t* in, uint8_t* out, size_t bytes)
{
#ifdef CIPHERAES_HAVE_NI
  if (UseNI())
    return NICTR(s, counter, in, out, bytes);
#endif
  PortableCTR(s, counter, in, out, bytes);
}
