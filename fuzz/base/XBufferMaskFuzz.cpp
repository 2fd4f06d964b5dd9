// Buffer masks: arbitrary bytes decoded field by field by masks the input
// chooses (raw bytes, integers, floats, strings, variants). A field that
// found all its bytes is encoded again with the same mask: the same bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "base/XVariant.h"

namespace
{
// Decodes one field of the given letter from the front of source; fills
// encoded with the field encoded again from what was decoded, and tells
// whether the bytes must match (floats that are not numbers may change on
// the way through a double).
bool DecodeAndEncode(XBUFFER& source, char letter, unsigned length, XBUFFER& encoded, bool& comparable)
{
  comparable = true;
  switch (letter)
  {
    case 'A':
    {
      unsigned char bytes[32] = {0};
      XSTRING mask(u"AX");
      source.ExtractWithMask(&mask, bytes, (int)length);
      return encoded.AddWithMask(&mask, bytes, (int)length) || !length;
    }
    case 'B':
    {
      uint8_t value = 0;
      source.ExtractWithMask(u"B", &value);
      return encoded.AddWithMask(u"B", (int)value);
    }
    case 'W':
    {
      uint16_t value = 0;
      source.ExtractWithMask(u"W", &value);
      return encoded.AddWithMask(u"W", (int)value);
    }
    case 'D':
    {
      uint32_t value = 0;
      source.ExtractWithMask(u"D", &value);
      return encoded.AddWithMask(u"D", value);
    }
    case 'L':
    {
      long long value = 0;
      source.ExtractWithMask(u"L", &value);
      return encoded.AddWithMask(u"L", value);
    }
    case 'F':
    {
      float value = 0;
      source.ExtractWithMask(u"F", &value);
      comparable = !std::isnan(value);
      return encoded.AddWithMask(u"F", (double)value);
    }
    case 'S':
    {
      XSTRING value;
      source.ExtractWithMask(u"S", &value);
      return encoded.AddWithMask(u"S", &value);
    }
    default:
    {
      // A variant is written as what it holds: a string up to its first
      // zero, a variant without data with its null flag set. After two
      // writings what it holds no longer changes.
      XVARIANT value;
      source.ExtractWithMask(u"V", &value);
      comparable = false;
      XBUFFER written[3];
      for (XBUFFER& step : written)
      {
        FUZZ_CHECK(step.AddWithMask(u"V", &value));
        XBUFFER copy;
        copy.Add(step);
        FUZZ_CHECK(copy.ExtractWithMask(u"V", &value));
      }
      FUZZ_CHECK(written[1].GetSize() == written[2].GetSize() && written[1].Compare(&written[2]));
      encoded.Add(written[2]);
      return true;
    }
  }
}
}  // namespace

FUZZ_USE_PLATFORM()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1 << 16))
    return 0;
  FUZZINPUT input(data, size);
  std::string letters = input.Piece();
  std::string bytes = input.Rest();
  XBUFFER source;
  if (!bytes.empty())
    source.Add((const unsigned char*)bytes.data(), (unsigned)bytes.size());

  // The same bytes through one mask of every field at once, on a copy.
  XSTRING all(u"BWDLFA4");
  uint8_t b;
  uint16_t w;
  uint32_t d;
  long long l;
  float f;
  unsigned char raw[4];
  source.GetWithMask(&all, &b, &w, &d, &l, &f, raw);
  FUZZ_CHECK(source.GetSize() == bytes.size());

  for (size_t c = 0; c < letters.size() && !source.IsEmpty(); c++)
  {
    static const char kLetters[] = "ABWDLFSV";
    char letter = kLetters[(uint8_t)letters[c] % 8];
    unsigned length = (uint8_t)letters[c] / 8 % 33;
    std::string front((const char*)source.Get(), source.GetSize());
    XBUFFER encoded;
    bool comparable = true;
    bool made = DecodeAndEncode(source, letter, length, encoded, comparable);
    size_t taken = front.size() - source.GetSize();
    FUZZ_CHECK(taken <= front.size());
    // A field that found fewer bytes than it needs is not whole.
    if (!made || !comparable || !taken || encoded.GetSize() != taken)
      continue;
    FUZZ_CHECK(encoded.Compare((const unsigned char*)front.data(), (unsigned)taken));
  }
  return 0;
}
