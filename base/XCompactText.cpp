#include "XCompactText.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "XNodeArena.h"
#include "XNodePool.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{

constexpr uint32_t kInline8 = XCOMPACTTEXT::kInlineBytes;
static_assert(XCOMPACTTEXT::kInlineBytes == sizeof(XCOMPACTTEXT::bytes), "in-place texts fill the slot");
constexpr uint32_t kInline16 = sizeof(XCOMPACTTEXT::chars) / sizeof(char16_t);

// Room for n units: the caller's local array of the given size when they
// fit, else longer, grown to n.
template <class UNIT, size_t ROOM>
UNIT* Room(UNIT (&local)[ROOM], std::basic_string<UNIT>& longer, size_t n)
{
  if (n <= ROOM)
    return local;
  longer.resize(n);
  return longer.data();
}

// A block is its length (32 bits) and then its characters.
size_t BlockBytes(uint32_t n, size_t width)
{
  return sizeof(uint32_t) + (size_t)n * width;
}

uint32_t BlockLength(const void* block)
{
  uint32_t n;
  std::memcpy(&n, block, sizeof(n));
  return n;
}

// A text's block: from the arena when given.
void* TextBlock(size_t bytes, XNODEARENA* arena)
{
  return arena ? arena->Allocate(bytes) : XCOMPACTTEXT::AllocateStorage(bytes);
}

// Holds n bytes of UTF-8 whose sequences are at most three bytes long in
// slot as they stand: they are already the packed form.
void StorePackedUTF8(XCOMPACTTEXT& slot, uint8_t& form, uint8_t& length, const uint8_t* bytes, uint32_t n,
                     XNODEARENA* arena)
{
  uint8_t* block = (uint8_t*)TextBlock(BlockBytes(n, 1), arena);
  std::memcpy(block, &n, sizeof(n));
  std::memcpy(block + sizeof(uint32_t), bytes, n);
  slot.block = block;
  form = XCOMPACTTEXT::FORM_BLOCKPACKED;
  length = 0;
}

// Holds n characters of the given width (1: 8-bit ones at bytes, 2: 16-bit
// ones at chars) in slot.

void StoreWidth(XCOMPACTTEXT& slot, uint8_t& form, uint8_t& length, const void* source, uint32_t n, bool narrow,
                XNODEARENA* arena)
{
  slot.block = nullptr;
  length = 0;
  if (!n)
  {
    form = XCOMPACTTEXT::FORM_NONE;
    return;
  }
  if (narrow && n <= kInline8)
  {
    form = XCOMPACTTEXT::FORM_INLINE8;
    length = (uint8_t)n;
    std::memcpy(slot.bytes, source, n);
    return;
  }
  if (!narrow && n <= kInline16)
  {
    form = XCOMPACTTEXT::FORM_INLINE16;
    length = (uint8_t)n;
    std::memcpy(slot.chars, source, n * sizeof(char16_t));
    return;
  }
  size_t width = narrow ? 1 : sizeof(char16_t);
  uint8_t* block = (uint8_t*)TextBlock(BlockBytes(n, width), arena);
  std::memcpy(block, &n, sizeof(n));
  std::memcpy(block + sizeof(uint32_t), source, n * width);
  form = narrow ? XCOMPACTTEXT::FORM_BLOCK8 : XCOMPACTTEXT::FORM_BLOCK16;
  slot.block = block;
}

// 16-bit characters narrowed into out while every one fits in 8 bits;
// false at the first that does not.
bool Narrow(const XCHAR* chars, uint32_t n, uint8_t* out)
{
  for (uint32_t c = 0; c < n; c++)
  {
    if (chars[c] > 0xFF)
      return false;
    out[c] = (uint8_t)chars[c];
  }
  return true;
}

}  // namespace

void* XCOMPACTTEXT::AllocateStorage(size_t bytes)
{
  if (XNODEPOOL::HoldsStorage(bytes))
    return XNODEPOOL::Allocate(bytes);
  void* block = std::malloc(bytes ? bytes : 1);
  if (!block)
    throw std::bad_alloc();
  return block;
}

void XCOMPACTTEXT::FreeStorage(void* block, size_t bytes)
{
  if (XNODEPOOL::HoldsStorage(bytes))
    XNODEPOOL::Free(block, bytes);
  else
    std::free(block);
}

namespace
{

// The bytes of n 16-bit units packed (below 0x80 one byte, below 0x800 two,
// others three), or 0 when that is no smaller than 16 bits each.
size_t PackedBytes(const XCHAR* chars, uint32_t n)
{
  size_t bytes = 0;
  for (uint32_t c = 0; c < n; c++)
    bytes += chars[c] < 0x80 ? 1 : chars[c] < 0x800 ? 2 : 3;
  return bytes < (size_t)n * sizeof(char16_t) ? bytes : 0;
}

void Pack(const XCHAR* chars, uint32_t n, uint8_t* out)
{
  for (uint32_t c = 0; c < n; c++)
  {
    uint32_t ch = chars[c];
    if (ch < 0x80)
      *out++ = (uint8_t)ch;
    else if (ch < 0x800)
    {
      *out++ = (uint8_t)(0xC0 | (ch >> 6));
      *out++ = (uint8_t)(0x80 | (ch & 0x3F));
    }
    else
    {
      *out++ = (uint8_t)(0xE0 | (ch >> 12));
      *out++ = (uint8_t)(0x80 | ((ch >> 6) & 0x3F));
      *out++ = (uint8_t)(0x80 | (ch & 0x3F));
    }
  }
}

// The units of m packed bytes into out (room for m units); their count.
uint32_t Unpack(const uint8_t* bytes, uint32_t m, XCHAR* out)
{
  uint32_t n = 0;
  for (uint32_t c = 0; c < m;)
  {
    uint32_t b = bytes[c];
    if (b < 0x80)
    {
      out[n++] = (XCHAR)b;
      c++;
    }
    else if (b < 0xE0)
    {
      out[n++] = (XCHAR)(((b & 0x1F) << 6) | (bytes[c + 1] & 0x3F));
      c += 2;
    }
    else
    {
      out[n++] = (XCHAR)(((b & 0x0F) << 12) | ((bytes[c + 1] & 0x3F) << 6) | (bytes[c + 2] & 0x3F));
      c += 3;
    }
  }
  return n;
}

}  // namespace

void XCOMPACTTEXT::Store(XCOMPACTTEXT& slot, uint8_t& form, uint8_t& length, const XCHAR* chars, uint32_t n,
                         XNODEARENA* arena)
{
  char local[256];
  std::string longer;
  uint8_t* narrowed = (uint8_t*)Room(local, longer, n);
  if (Narrow(chars, n, narrowed))
  {
    StoreWidth(slot, form, length, narrowed, n, true, arena);
    return;
  }
  size_t packed = n > kInline16 ? PackedBytes(chars, n) : 0;
  if (!packed || packed > UINT32_MAX)
  {
    StoreWidth(slot, form, length, chars, n, false, arena);
    return;
  }
  uint8_t* block = (uint8_t*)TextBlock(BlockBytes((uint32_t)packed, 1), arena);
  uint32_t m = (uint32_t)packed;
  std::memcpy(block, &m, sizeof(m));
  Pack(chars, n, block + sizeof(uint32_t));
  slot.block = block;
  form = FORM_BLOCKPACKED;
  length = 0;
}

void XCOMPACTTEXT::StoreUTF8(XCOMPACTTEXT& slot, uint8_t& form, uint8_t& length, const uint8_t* bytes, uint32_t n,
                             XNODEARENA* arena)
{
  // ASCII is looked for eight bytes at a time.
  uint32_t c = 0;
  for (uint64_t word; c + 8 <= n; c += 8)
  {
    std::memcpy(&word, bytes + c, sizeof(word));
    if (word & 0x8080808080808080ull)
      break;
  }
  while (c < n && bytes[c] < 0x80)
    c++;
  if (c == n)
  {
    StoreWidth(slot, form, length, bytes, n, true, arena);
    return;
  }
  // Where the 8-bit decoding below stops, the count of 16-bit units goes
  // on (each character before it is one unit).
  uint32_t at = 0;
  uint32_t units = 0;
  // Characters that fit in 8 bits (leads 0xC2 and 0xC3) are decoded as they
  // are met; at the first wider one the rest is only looked over: the 16-bit
  // units it makes and whether none is beyond U+FFFF. Whole sequences of up
  // to three bytes are already the packed form, so such a text is held as it
  // stands. Anything unusual (a stray continuation byte, a sequence cut
  // short) takes the general way.
  {
    char local[256];
    std::string longer;
    uint8_t* out = (uint8_t*)Room(local, longer, n);  // never more characters than bytes
    std::memcpy(out, bytes, c);
    uint32_t m = c;
    for (; c < n; m++)
    {
      uint32_t b = bytes[c];
      if (b < 0x80)
      {
        out[m] = (uint8_t)b;
        c++;
      }
      else if (b >= 0xC2 && b < 0xC4 && c + 1 < n)
      {
        out[m] = (uint8_t)(((b & 0x1F) << 6) | (bytes[c + 1] & 0x3F));
        c += 2;
      }
      else
        break;
    }
    if (c == n)
    {
      StoreWidth(slot, form, length, out, m, true, arena);
      return;
    }
    at = c;
    units = m;
  }
  bool packable = true;
  bool usual = true;
  while (at < n && usual)
  {
    uint32_t b = bytes[at];
    if (b < 0x80)
    {
      units++;
      at++;
      continue;
    }
    uint32_t follow = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    usual = b >= 0xC2 && b < 0xF5;
    packable = packable && follow < 3;
    units += follow < 3 ? 1 : 2;
    at += follow + 1;
    usual = usual && at <= n;
  }
  if (usual && packable && units > kInline16 && n < (uint64_t)units * sizeof(char16_t))
  {
    StorePackedUTF8(slot, form, length, bytes, n, arena);
    return;
  }
  // Never more characters than bytes.
  XCHAR local[256];
  std::u16string longer;
  XCHAR* out = Room(local, longer, n);
  uint32_t m = 0;
  c = 0;
  while (c < n)
  {
    uint32_t b = bytes[c];
    uint32_t code;
    int follow;
    if (b < 0x80)
    {
      out[m++] = (XCHAR)b;
      c++;
      continue;
    }
    if (b < 0xE0)
    {
      code = b & 0x1F;
      follow = 1;
    }
    else if (b < 0xF0)
    {
      code = b & 0x0F;
      follow = 2;
    }
    else
    {
      code = b & 0x07;
      follow = 3;
    }
    for (int f = 1; f <= follow && c + f < n; f++)
      code = (code << 6) | (bytes[c + f] & 0x3F);
    c += follow + 1;
    if (code >= 0x10000)
    {
      code -= 0x10000;
      out[m++] = (XCHAR)(0xD800 | (code >> 10));
      out[m++] = (XCHAR)(0xDC00 | (code & 0x3FF));
    }
    else
      out[m++] = (XCHAR)code;
  }
  Store(slot, form, length, out, m, arena);
}

#if defined(__SSE2__)
namespace
{
// What StoreValidUTF8 needs to know of its bytes, gathered sixteen at a time.
struct UTF8SUMMARY
{
  __m128i high = _mm_setzero_si128();     // bytes above 0x7F
  __m128i wide = _mm_setzero_si128();     // leads of characters above U+00FF (0xC4 and up)
  __m128i beyond = _mm_setzero_si128();   // leads of characters beyond U+FFFF (0xF0 and up)
  __m128i continuations = _mm_setzero_si128();  // 0x80 to 0xBF, counted in two 64-bit halves

  void Add(__m128i block)
  {
    high = _mm_or_si128(high, block);
    wide = _mm_or_si128(wide, _mm_cmpeq_epi8(_mm_max_epu8(block, _mm_set1_epi8((char)0xC4)), block));
    beyond = _mm_or_si128(beyond, _mm_cmpeq_epi8(_mm_max_epu8(block, _mm_set1_epi8((char)0xF0)), block));
    // As signed bytes the continuations are the ones below 0xC0; each
    // marked one counts 1 in the sums of the two halves.
    __m128i marked = _mm_and_si128(_mm_cmplt_epi8(block, _mm_set1_epi8((char)0xC0)), _mm_set1_epi8(1));
    continuations = _mm_add_epi64(continuations, _mm_sad_epu8(marked, _mm_setzero_si128()));
  }
};

// The 64-bit word at p, whatever its alignment.
uint64_t Word(const uint8_t* p)
{
  uint64_t word;
  std::memcpy(&word, p, sizeof(word));
  return word;
}
}  // namespace
#endif

void XCOMPACTTEXT::StoreValidUTF8(XCOMPACTTEXT& slot, uint8_t& form, uint8_t& length, const uint8_t* bytes,
                                  uint32_t n, XNODEARENA* arena)
{
  // A short ASCII text (most names) goes in place at once.
  uint64_t word = 0;
  if (ShortASCII(bytes, n, word))
  {
    std::memcpy(slot.bytes, &word, sizeof(word));
    form = n ? FORM_INLINE8 : FORM_NONE;
    length = (uint8_t)n;
    return;
  }
  // Over the whole text: whether a byte above 0x7F stands in it, whether a
  // lead of a character above U+00FF (0xC4 and up) or of one beyond U+FFFF
  // (0xF0 and up) does, and how many continuation bytes (0x80 to 0xBF) it
  // holds: the characters are the bytes less the continuations.
  bool high = false;
  bool wide = false;
  bool beyond = false;
  uint32_t continuations = 0;
#if defined(__SSE2__)
  {
    UTF8SUMMARY summary;
    if (n >= 16)
    {
      uint32_t c = 0;
      for (; c + 16 <= n; c += 16)
        summary.Add(_mm_loadu_si128((const __m128i*)(bytes + c)));
      if (c < n)
      {
        // The last sixteen bytes, those already counted zeroed (as ASCII).
        static const uint8_t keep[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                         0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                         0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        __m128i last = _mm_loadu_si128((const __m128i*)(bytes + n - 16));
        summary.Add(_mm_and_si128(last, _mm_loadu_si128((const __m128i*)(keep + (n - c)))));
      }
    }
    else if (n > 8)
    {
      // Nine to fifteen bytes: the first eight and the rest (the last eight
      // moved down past the ones they share with the first), zeros after.
      uint64_t rest = Word(bytes + n - 8) >> (8 * (16 - n));
      summary.Add(_mm_set_epi64x((long long)rest, (long long)Word(bytes)));
    }
    else
      summary.Add(_mm_set_epi64x(0, (long long)word));
    high = _mm_movemask_epi8(summary.high) != 0;
    wide = _mm_movemask_epi8(summary.wide) != 0;
    beyond = _mm_movemask_epi8(summary.beyond) != 0;
    continuations = (uint32_t)_mm_cvtsi128_si32(summary.continuations) +
                    (uint32_t)_mm_cvtsi128_si32(_mm_unpackhi_epi64(summary.continuations, summary.continuations));
  }
#else
  for (uint32_t c = 0; c < n; c++)
  {
    uint8_t b = bytes[c];
    high |= b >= 0x80;
    wide |= b >= 0xC4;
    beyond |= b >= 0xF0;
    continuations += (b & 0xC0) == 0x80;
  }
#endif
  if (!high)
  {
    StoreWidth(slot, form, length, bytes, n, true, arena);
    return;
  }
  uint32_t units = n - continuations;
  if (!wide)
  {
    // Every character fits in 8 bits: two-byte ones (leads 0xC2 and 0xC3)
    // become one, written straight where the text is held.
    uint8_t* out;
    slot.block = nullptr;
    if (units <= kInline8)
    {
      out = slot.bytes;
      form = FORM_INLINE8;
      length = (uint8_t)units;
    }
    else
    {
      uint8_t* block = (uint8_t*)TextBlock(BlockBytes(units, 1), arena);
      std::memcpy(block, &units, sizeof(units));
      out = block + sizeof(uint32_t);
      slot.block = block;
      form = FORM_BLOCK8;
      length = 0;
    }
    uint32_t k = 0;
    uint32_t c = 0;
    while (c < n && k < units)
    {
      // Runs of ASCII go eight bytes at a time while the output has room.
      if (c + 8 <= n && k + 8 <= units)
      {
        uint64_t run = 0;
        std::memcpy(&run, bytes + c, sizeof(run));
        if (!(run & 0x8080808080808080ull))
        {
          std::memcpy(out + k, &run, sizeof(run));
          c += 8;
          k += 8;
          continue;
        }
      }
      uint8_t b = bytes[c];
      if (b < 0x80 || c + 1 == n)
      {
        out[k++] = b;
        c++;
      }
      else
      {
        out[k++] = (uint8_t)(((b & 0x1F) << 6) | (bytes[c + 1] & 0x3F));
        c += 2;
      }
    }
    if (k < units)
      std::memset(out + k, 0, units - k);
    return;
  }
  if (!beyond && units <= kInline16)
  {
    // A few 16-bit characters (each of up to three bytes) go in place.
    slot.block = nullptr;
    uint32_t k = 0;
    for (uint32_t c = 0; c < n && k < units; k++)
    {
      uint32_t b = bytes[c];
      uint32_t follow = b < 0x80 ? 0 : b < 0xE0 ? 1 : 2;
      uint32_t code = follow == 0 ? b : follow == 1 ? b & 0x1F : b & 0x0F;
      for (uint32_t f = 1; f <= follow && c + f < n; f++)
        code = (code << 6) | (bytes[c + f] & 0x3F);
      slot.chars[k] = (char16_t)code;
      c += follow + 1;
    }
    form = FORM_INLINE16;
    length = (uint8_t)units;
    return;
  }
  // Sequences of up to three bytes are already the packed form; when that
  // is the smaller one the text is held as it stands.
  if (!beyond && n < (uint64_t)units * sizeof(char16_t))
  {
    StorePackedUTF8(slot, form, length, bytes, n, arena);
    return;
  }
  StoreUTF8(slot, form, length, bytes, n, arena);
}

void XCOMPACTTEXT::Free(XCOMPACTTEXT& slot, uint8_t& form, uint8_t& length)
{
  if (form == FORM_BLOCK8 || form == FORM_BLOCK16 || form == FORM_BLOCKPACKED)
  {
    size_t width = form == FORM_BLOCK16 ? sizeof(char16_t) : 1;
    XCOMPACTTEXT::FreeStorage(slot.block, BlockBytes(BlockLength(slot.block), width));
  }
  slot.block = nullptr;
  form = FORM_NONE;
  length = 0;
}

const char16_t* XCOMPACTTEXT::Chars(const XCOMPACTTEXT& slot, uint8_t form, uint8_t length, const uint8_t*& bytes,
                                    uint32_t& n)
{
  bytes = nullptr;
  switch (form)
  {
    case FORM_INLINE8: bytes = slot.bytes; n = length; return nullptr;
    case FORM_INLINE16: n = length; return slot.chars;
    case FORM_BLOCK8:
      n = BlockLength(slot.block);
      bytes = (const uint8_t*)slot.block + sizeof(uint32_t);
      return nullptr;
    case FORM_BLOCK16:
      n = BlockLength(slot.block);
      return (const char16_t*)((const uint8_t*)slot.block + sizeof(uint32_t));
    default: n = 0; return nullptr;
  }
}

namespace
{

// A packed text's units, in local when they fit, else in longer.
const XCHAR* Unpacked(const XCOMPACTTEXT& slot, XCHAR* local, size_t room, std::u16string& longer, uint32_t& n)
{
  uint32_t m = BlockLength(slot.block);
  const uint8_t* bytes = (const uint8_t*)slot.block + sizeof(uint32_t);
  XCHAR* out = local;
  if (m > room)
  {
    longer.resize(m);
    out = longer.data();
  }
  n = Unpack(bytes, m, out);
  return out;
}

}  // namespace

void XCOMPACTTEXT::ToString(const XCOMPACTTEXT& slot, uint8_t form, uint8_t length, XSTRING& out)
{
  if (form == FORM_BLOCKPACKED)
  {
    XCHAR local[128];
    std::u16string longer;
    uint32_t n = 0;
    const XCHAR* units = Unpacked(slot, local, sizeof(local) / sizeof(local[0]), longer, n);
    out.Set(units, (int)n);
    return;
  }
  const uint8_t* bytes;
  uint32_t n;
  const char16_t* wide = Chars(slot, form, length, bytes, n);
  if (wide || !n)
  {
    out.Set(wide ? wide : u"", (int)n);
    return;
  }
  XCHAR local[64];
  std::u16string longer;
  XCHAR* to = Room(local, longer, n);
  for (uint32_t c = 0; c < n; c++)
    to[c] = bytes[c];
  out.Set(to, (int)n);
}

bool XCOMPACTTEXT::Is(const XCOMPACTTEXT& slot, uint8_t form, uint8_t length, const XSTRING& other)
{
  if (form == FORM_BLOCKPACKED)
  {
    XCHAR local[128];
    std::u16string longer;
    uint32_t n = 0;
    const XCHAR* units = Unpacked(slot, local, sizeof(local) / sizeof(local[0]), longer, n);
    return n == other.GetSize() && (!n || !std::memcmp(units, other.Get(), n * sizeof(XCHAR)));
  }
  const uint8_t* bytes;
  uint32_t n;
  const char16_t* wide = Chars(slot, form, length, bytes, n);
  if (n != other.GetSize())
    return false;
  const XCHAR* chars = other.Get();
  for (uint32_t c = 0; c < n; c++)
  {
    if ((wide ? wide[c] : (XCHAR)bytes[c]) != chars[c])
      return false;
  }
  return true;
}

// ---- XCOMPACTPAIR -------------------------------------------------------------

XCOMPACTPAIR::XCOMPACTPAIR(const XCOMPACTPAIR& other) : XCOMPACTPAIR()
{
  *this = other;
}

XCOMPACTPAIR& XCOMPACTPAIR::operator=(const XCOMPACTPAIR& other)
{
  if (this == &other)
    return *this;
  owner = other.owner;
  for (int which = 0; which < 2; which++)
  {
    XSTRING text;
    other.Text(which, text);
    Set(which, text.Get(), text.GetSize());
  }
  return *this;
}

void XCOMPACTPAIR::Text(int which, XSTRING& out) const
{
  if (STRINGS* made = strings.load(std::memory_order_acquire))
    out.Set(which ? made->second : made->first);
  else
    XCOMPACTTEXT::ToString(texts[which], forms[which], Length(which), out);
}

XCOMPACTPAIR::~XCOMPACTPAIR()
{
  // An arena's pair holds nothing of its own.
  if (IsInArena())
    return;
  XCOMPACTTEXT::Free(texts[0], forms[0], lengths[0]);
  XCOMPACTTEXT::Free(texts[1], forms[1], lengths[1]);
  STRINGS* made = strings.load(std::memory_order_acquire);
  if (made)
  {
    made->~STRINGS();
    XNODEPOOL::Free(made, sizeof(STRINGS));
  }
}

XCOMPACTPAIR::STRINGS* XCOMPACTPAIR::Strings()
{
  STRINGS* made = strings.load(std::memory_order_acquire);
  if (made)
    return made;
  STRINGS* fresh = new (XNODEPOOL::Allocate(sizeof(STRINGS))) STRINGS();
  XCOMPACTTEXT::ToString(texts[0], forms[0], Length(0), fresh->first);
  XCOMPACTTEXT::ToString(texts[1], forms[1], Length(1), fresh->second);
  // Another thread may have made them first: its strings are kept.
  if (strings.compare_exchange_strong(made, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
  {
    if (IsInArena())
      XNODEARENA::Of(this)->Adopt(fresh, DestroyStrings);
    return fresh;
  }
  DestroyStrings(fresh);
  return made;
}

void XCOMPACTPAIR::DestroyStrings(void* made)
{
  ((STRINGS*)made)->~STRINGS();
  XNODEPOOL::Free(made, sizeof(STRINGS));
}

void XCOMPACTPAIR::Drop(int which)
{
  uint8_t flag = lengths[which] & kFlagBit;
  uint8_t length = Length(which);
  if (IsInArena())
  {
    texts[which].block = nullptr;
    forms[which] = XCOMPACTTEXT::FORM_NONE;
    length = 0;
  }
  else
    XCOMPACTTEXT::Free(texts[which], forms[which], length);
  lengths[which] = (uint8_t)(length | flag);
}

void XCOMPACTPAIR::Set(int which, const XCHAR* chars, uint32_t n)
{
  if (STRINGS* made = strings.load(std::memory_order_acquire))
  {
    (which ? made->second : made->first).Set(chars, (int)n);
    return;
  }
  Drop(which);
  uint8_t length = 0;
  XCOMPACTTEXT::Store(texts[which], forms[which], length, chars, n, IsInArena() ? XNODEARENA::Of(this) : nullptr);
  lengths[which] = (uint8_t)(length | (lengths[which] & kFlagBit));
}

void XCOMPACTPAIR::SetUTF8(int which, const uint8_t* bytes, uint32_t n, bool valid)
{
  if (STRINGS* made = strings.load(std::memory_order_acquire))
  {
    XCOMPACTTEXT slot;
    uint8_t form = XCOMPACTTEXT::FORM_NONE;
    uint8_t length = 0;
    XCOMPACTTEXT::StoreUTF8(slot, form, length, bytes, n);
    XCOMPACTTEXT::ToString(slot, form, length, which ? made->second : made->first);
    XCOMPACTTEXT::Free(slot, form, length);
    return;
  }
  Drop(which);
  uint8_t length = 0;
  XNODEARENA* arena = IsInArena() ? XNODEARENA::Of(this) : nullptr;
  if (valid)
    XCOMPACTTEXT::StoreValidUTF8(texts[which], forms[which], length, bytes, n, arena);
  else
    XCOMPACTTEXT::StoreUTF8(texts[which], forms[which], length, bytes, n, arena);
  lengths[which] = (uint8_t)(length | (lengths[which] & kFlagBit));
}

void XCOMPACTPAIR::SetFirst(const XSTRING& text)
{
  STRINGS* made = strings.load(std::memory_order_acquire);
  if (made && &text == &made->first)
    return;
  Set(0, text.Get(), text.GetSize());
}

void XCOMPACTPAIR::SetSecond(const XSTRING& text)
{
  STRINGS* made = strings.load(std::memory_order_acquire);
  if (made && &text == &made->second)
    return;
  Set(1, text.Get(), text.GetSize());
}

bool XCOMPACTPAIR::FirstIs(const XSTRING& other) const
{
  if (STRINGS* made = strings.load(std::memory_order_acquire))
    return made->first.IsEqual(other);
  return XCOMPACTTEXT::Is(texts[0], forms[0], Length(0), other);
}
