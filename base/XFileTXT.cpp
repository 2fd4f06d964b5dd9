#include "XFileTXT.h"

#include <cstring>
#include <string>
#include <vector>

#include "XBuffer.h"
#include "XUTF8Lines.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif
#endif

namespace
{
// Widens the bytes at data to 16-bit characters at out while they are below
// 0x80, sixteen at a time; gives how many were taken. With anybyte every
// byte is taken, whatever its value. Only whole blocks of sixteen are
// read, and out must have room for as many characters as data has bytes
// (a block that holds a byte above 0x7F is written whole, but only the
// characters before that byte count).
int WidenRun(const uint8_t* data, int size, XCHAR* out, bool anybyte)
{
  int c = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; c + 16 <= size; c += 16)
  {
    __m128i block = _mm_loadu_si128((const __m128i*)(data + c));
    _mm_storeu_si128((__m128i*)(out + c), _mm_unpacklo_epi8(block, zero));
    _mm_storeu_si128((__m128i*)(out + c + 8), _mm_unpackhi_epi8(block, zero));
    if (!anybyte)
    {
      if (unsigned high = (unsigned)_mm_movemask_epi8(block))
        return c + __builtin_ctz(high);
    }
  }
#else
  (void)data;
  (void)size;
  (void)out;
  (void)anybyte;
#endif
  return c;
}

// The length of the line at p (left bytes): up to its first CR or LF or the
// end; high tells whether a byte above 0x7F stands in it.
int LineLength(const uint8_t* p, int left, bool& high)
{
  int end = 0;
  unsigned bits = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8(0x0A);
  const __m128i cr = _mm_set1_epi8(0x0D);
  for (; end + 16 <= left; end += 16)
  {
    __m128i block = _mm_loadu_si128((const __m128i*)(p + end));
    unsigned ends = (unsigned)_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr)));
    unsigned highs = (unsigned)_mm_movemask_epi8(block);
    if (ends)
    {
      int at = __builtin_ctz(ends);
      high = bits || (highs & ((1u << at) - 1));
      return end + at;
    }
    bits |= highs;
  }
#endif
  unsigned tail = 0;
  while (end < left && p[end] != 0x0A && p[end] != 0x0D)
    tail |= p[end++];
  high = bits || (tail & 0x80);
  return end;
}

// The line end at p[end] (end < left): its type, and the bytes the line and
// its end take (a CR LF or LF CR pair counts as one end).
int LineEndAt(const uint8_t* p, int end, int left, int& type)
{
  uint8_t pair = p[end] == 0x0D ? 0x0A : 0x0D;
  bool two = end + 1 < left && p[end + 1] == pair;
  if (p[end] == 0x0D)
    type = two ? XFILETXTTYPELF_0D0A : XFILETXTTYPELF_0D;
  else
    type = two ? XFILETXTTYPELF_0A0D : XFILETXTTYPELF_0A;
  return end + (two ? 2 : 1);
}

// The line at data + offset (size bytes in all): gives its length, moves
// offset past it and its end, and tells the end's type (unknown at the end
// of the bytes) and whether a byte above 0x7F stands in the line.
int CutLine(const uint8_t* data, int size, int& offset, int& type, bool& high)
{
  const uint8_t* p = data + offset;
  int left = size - offset;
  int end = LineLength(p, left, high);
  type = XFILETXTTYPELF_UNKNOWN;
  offset += end < left ? LineEndAt(p, end, left, type) : end;
  return end;
}
}  // namespace


XFILETXT::XFILETXT()
    : format(XFILETXTFORMAT_UNKNOWN),
      lineendtype(XFILETXTTYPELF_UNKNOWN),
      formatfromopen(false),
      lineendfromopen(false),
      writemark(true)
{
  // Files of many lines would otherwise grow ten pointers at a time.
  lines.SetGrowStep(256);
  CreatePrimaryFile();
}

XFILETXT::~XFILETXT()
{
  if (DeletePrimaryFile())
  {
    format = XFILETXTFORMAT_UNKNOWN;
    lineendtype = XFILETXTTYPELF_UNKNOWN;
  }
  // The lines are freed whatever became of the file.
  DeleteAllLines();
}

bool XFILETXT::Open(const XPATH& path, bool readonly)
{
  if (!file)
    return false;
  if (!file->Open(path, readonly))
    return false;

  lineendtype = XFILETXTTYPELF_0D0A;
  lineendfromopen = true;
  if (format == XFILETXTFORMAT_UNKNOWN || formatfromopen)
  {
    int marklength = 0;
    format = DetectFormat(marklength);
    formatfromopen = true;
    writemark = true;
  }
  return true;
}

bool XFILETXT::Create(const XPATH& path, int newformat, int type)
{
  format = newformat;
  lineendtype = type;
  formatfromopen = false;
  lineendfromopen = false;
  writemark = true;
  if (!file)
    return false;
  return file->Create(path);
}

bool XFILETXT::IsOpen()
{
  return file && file->IsOpen();
}

bool XFILETXT::Close()
{
  if (!file)
    return false;
  return file->Close();
}

void XFILETXT::SetFormat(int newformat)
{
  format = newformat;
  formatfromopen = false;
  writemark = true;
}

void XFILETXT::SetLineEndType(int type)
{
  lineendtype = type;
  lineendfromopen = false;
}

int XFILETXT::DetectFormat(int& marklength)
{
  marklength = 0;
  if (!IsOpen())
    return XFILETXTFORMAT_ASCII;

  int position = 0;
  bool havepos = file->GetPosition(position);
  int detected = XFILETXTFORMAT_ASCII;
  uint8_t head[3] = {0, 0, 0};
  if (file->SetPosition(0) && file->Read(head, 3))
  {
    if (head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF)
    {
      detected = XFILETXTFORMAT_UTF8;
      marklength = 3;
    }
    else if (head[0] == 0xFE && head[1] == 0xFF)
    {
      detected = XFILETXTFORMAT_UTF16_BE;
      marklength = 2;
    }
    else if (head[0] == 0xFF && head[1] == 0xFE)
    {
      detected = XFILETXTFORMAT_UTF16_LE;
      marklength = 2;
    }
  }
  file->SetPosition(havepos ? position : 0);
  return detected;
}

int XFILETXT::SizeOfCharacter(int format)
{
  switch (format)
  {
    case XFILETXTFORMAT_UNKNOWN:
    case XFILETXTFORMAT_ASCII:
    case XFILETXTFORMAT_UTF8: return 1;
    case XFILETXTFORMAT_UTF16_BE:
    case XFILETXTFORMAT_UTF16_LE: return 2;
    default: return 0;
  }
}

bool XFILETXT::GetBOM(int format, uint8_t* bytes, int& length)
{
  length = 0;
  if (!bytes)
    return false;
  switch (format)
  {
    case XFILETXTFORMAT_UTF8:
      bytes[0] = 0xEF;
      bytes[1] = 0xBB;
      bytes[2] = 0xBF;
      length = 3;
      return true;
    case XFILETXTFORMAT_UTF16_BE:
      bytes[0] = 0xFE;
      bytes[1] = 0xFF;
      length = 2;
      return true;
    case XFILETXTFORMAT_UTF16_LE:
      bytes[0] = 0xFF;
      bytes[1] = 0xFE;
      length = 2;
      return true;
    default: return false;
  }
}

void XFILETXT::GetLineEnd(int format, int type, uint8_t* bytes, int& length)
{
  length = 0;
  if (!bytes)
    return;

  uint8_t units[2];
  int nunits = 0;
  switch (type)
  {
    case XFILETXTTYPELF_0A: units[0] = 0x0A; nunits = 1; break;
    case XFILETXTTYPELF_0D: units[0] = 0x0D; nunits = 1; break;
    case XFILETXTTYPELF_0A0D: units[0] = 0x0A; units[1] = 0x0D; nunits = 2; break;
    case XFILETXTTYPELF_0D0A: units[0] = 0x0D; units[1] = 0x0A; nunits = 2; break;
    default: return;
  }

  for (int c = 0; c < nunits; c++)
  {
    switch (format)
    {
      case XFILETXTFORMAT_ASCII:
      case XFILETXTFORMAT_UTF8: bytes[length++] = units[c]; break;
      case XFILETXTFORMAT_UTF16_BE:
        bytes[length++] = 0x00;
        bytes[length++] = units[c];
        break;
      case XFILETXTFORMAT_UTF16_LE:
        bytes[length++] = units[c];
        bytes[length++] = 0x00;
        break;
      default: return;
    }
  }
}

bool XFILETXT::AddLineEnd(XBUFFER& buffer)
{
  uint8_t bytes[4];
  int length = 0;
  GetLineEnd(XFILETXTFORMAT_ASCII, lineendtype, bytes, length);
  if (!length)
    return false;
  return buffer.Add(bytes, (unsigned int)length);
}

XSTRING& XFILETXT::GetLineEndText()
{
  switch (lineendtype)
  {
    case XFILETXTTYPELF_0A: lineendtext.Set(u"\n"); break;
    case XFILETXTTYPELF_0D: lineendtext.Set(u"\r"); break;
    case XFILETXTTYPELF_0A0D: lineendtext.Set(u"\n\r"); break;
    case XFILETXTTYPELF_0D0A: lineendtext.Set(u"\r\n"); break;
    default: lineendtext.Empty(); break;
  }
  return lineendtext;
}

bool XFILETXT::FindLineEnd(int format, const uint8_t* data, int& type, int& length, int& index, int datalength)
{
  type = XFILETXTTYPELF_UNKNOWN;
  length = 0;
  index = 0;
  if (!data || datalength <= 0)
    return false;

  int size = 0;
  switch (format)
  {
    case XFILETXTFORMAT_UNKNOWN:
    case XFILETXTFORMAT_ASCII:
    case XFILETXTFORMAT_UTF8: size = 1; break;
    case XFILETXTFORMAT_UTF16_BE:
    case XFILETXTFORMAT_UTF16_LE: size = 2; break;
    default: return false;
  }

  int nunits = datalength / size;
  auto unit = [&](int c) -> unsigned {
    if (size == 1)
      return data[c];
    if (format == XFILETXTFORMAT_UTF16_BE)
      return ((unsigned)data[2 * c] << 8) | data[2 * c + 1];
    return data[2 * c] | ((unsigned)data[2 * c + 1] << 8);
  };

  for (int c = 0; c < nunits; c++)
  {
    unsigned u = unit(c);
    if (u != 0x0D && u != 0x0A)
      continue;
    unsigned pair = (u == 0x0D) ? 0x0A : 0x0D;
    index = c;
    if (c + 1 < nunits && unit(c + 1) == pair)
    {
      type = (u == 0x0D) ? XFILETXTTYPELF_0D0A : XFILETXTTYPELF_0A0D;
      length = 2;
    }
    else
    {
      type = (u == 0x0D) ? XFILETXTTYPELF_0D : XFILETXTTYPELF_0A;
      length = 1;
    }
    return true;
  }
  return false;
}

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#define XFILETXT_WIDEVALIDATION
// Whether the bytes are well-formed UTF-8, sixteen at a time: each byte is
// judged with the two before it through three small tables (the high and
// low half of the byte before, the high half of this one), whose bits mark
// the faults that pair of bytes can show; a third or fourth byte of a
// sequence is checked apart.
__attribute__((target("ssse3"))) static bool IsValidUTF8Wide(const uint8_t* data, int size)
{
  constexpr uint8_t kTooShort = 1 << 0;   // a lead or ASCII where a continuation must stand
  constexpr uint8_t kTooLong = 1 << 1;    // a continuation after ASCII
  constexpr uint8_t kOverlong3 = 1 << 2;  // E0 followed by 80 to 9F
  constexpr uint8_t kTooLarge = 1 << 3;   // beyond U+10FFFF
  constexpr uint8_t kSurrogate = 1 << 4;  // ED followed by A0 to BF
  constexpr uint8_t kOverlong2 = 1 << 5;  // C0 or C1
  constexpr uint8_t kTooLarge1000 = 1 << 6;
  constexpr uint8_t kOverlong4 = 1 << 6;  // F0 followed by 80 to 8F
  constexpr uint8_t kTwoConts = 1 << 7;   // a continuation after a continuation
  constexpr uint8_t kCarry = kTooShort | kTooLong | kTwoConts;
  const __m128i firsthigh = _mm_setr_epi8(
      kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTwoConts, kTwoConts,
      kTwoConts, kTwoConts, kTooShort | kOverlong2, kTooShort, kTooShort | kOverlong3 | kSurrogate,
      (char)(kTooShort | kTooLarge | kTooLarge1000 | kOverlong4));
  const __m128i firstlow = _mm_setr_epi8(
      (char)(kCarry | kOverlong3 | kOverlong2 | kOverlong4), (char)(kCarry | kOverlong2), (char)kCarry,
      (char)kCarry, (char)(kCarry | kTooLarge), (char)(kCarry | kTooLarge | kTooLarge1000),
      (char)(kCarry | kTooLarge | kTooLarge1000), (char)(kCarry | kTooLarge | kTooLarge1000),
      (char)(kCarry | kTooLarge | kTooLarge1000), (char)(kCarry | kTooLarge | kTooLarge1000),
      (char)(kCarry | kTooLarge | kTooLarge1000), (char)(kCarry | kTooLarge | kTooLarge1000),
      (char)(kCarry | kTooLarge | kTooLarge1000), (char)(kCarry | kTooLarge | kTooLarge1000 | kSurrogate),
      (char)(kCarry | kTooLarge | kTooLarge1000), (char)(kCarry | kTooLarge | kTooLarge1000));
  const __m128i secondhigh = _mm_setr_epi8(
      kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
      (char)(kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4),
      (char)(kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge),
      (char)(kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge),
      (char)(kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge), kTooShort, kTooShort, kTooShort,
      kTooShort);
  const __m128i nibble = _mm_set1_epi8(0x0F);
  // A lead of three or four bytes two or three places back.
  const __m128i third = _mm_set1_epi8((char)(0xE0 - 1));
  const __m128i fourth = _mm_set1_epi8((char)(0xF0 - 1));
  // The last three places of a block must not open a sequence the block
  // does not finish.
  const __m128i unfinished = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, (char)(0xF0 - 1),
                                           (char)(0xE0 - 1), (char)(0xC0 - 1));
  __m128i previous = _mm_setzero_si128();
  __m128i error = _mm_setzero_si128();
  __m128i open = _mm_setzero_si128();
  uint8_t last[16];
  for (int c = 0; c < size; c += 16)
  {
    __m128i block;
    if (c + 16 <= size)
      block = _mm_loadu_si128((const __m128i*)(data + c));
    else
    {
      // The tail, padded with zeros (ASCII).
      for (int k = 0; k < 16; k++)
        last[k] = c + k < size ? data[c + k] : 0;
      block = _mm_loadu_si128((const __m128i*)last);
    }
    if (!_mm_movemask_epi8(block))
    {
      // ASCII: only a sequence left open by the block before is a fault.
      error = _mm_or_si128(error, open);
      open = _mm_setzero_si128();
      previous = block;
      continue;
    }
    __m128i prev1 = _mm_alignr_epi8(block, previous, 15);
    __m128i faults = _mm_and_si128(
        _mm_and_si128(_mm_shuffle_epi8(firsthigh, _mm_and_si128(_mm_srli_epi16(prev1, 4), nibble)),
                      _mm_shuffle_epi8(firstlow, _mm_and_si128(prev1, nibble))),
        _mm_shuffle_epi8(secondhigh, _mm_and_si128(_mm_srli_epi16(block, 4), nibble)));
    __m128i prev2 = _mm_alignr_epi8(block, previous, 14);
    __m128i prev3 = _mm_alignr_epi8(block, previous, 13);
    __m128i must = _mm_or_si128(_mm_subs_epu8(prev2, third), _mm_subs_epu8(prev3, fourth));
    // Where a third or fourth byte must stand the tables marked two
    // continuations in a row: that mark must be there exactly then.
    __m128i must80 = _mm_andnot_si128(_mm_cmpeq_epi8(must, _mm_setzero_si128()), _mm_set1_epi8((char)0x80));
    error = _mm_or_si128(error, _mm_xor_si128(must80, faults));
    open = _mm_subs_epu8(block, unfinished);
    previous = block;
  }
  error = _mm_or_si128(error, open);
  return _mm_movemask_epi8(_mm_cmpeq_epi8(error, _mm_setzero_si128())) == 0xFFFF;
}
#endif

// Whether the bytes are well-formed UTF-8 (shortest forms, no surrogates,
// nothing above U+10FFFF).
static bool IsValidUTF8(const uint8_t* data, int size)
{
#ifdef XFILETXT_WIDEVALIDATION
  // Processors with byte shuffles judge sixteen bytes at once.
  static const bool shuffles = __builtin_cpu_supports("ssse3");
  if (shuffles)
    return IsValidUTF8Wide(data, size);
#endif
  // Each lead byte's range and the range of the byte after it decide the
  // shortest-form, surrogate and upper-bound rules, so no code point is
  // put together.
  auto follows = [data](int at) { return (data[at] & 0xC0) == 0x80; };
  int c = 0;
  while (c < size)
  {
    uint8_t b = data[c];
    if (b < 0x80)
    {
      c++;
#if defined(__SSE2__)
      // Runs of ASCII go sixteen bytes at a time.
      while (c + 16 <= size)
      {
        unsigned high = (unsigned)_mm_movemask_epi8(_mm_loadu_si128((const __m128i*)(data + c)));
        if (high)
        {
          c += __builtin_ctz(high);
          break;
        }
        c += 16;
      }
#endif
      continue;
    }
    if (b >= 0xC2 && b <= 0xDF)
    {
      if (c + 1 >= size || !follows(c + 1))
        return false;
      c += 2;
      continue;
    }
    if (b >= 0xE0 && b <= 0xEF)
    {
      if (c + 2 >= size || !follows(c + 1) || !follows(c + 2))
        return false;
      uint8_t next = data[c + 1];
      // Below U+0800 (overlong), or a surrogate.
      if ((b == 0xE0 && next < 0xA0) || (b == 0xED && next >= 0xA0))
        return false;
      c += 3;
      continue;
    }
    if (b >= 0xF0 && b <= 0xF4)
    {
      if (c + 3 >= size || !follows(c + 1) || !follows(c + 2) || !follows(c + 3))
        return false;
      uint8_t next = data[c + 1];
      // Below U+10000 (overlong), or above U+10FFFF.
      if ((b == 0xF0 && next < 0x90) || (b == 0xF4 && next >= 0x90))
        return false;
      c += 4;
      continue;
    }
    return false;
  }
  return true;
}

// UTF-8 into 16-bit characters, appended to units. A whole, shortest-form
// sequence gives its character (one beyond U+FFFF gives its surrogate pair,
// so such characters survive a read and a write back); a stray continuation
// byte is skipped; a lead byte without its continuation bytes, an overlong
// form or an encoded surrogate gives a question mark and only the lead byte
// is taken. So no byte serves two characters and no malformed sequence turns
// into a line end or another control character that the line splitter has
// already passed.
static void AppendUTF8(const uint8_t* data, int size, std::u16string& units)
{
  // Never more units than bytes: the room is taken once and cut to what
  // was written.
  size_t at = units.size();
  units.resize(at + (size_t)size);
  XCHAR* out = units.data() + at;
  XCHAR* start = out;
  for (int c = 0; c < size; c++)
  {
    unsigned b = data[c];
    if (b < 0x80)
    {
      // A run of ASCII goes over sixteen bytes at a time.
      int run = WidenRun(data + c, size - c, out, false);
      if (run)
      {
        out += run;
        c += run - 1;
        continue;
      }
      *out++ = (XCHAR)b;
      continue;
    }
    if (b < 0xC0)
      continue;
    int follow;
    uint32_t code;
    uint32_t least;
    if (b < 0xE0)
    {
      follow = 1;
      code = b & 0x1F;
      least = 0x80;
    }
    else if (b < 0xF0)
    {
      follow = 2;
      code = b & 0x0F;
      least = 0x800;
    }
    else if (b < 0xF8)
    {
      follow = 3;
      code = b & 0x07;
      least = 0x10000;
    }
    else
    {
      *out++ = 0;
      continue;
    }
    bool whole = c + follow < size;
    for (int f = 1; whole && f <= follow; f++)
    {
      if ((data[c + f] & 0xC0) != 0x80)
        whole = false;
      else
        code = (code << 6) | (data[c + f] & 0x3F);
    }
    if (!whole || code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    {
      *out++ = u'?';
      continue;
    }
    if (code >= 0x10000)
    {
      code -= 0x10000;
      *out++ = (XCHAR)(0xD800 | (code >> 10));
      *out++ = (XCHAR)(0xDC00 | (code & 0x3FF));
    }
    else
      *out++ = (XCHAR)code;
    c += follow;
  }
  units.resize(at + (size_t)(out - start));
}

static void DecodeUTF8(const uint8_t* data, int size, XSTRING& line)
{
  std::u16string units;
  AppendUTF8(data, size, units);
  if (!units.empty())
    line.Set(units.data(), (int)units.size());
}

// Each byte as one character (8-bit text that is no UTF-8, or plain ASCII).
static void AppendBytes(const uint8_t* data, int size, std::u16string& units)
{
  size_t at = units.size();
  units.resize(at + (size_t)size);
  XCHAR* out = units.data() + at;
  for (int c = WidenRun(data, size, out, true); c < size; c++)
    out[c] = data[c];
}

bool XFILETXT::DecodeLine(int format, const uint8_t* data, int size, XSTRING& line, bool* multibyte)
{
  line.Empty();
  if (!data || size <= 0)
    return true;

  switch (format)
  {
    case XFILETXTFORMAT_ASCII:
    {
      bool high = false;
      for (int c = 0; c < size && !high; c++)
        high = data[c] >= 0x80;
      if (high && IsValidUTF8(data, size))
      {
        if (multibyte)
          *multibyte = true;
        DecodeUTF8(data, size, line);
        return true;
      }
      // Plain ASCII, or 8-bit text that is no UTF-8: one character a byte.
      return line.Set(data, size);
    }
    case XFILETXTFORMAT_UTF8:
      // Text of continuation bytes only gives no characters: an empty line.
      DecodeUTF8(data, size, line);
      return true;
    case XFILETXTFORMAT_UTF16_BE:
    case XFILETXTFORMAT_UTF16_LE:
    {
      int n = size / 2;
      if (!n)
        return true;
      std::vector<XCHAR> units((size_t)n);
      for (int c = 0; c < n; c++)
      {
        units[(size_t)c] = format == XFILETXTFORMAT_UTF16_BE ? (XCHAR)((data[2 * c] << 8) | data[2 * c + 1])
                                                             : (XCHAR)(data[2 * c] | (data[2 * c + 1] << 8));
      }
      return line.Set(units.data(), n);
    }
    default: return true;
  }
}

bool XFILETXT::EncodeLine(int format, const XSTRING& line, XBUFFER& out)
{
  std::vector<uint8_t> bytes;
  if (!EncodeLine(format, line, bytes))
    return false;
  if (bytes.empty())
    return true;
  return out.Add(bytes.data(), (unsigned int)bytes.size());
}

bool XFILETXT::EncodeLine(int format, const XSTRING& line, std::vector<uint8_t>& bytes)
{
  const XCHAR* text = line.Get();
  int n = XSTRING::GetSize(text);
  if (!n)
    return true;

  switch (format)
  {
    case XFILETXTFORMAT_ASCII:
      for (int c = 0; c < n; c++)
        bytes.push_back((uint8_t)(text[c] & 0xFF));
      break;
    case XFILETXTFORMAT_UTF8:
      // Characters below 0x80 take one byte, below 0x800 two, others three;
      // a surrogate pair is the character beyond U+FFFF it stands for and
      // takes four, as UTF-8 has it.
      for (int c = 0; c < n; c++)
      {
        uint32_t ch = text[c];
        if (ch >= 0xD800 && ch <= 0xDBFF && c + 1 < n && text[c + 1] >= 0xDC00 && text[c + 1] <= 0xDFFF)
        {
          uint32_t code = 0x10000 + ((ch - 0xD800) << 10) + (uint32_t)(text[c + 1] - 0xDC00);
          bytes.push_back((uint8_t)(0xF0 | (code >> 18)));
          bytes.push_back((uint8_t)(0x80 | ((code >> 12) & 0x3F)));
          bytes.push_back((uint8_t)(0x80 | ((code >> 6) & 0x3F)));
          bytes.push_back((uint8_t)(0x80 | (code & 0x3F)));
          c++;
        }
        else if (ch < 0x80)
          bytes.push_back((uint8_t)ch);
        else if (ch < 0x800)
        {
          bytes.push_back((uint8_t)(0xC0 | (ch >> 6)));
          bytes.push_back((uint8_t)(0x80 | (ch & 0x3F)));
        }
        else
        {
          bytes.push_back((uint8_t)(0xE0 | (ch >> 12)));
          bytes.push_back((uint8_t)(0x80 | ((ch >> 6) & 0x3F)));
          bytes.push_back((uint8_t)(0x80 | (ch & 0x3F)));
        }
      }
      break;
    case XFILETXTFORMAT_UTF16_BE:
    case XFILETXTFORMAT_UTF16_LE:
      for (int c = 0; c < n; c++)
      {
        uint8_t high = (uint8_t)(text[c] >> 8);
        uint8_t low = (uint8_t)(text[c] & 0xFF);
        bytes.push_back(format == XFILETXTFORMAT_UTF16_BE ? high : low);
        bytes.push_back(format == XFILETXTFORMAT_UTF16_BE ? low : high);
      }
      break;
    default: return true;
  }
  return true;
}

void XFILETXT::AddBlanks(XSTRING& out, int count)
{
  for (int c = 0; c < count; c++)
    out.Add(u' ');
}


int XFILETXT::TakeLine(int decodeformat, const uint8_t* data, int size, XSTRING& line, bool* multibyte)
{
  int charsize = SizeOfCharacter(decodeformat);
  if (!charsize)
    charsize = 1;
  int type = 0, length = 0, index = 0;
  int linebytes = size;
  int advance = size;
  if (FindLineEnd(decodeformat, data, type, length, index, size))
  {
    NoteLineEnd(type);
    linebytes = index * charsize;
    advance = (index + length) * charsize;
  }
  DecodeLine(decodeformat, data, linebytes, line, multibyte);
  return advance;
}

void XFILETXT::NoteLineEnd(int type)
{
  if (lineendtype == XFILETXTTYPELF_UNKNOWN || lineendfromopen)
  {
    lineendtype = type;
    lineendfromopen = false;
  }
}

bool XFILETXT::SplitIntoLines(int decodeformat, const uint8_t* data, int size)
{
  bool multibyte = false;
  int offset = 0;
  while (offset < size)
  {
    XSTRING* line = new XSTRING();
    offset += TakeLine(decodeformat, data + offset, size - offset, *line, &multibyte);
    if (!XADDTOLONGLIST(lines, line))
      return false;
  }

  KeepUnmarkedUTF8(decodeformat, multibyte);
  return true;
}

int XFILETXT::StartReading(int& marklength)
{
  DeleteAllLines();
  int detected = DetectFormat(marklength);
  if (format == XFILETXTFORMAT_UNKNOWN || formatfromopen)
  {
    format = detected;
    if (formatfromopen)
      writemark = true;
  }
  return detected;
}

bool XFILETXT::StartUTF8Lines(XUTF8LINES& utf8, int decodeformat)
{
  int lineend = XFILETXTTYPELF_UNKNOWN;
  bool high = false;
  if (!utf8.Start(decodeformat, lineend, high))
    return false;
  if (lineend != XFILETXTTYPELF_UNKNOWN)
    NoteLineEnd(lineend);
  KeepUnmarkedUTF8(decodeformat, high);
  return true;
}

void XFILETXT::KeepUnmarkedUTF8(int decodeformat, bool multibyte)
{
  if (formatfromopen && decodeformat == XFILETXTFORMAT_ASCII && multibyte)
  {
    // UTF-8 text without a mark: written back as UTF-8, still without one.
    format = XFILETXTFORMAT_UTF8;
    writemark = false;
  }
}

bool XFILETXT::ReadFileBytes(std::vector<uint8_t>& data, int& detected)
{
  data.clear();
  if (!IsOpen())
    return false;
  int marklength = 0;
  detected = StartReading(marklength);
  if (!file->SetPosition(marklength))
    return false;

  // The whole file in blocks; a short block is the end. Splitting the joined
  // bytes keeps a CR LF pair or a 16-bit unit that straddles two blocks whole.
  // The size the file tells is taken at once, so a whole read copies nothing.
  int known = file->GetSize() - marklength;
  if (known > 0)
    data.reserve((size_t)known + 1);
  for (;;)
  {
    size_t at = data.size();
    data.resize(at + XFILETXT_MAXBUFFER);
    int got = XFILETXT_MAXBUFFER;
    bool full = file->Read(data.data() + at, &got);
    if (got < 0)
      got = 0;
    data.resize(at + (size_t)got);
    if (!full || got < XFILETXT_MAXBUFFER)
      break;
  }
  return true;
}

bool XFILETXT::ReadAllFile()
{
  std::vector<uint8_t> data;
  int detected = XFILETXTFORMAT_ASCII;
  if (!ReadFileBytes(data, detected))
    return false;
  return SplitIntoLines(detected, data.data(), (int)data.size());
}

// ---- Joined lines -------------------------------------------------------------

XFILETXT::JOINEDLINES::JOINEDLINES(XFILETXT& file, int decodeformat, const uint8_t* bytes, int n, bool zero)
    : owner(file),
      format(decodeformat),
      data(bytes),
      size(bytes && n > 0 ? n : 0),
      offset(0),
      uptozero(zero),
      multibyte(false),
      finished(false)
{
}

void XFILETXT::JOINEDLINES::AddLine(const uint8_t* bytes, int n, bool high)
{
  size_t at = piece.size();
  if (!high)
    AppendBytes(bytes, n, piece);
  else if (format == XFILETXTFORMAT_UTF8)
    AppendUTF8(bytes, n, piece);
  else if (IsValidUTF8(bytes, n))
  {
    multibyte = true;
    AppendUTF8(bytes, n, piece);
  }
  else
    AppendBytes(bytes, n, piece);
  if (uptozero)
  {
    size_t zero = piece.find(u'\0', at);
    if (zero != std::u16string::npos)
      piece.resize(zero);
  }
}

bool XFILETXT::JOINEDLINES::Next(const XCHAR*& text, int& n)
{
  if (!Fill())
  {
    Finish();
    return false;
  }
  text = piece.data();
  n = (int)piece.size();
  return true;
}

bool XFILETXT::JOINEDLINES::Fill()
{
  piece.clear();
  bool eightbit = format == XFILETXTFORMAT_ASCII || format == XFILETXTFORMAT_UTF8;
  while (offset < size && piece.size() < XFILETXT_MAXBUFFER)
  {
    if (eightbit)
    {
      // The line up to its end, noting whether it holds bytes above 0x7F.
      const uint8_t* p = data + offset;
      int type = XFILETXTTYPELF_UNKNOWN;
      bool high = false;
      int end = CutLine(data, size, offset, type, high);
      if (type != XFILETXTTYPELF_UNKNOWN)
        owner.NoteLineEnd(type);
      AddLine(p, end, high);
      continue;
    }
    // Other codes: the line splitter's own steps, one line at a time.
    offset += owner.TakeLine(format, data + offset, size - offset, line, &multibyte);
    int count = uptozero ? XSTRING::GetSize(line.Get()) : (int)line.GetSize();
    if (count)
      piece.append(line.Get(), (size_t)count);
  }
  return !piece.empty();
}

void XFILETXT::JOINEDLINES::Finish()
{
  if (finished)
    return;
  // What the rest could still change: the line-end type until one was found,
  // and the encoding of unmarked 8-bit text until a UTF-8 line was met.
  bool lineend = owner.lineendtype == XFILETXTTYPELF_UNKNOWN || owner.lineendfromopen;
  bool encoding = owner.formatfromopen && format == XFILETXTFORMAT_ASCII && !multibyte;
  if (lineend || encoding)
  {
    while (offset < size)
      Fill();
  }
  finished = true;
  owner.KeepUnmarkedUTF8(format, multibyte);
  piece.clear();
  piece.shrink_to_fit();
  line.FreeBuffer();
}

// ---- Lines of well-formed UTF-8 ----------------------------------------------

XUTF8LINES::XUTF8LINES(const uint8_t* bytes, int n, bool zero)
    : data(bytes), size(bytes && n > 0 ? n : 0), offset(0), uptozero(zero)
{
}

bool XUTF8LINES::Start(int decodeformat, int& lineendtype, bool& high)
{
  lineendtype = XFILETXTTYPELF_UNKNOWN;
  high = false;
  if (decodeformat != XFILETXTFORMAT_ASCII && decodeformat != XFILETXTFORMAT_UTF8)
    return false;
  if (!IsValidUTF8(data, size))
    return false;
  // The first line gives the line-end type; the rest is only looked over
  // for bytes above 0x7F.
  int next = 0;
  CutLine(data, size, next, lineendtype, high);
  for (int c = next; c < size && !high; c++)
    high = data[c] >= 0x80;
  return true;
}

bool XUTF8LINES::Next(const uint8_t*& line, int& n)
{
  while (offset < size)
  {
    const uint8_t* p = data + offset;
    int type = XFILETXTTYPELF_UNKNOWN;
    bool high = false;
    int end = CutLine(data, size, offset, type, high);
    if (uptozero)
    {
      if (const void* zero = std::memchr(p, 0, (size_t)end))
        end = (int)((const uint8_t*)zero - p);
    }
    if (end)
    {
      line = p;
      n = end;
      return true;
    }
  }
  return false;
}

bool XFILETXT::WriteAllFile()
{
  if (!IsOpen() || lines.IsEmpty())
    return false;

  // The whole text in one block, written at once; the block grows by
  // doubling, so a long file is not copied over and over while it is built.
  std::vector<uint8_t> out;
  uint8_t mark[3];
  int marklength = 0;
  if (writemark)
    GetBOM(format, mark, marklength);
  out.insert(out.end(), mark, mark + marklength);

  uint8_t lineend[4];
  int lineendlength = 0;
  GetLineEnd(format, lineendtype, lineend, lineendlength);

  for (uint32_t c = 0; c < lines.GetSize(); c++)
  {
    XSTRING* line = lines.Get(c);
    if (line && !EncodeLine(format, *line, out))
      return false;
    out.insert(out.end(), lineend, lineend + lineendlength);
  }
  // The file model holds sizes that fit a 32-bit signed count.
  if (out.size() > 0x7FFFFFFF)
    return false;

  if (!file->SetPosition(0))
    return false;
  if (!out.empty() && !file->Write(out.data(), (int)out.size()))
    return false;
  int position = 0;
  if (!file->GetPosition(position))
    return false;
  return file->SetSize(position);
}

bool XFILETXT::WriteLine(const XCHAR* text, int* textsize, int* lineendsize)
{
  if (textsize)
    *textsize = 0;
  if (lineendsize)
    *lineendsize = 0;
  if (!IsOpen() || !text)
    return false;

  XBUFFER encoded;
  if (!EncodeLine(format, XSTRING(text), encoded))
    return false;
  if (!encoded.GetSize())
    return true;

  uint8_t lineend[4];
  int lineendlength = 0;
  GetLineEnd(format, lineendtype, lineend, lineendlength);

  if (!file->SetPosition(-1))
    return false;
  if (!file->Write(encoded.Get(), (int)encoded.GetSize()))
    return false;
  if (lineendlength && !file->Write(lineend, lineendlength))
    return false;
  if (textsize)
    *textsize = (int)encoded.GetSize();
  if (lineendsize)
    *lineendsize = lineendlength;
  return true;
}

bool XFILETXT::WriteLine(const XSTRING& text, int* textsize, int* lineendsize)
{
  return WriteLine(text.Get(), textsize, lineendsize);
}

XSTRING* XFILETXT::GetLine(int index)
{
  if (index < 0 || index >= (int)lines.GetSize())
    return nullptr;
  return lines.Get((uint32_t)index);
}

const XCHAR* XFILETXT::GetLineText(int index)
{
  XSTRING* line = GetLine(index);
  return line ? line->Get() : nullptr;
}

bool XFILETXT::AddLine(const XCHAR* text)
{
  if (!text)
    return false;
  return XADDTOLONGLIST(lines, new XSTRING(text));
}

bool XFILETXT::AddLine(const XSTRING& text)
{
  return XADDTOLONGLIST(lines, new XSTRING(text));
}

bool XFILETXT::InsertLine(int index, const XCHAR* text)
{
  if (!text)
    return false;
  return InsertLine(index, XSTRING(text));
}

bool XFILETXT::InsertLine(int index, const XSTRING& text)
{
  if (index < 0)
    return false;
  XSTRING* line = new XSTRING(text);
  uint32_t at = (uint32_t)index > lines.GetSize() ? lines.GetSize() : (uint32_t)index;
  if (!lines.Insert(at, line))
  {
    delete line;
    return false;
  }
  return true;
}

bool XFILETXT::DeleteLine(int index)
{
  if (index < 0 || index >= (int)lines.GetSize())
    return false;
  XSTRING* line = lines.Get((uint32_t)index);
  lines.DeleteIndex((uint32_t)index);
  delete line;
  return true;
}

bool XFILETXT::DeleteAllLines()
{
  if (lines.IsEmpty())
    return false;
  lines.DeleteContents();
  lines.DeleteAll();
  lines.SetGrowStep(256);
  return true;
}

bool XFILETXT::AddBufferLines(int newformat, XBUFFER& buffer)
{
  format = newformat;
  formatfromopen = false;
  writemark = true;
  if (!buffer.GetSize())
    return false;
  return SplitIntoLines(newformat, buffer.Get(), (int)buffer.GetSize());
}

// Lines first up to before last (-1: to the end) joined in one piece (a
// string grows in small steps). Each line counts up to its first NUL when
// uptonul is set, else with every character it holds.
static std::u16string JoinLines(XVECTOR<XSTRING*>& lines, int first, int last, bool uptonul)
{
  int n = (int)lines.GetSize();
  if (last < 0 || last > n)
    last = n;
  if (first < 0)
    first = 0;
  std::u16string joined;
  for (int c = first; c < last; c++)
  {
    XSTRING* line = lines.Get((uint32_t)c);
    if (!line)
      continue;
    size_t size = uptonul ? (size_t)XSTRING::GetSize(line->Get()) : (size_t)line->GetSize();
    if (size)
      joined.append(line->Get(), size);
  }
  return joined;
}

bool XFILETXT::GetAllLinesText(XSTRING& out, int first, int last)
{
  out.Empty();
  std::u16string joined = JoinLines(lines, first, last, true);
  if (!joined.empty())
    out.Set(joined.data(), (int)joined.size());
  return !out.IsEmpty();
}

bool XFILETXT::GetAllLinesBuffer(XBUFFER& out, int first, int last)
{
  out.Delete();
  // Buffer strings hold each character on its own, so the lines joined give
  // the same bytes as the lines one after another; joined, they go into the
  // buffer at once instead of regrowing it for every line.
  std::u16string joined = JoinLines(lines, first, last, false);
  if (!joined.empty())
  {
    XSTRING all;
    all.Set(joined.data(), (int)joined.size());
    out.Add(all);
  }
  return out.GetSize() > 0;
}
