// XSTRING conversions: numbers and booleans to and from text, 8-bit and word
// copies, length-prefixed records and UTF-8.
//
// Numbers go through the C library's snprintf/sscanf on an 8-bit copy. The
// caller's mask is never handed on as it is: it is parsed and rebuilt with
// the length letter that matches the value really passed, so a mask can
// never make the C routine read or write a value of another type.
#include "XString.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
const int workAreaSize = 1024;
const int maxFieldNumber = 1023;

enum FAMILY
{
  FAMILY_INT,
  FAMILY_REAL
};

bool IsIntLetter(char c, bool forPrint)
{
  return strchr("diouxX", c) != nullptr || (forPrint && c == 'c');
}

bool IsRealLetter(char c)
{
  return strchr("fFeEgGaA", c) != nullptr;
}

// One mask taken apart: literal text around a single value directive.
struct MASK
{
  std::string prefix;
  std::string flags;
  int width = -1;
  int precision = -1;
  int nh = 0;  // number of 'h' length letters
  char letter = 0;
  std::string suffix;
};

// Copies the literal text of s from *pos up to the next value directive into
// out ("%%" stays as it is). Answers false at a lone '%' at the end.
bool TakeLiteral(const std::string& s, size_t& pos, std::string& out)
{
  while(pos < s.size())
  {
    if(s[pos] != '%')
    {
      out += s[pos++];
      continue;
    }
    if(pos + 1 < s.size() && s[pos + 1] == '%')
    {
      out += "%%";
      pos += 2;
      continue;
    }
    return true;
  }
  return true;
}

bool ReadNumber(const std::string& s, size_t& pos, int& value)
{
  if(pos >= s.size() || s[pos] < '0' || s[pos] > '9') return false;
  long v = 0;
  while(pos < s.size() && s[pos] >= '0' && s[pos] <= '9')
  {
    if(v <= maxFieldNumber) v = v * 10 + (s[pos] - '0');
    pos++;
  }
  value = v > maxFieldNumber ? maxFieldNumber : (int)v;
  return true;
}

// Parses an 8-bit mask holding exactly one value directive.
bool ParseMask(const std::string& s, bool forPrint, MASK& mask)
{
  size_t pos = 0;
  TakeLiteral(s, pos, mask.prefix);
  if(pos >= s.size()) return false;  // no directive at all
  pos++;                              // the '%'

  if(forPrint)
  {
    while(pos < s.size() && strchr("-+ #0'", s[pos])) mask.flags += s[pos++];
  }
  ReadNumber(s, pos, mask.width);
  if(forPrint && pos < s.size() && s[pos] == '.')
  {
    pos++;
    if(!ReadNumber(s, pos, mask.precision)) mask.precision = 0;
  }
  while(pos < s.size() && strchr("hlLqjzt", s[pos]))
  {
    if(s[pos] == 'h') mask.nh++;
    pos++;
  }
  if(pos >= s.size()) return false;
  mask.letter = s[pos++];
  if(!IsIntLetter(mask.letter, forPrint) && !IsRealLetter(mask.letter)) return false;

  TakeLiteral(s, pos, mask.suffix);
  return pos >= s.size();  // a second directive is refused
}

std::string Narrow(const XCHAR* mask, const char* defaultMask)
{
  if(!mask) return defaultMask;
  std::string out;
  for(int c = 0; mask[c]; c++) out += (char)(mask[c] & 0xFF);
  return out;
}

std::string Build(const MASK& mask, bool forPrint, const char* length)
{
  std::string out = mask.prefix + "%" + mask.flags;
  if(mask.width > 0 || (forPrint && mask.width == 0)) out += std::to_string(mask.width);
  if(mask.precision >= 0)
  {
    out += '.';
    out += std::to_string(mask.precision);
  }
  out += length;
  out += mask.letter;
  out += mask.suffix;
  return out;
}

// Replaces the string with the 8-bit text of a work area.
template <typename T>
bool PrintInto(XSTRING& target, const std::string& mask, T value)
{
  char* area = new(std::nothrow) char[workAreaSize]();
  if(!area)
  {
    target.FreeBuffer();
    return false;
  }
  snprintf(area, workAreaSize, mask.c_str(), value);
  target.Set(area);
  delete[] area;
  return true;
}

// Reads the 8-bit copy of text from start with a rebuilt scan mask.
template <typename T>
bool ScanFrom(const XSTRING& text, int start, const std::string& mask, T& value)
{
  char* copy = nullptr;
  if(!text.CreateCharString(copy)) return false;
  sscanf(copy + start, mask.c_str(), &value);
  delete[] copy;
  return true;
}

const XCHAR intCharacters[] = u"0123456789-+";
const XCHAR realCharacters[] = u"0123456789-+.eE";

// Common first steps of the text-to-number reads: false when the answer is 0.
bool CanRead(const XSTRING& text, int start, bool validate, const XCHAR* allowed)
{
  if(text.IsEmpty()) return false;
  if(start < 0 || (uint32_t)start >= text.GetSize()) return false;
  if(validate && !text.AreValidCharacters(allowed)) return false;
  return true;
}

bool ScanInteger(const XSTRING& text, int start, const XCHAR* mask, const char* defaultMask, bool validate, unsigned long long& value)
{
  value = 0;
  if(!CanRead(text, start, validate, intCharacters)) return false;
  MASK parsed;
  if(!ParseMask(Narrow(mask, defaultMask), false, parsed)) return false;
  if(!IsIntLetter(parsed.letter, false)) return false;
  return ScanFrom(text, start, Build(parsed, false, "ll"), value);
}

// Reads a float or a double in its own precision: a float read through a
// double would be rounded twice.
template <typename T>
bool ScanReal(const XSTRING& text, int start, const XCHAR* mask, const char* defaultMask, bool validate, T& value)
{
  static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
  value = 0;
  if(!CanRead(text, start, validate, realCharacters)) return false;
  MASK parsed;
  if(!ParseMask(Narrow(mask, defaultMask), false, parsed)) return false;
  if(!IsRealLetter(parsed.letter)) return false;
  return ScanFrom(text, start, Build(parsed, false, std::is_same_v<T, float> ? "" : "l"), value);
}

bool Refuse(XSTRING& target)
{
  target.FreeBuffer();
  return false;
}

// Prints a 32-bit integer (int or unsigned) through its mask: an 'h' or
// "hh" length of the mask is kept, except for a character.
template <typename T>
bool PrintInteger32(XSTRING& target, T value, const XCHAR* mask, const char* defaultMask)
{
  MASK parsed;
  if(!ParseMask(Narrow(mask, defaultMask), true, parsed) || !IsIntLetter(parsed.letter, true)) return Refuse(target);
  const char* length = parsed.nh >= 2 ? "hh" : (parsed.nh == 1 ? "h" : "");
  if(parsed.letter == 'c') length = "";
  return PrintInto(target, Build(parsed, true, length), value);
}
}  // namespace

// ---- Numbers to text ------------------------------------------------------

bool XSTRING::ConvertFromInt(int value, const XCHAR* mask)
{
  return PrintInteger32(*this, value, mask, "%d");
}

bool XSTRING::ConvertFromDWord(uint32_t value, const XCHAR* mask)
{
  return PrintInteger32(*this, value, mask, "%u");
}

bool XSTRING::ConvertFromQWord(uint64_t value, const XCHAR* mask)
{
  MASK parsed;
  if(!ParseMask(Narrow(mask, "%lld"), true, parsed) || !IsIntLetter(parsed.letter, false)) return Refuse(*this);
  return PrintInto(*this, Build(parsed, true, "ll"), (unsigned long long)value);
}

bool XSTRING::ConvertFromFloat(float value, const XCHAR* mask)
{
  MASK parsed;
  if(!ParseMask(Narrow(mask, "%f"), true, parsed) || !IsRealLetter(parsed.letter)) return Refuse(*this);
  return PrintInto(*this, Build(parsed, true, ""), (double)value);
}

bool XSTRING::ConvertFromDouble(double value, const XCHAR* mask)
{
  MASK parsed;
  if(!ParseMask(Narrow(mask, "%g"), true, parsed)) return Refuse(*this);
  if(IsRealLetter(parsed.letter)) return PrintInto(*this, Build(parsed, true, ""), value);
  if(parsed.letter == 'c') return Refuse(*this);

  // An integer mask: the eight bytes of the value are a 64-bit integer.
  unsigned long long bits = 0;
  memcpy(&bits, &value, sizeof(bits));
  return PrintInto(*this, Build(parsed, true, "ll"), bits);
}

bool XSTRING::ConvertFromBoolean(bool value, bool upperCase)
{
  if(upperCase) return Set(value ? "YES" : "NO");
  return Set(value ? "yes" : "no");
}

// ---- Text to numbers ------------------------------------------------------

int XSTRING::ConvertToInt(int start, const XCHAR* mask, bool validate) const
{
  unsigned long long value = 0;
  ScanInteger(*this, start, mask, "%d", validate, value);
  return (int)value;
}

uint32_t XSTRING::ConvertToDWord(int start, const XCHAR* mask, bool validate) const
{
  unsigned long long value = 0;
  ScanInteger(*this, start, mask, "%d", validate, value);
  return (uint32_t)value;
}

uint64_t XSTRING::ConvertToQWord(int start, const XCHAR* mask, bool validate) const
{
  unsigned long long value = 0;
  ScanInteger(*this, start, mask, "%lld", validate, value);
  return (uint64_t)value;
}

float XSTRING::ConvertToFloat(int start, const XCHAR* mask, bool validate) const
{
  float value = 0;
  ScanReal(*this, start, mask, "%f", validate, value);
  return value;
}

double XSTRING::ConvertToDouble(int start, const XCHAR* mask, bool validate) const
{
  double value = 0;
  ScanReal(*this, start, mask, "%lf", validate, value);
  return value;
}

bool XSTRING::ConvertToBoolean() const
{
  if(!Compare(u"yes", true) || !Compare(u"true", true)) return true;
  if(!Compare(u"no", true) || !Compare(u"false", true)) return false;
  return Compare(u"0") != 0;
}

// ---- Copies ---------------------------------------------------------------

bool XSTRING::CreateCharString(char*& out) const
{
  uint32_t s = GetSize();
  out = new(std::nothrow) char[(size_t)s + 1];
  if(!out) return false;
  for(uint32_t c = 0; c < s; c++) out[c] = (char)(text[c] & 0xFF);
  out[s] = 0;
  return true;
}

bool XSTRING::CreateWordString(unsigned short*& out, bool swap) const
{
  uint32_t s = GetSize();
  out = new(std::nothrow) unsigned short[(size_t)s + 1];
  if(!out) return false;
  for(uint32_t c = 0; c < s; c++)
  {
    unsigned short w = text[c];
    out[c] = swap ? (unsigned short)((w >> 8) | (w << 8)) : w;
  }
  out[s] = 0;
  return true;
}

bool XSTRING::ConvertToLengthPrefixed(uint8_t* record) const
{
  if(!record) return false;
  memset(record, 0, 256);
  uint32_t count = GetSize() > 255 ? 255 : GetSize();
  record[0] = (uint8_t)count;
  for(uint32_t c = 0; c < count; c++) record[1 + c] = (uint8_t)(text[c] & 0xFF);
  return true;
}

bool XSTRING::ConvertFromLengthPrefixed(const uint8_t* record)
{
  if(!record || !record[0]) return false;
  char area[256];
  memcpy(area, record + 1, record[0]);
  area[record[0]] = 0;
  return Set(area);
}

// ---- UTF-8 ----------------------------------------------------------------

bool XSTRING::ConvertFromUTF8(const unsigned char* bytes, int n)
{
  if(!bytes || n <= 0) return false;

  int count = 0;
  for(int c = 0; c < n; c++)
  {
    if(bytes[c] < 0x80 || bytes[c] >= 0xC0) count++;
  }
  if(!count) return false;

  XSTRING result;
  if(!result.ReAllocBuffer((uint32_t)count)) return false;

  // Continuation bytes that lie past the end read as 0.
  auto at = [&](int index) -> unsigned { return index < n ? bytes[index] : 0; };

  int out = 0;
  for(int c = 0; c < n; c++)
  {
    unsigned b = bytes[c];
    if(b >= 0x80 && b < 0xC0) continue;
    XCHAR character;
    if(b < 0x80)
      character = (XCHAR)b;
    else if(b < 0xE0)
      character = (XCHAR)(((b & 0x1F) << 6) | (at(c + 1) & 0x3F));
    else if(b < 0xF0)
      character = (XCHAR)(((b & 0x0F) << 12) | ((at(c + 1) & 0x3F) << 6) | (at(c + 2) & 0x3F));
    else if(b < 0xF8)
      character = u'?';
    else
      character = 0;
    result.text[out++] = character;
  }
  return Set(result);
}

namespace
{
// How many characters of text (n of them) come before the first zero.
uint32_t CharactersBeforeZero(const XCHAR* text, uint32_t n)
{
  uint32_t c = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for(; c + 8 <= n; c += 8)
  {
    __m128i block = _mm_loadu_si128((const __m128i*)(text + c));
    if(_mm_movemask_epi8(_mm_cmpeq_epi16(block, zero))) break;
  }
#endif
  while(c < n && text[c]) c++;
  return c;
}
}  // namespace

int XSTRING::GetSizeConvertToUTF8() const
{
  if(!text) return 0;
  uint32_t n = CharactersBeforeZero(text, size);
  // One byte each, one more from 0x80 on and another from 0x800 on.
  uint64_t bytes = n;
  uint32_t c = 0;
#if defined(__SSE2__)
  const __m128i below80 = _mm_set1_epi16(0x7F);
  const __m128i below800 = _mm_set1_epi16(0x7FF);
  const __m128i zero = _mm_setzero_si128();
  for(; c + 8 <= n; c += 8)
  {
    __m128i block = _mm_loadu_si128((const __m128i*)(text + c));
    int ascii = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(block, below80), zero));
    if(ascii == 0xFFFF) continue;
    int two = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(block, below800), zero));
    bytes += (uint64_t)(__builtin_popcount(~ascii & 0xFFFF) + __builtin_popcount(~two & 0xFFFF)) / 2;
  }
#endif
  for(; c < n; c++) bytes += (text[c] >= 0x80) + (text[c] >= 0x800);
  return (int)bytes;
}

bool XSTRING::ConvertToUTF8(unsigned char* out, int& outSize) const
{
  outSize = 0;
  if(!out || IsEmpty()) return false;
  uint32_t end = CharactersBeforeZero(text, size);
  uint32_t n = 0;
  uint32_t c = 0;
  while(c < end)
  {
#if defined(__SSE2__)
    // Eight characters below 0x80 become their eight bytes at once.
    if(c + 8 <= end)
    {
      __m128i block = _mm_loadu_si128((const __m128i*)(text + c));
      __m128i high = _mm_subs_epu16(block, _mm_set1_epi16(0x7F));
      if(_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) == 0xFFFF)
      {
        _mm_storel_epi64((__m128i*)(out + n), _mm_packus_epi16(block, block));
        n += 8;
        c += 8;
        continue;
      }
    }
#endif
    // Otherwise the characters up to the next block boundary one by one.
    uint32_t stop = c + 8 < end ? c + 8 : end;
    for(; c < stop; c++)
    {
      XCHAR ch = text[c];
      if(ch < 0x80)
      {
        out[n++] = (unsigned char)ch;
      }
      else if(ch < 0x800)
      {
        out[n++] = (unsigned char)(0xC0 | (ch >> 6));
        out[n++] = (unsigned char)(0x80 | (ch & 0x3F));
      }
      else
      {
        out[n++] = (unsigned char)(0xE0 | (ch >> 12));
        out[n++] = (unsigned char)(0x80 | ((ch >> 6) & 0x3F));
        out[n++] = (unsigned char)(0x80 | (ch & 0x3F));
      }
    }
  }
  out[n] = 0;
  outSize = (int)n;
  return true;
}
