// Number, base64, hexadecimal and UTF-8 conversions: arbitrary text read as
// numbers (with and without validation, with a mask the input gives), as
// base64 and as hexadecimal pairs. Numbers printed read back as the same
// number; bytes through base64, hexadecimal pairs and UTF-8 come back.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1 << 14))
    return 0;
  FUZZINPUT input(data, size);
  XSTRING mask = ByteText(input.Piece());
  std::string rest = input.Rest();
  XSTRING text = ByteText(rest);
  XSTRING wide = WideText(rest);

  // Reading numbers from anything.
  for (bool validate : {false, true})
  {
    int start = rest.empty() ? 0 : (uint8_t)rest[0] % 4;
    text.ConvertToInt(start, nullptr, validate);
    text.ConvertToDWord(0, nullptr, validate);
    text.ConvertToQWord(0, nullptr, validate);
    text.ConvertToFloat(0, nullptr, validate);
    text.ConvertToDouble(start, nullptr, validate);
    text.ConvertToInt(0, mask.Get(), validate);
    text.ConvertToDouble(0, mask.Get(), validate);
    wide.ConvertToQWord(0, mask.Get(), validate);
  }
  text.ConvertToBoolean();

  // Numbers printed and read back.
  int64_t value = 0;
  std::memcpy(&value, rest.data(), rest.size() < 8 ? rest.size() : 8);
  XSTRING printed;
  FUZZ_CHECK(printed.ConvertFromInt((int)value));
  FUZZ_CHECK(printed.ConvertToInt() == (int)value);
  FUZZ_CHECK(printed.ConvertFromQWord((uint64_t)value));
  FUZZ_CHECK(printed.ConvertToQWord() == (uint64_t)value);
  double real;
  std::memcpy(&real, &value, sizeof(real));
  if (std::isfinite(real))
  {
    FUZZ_CHECK(printed.ConvertFromDouble(real, u"%.17g"));
    FUZZ_CHECK(printed.ConvertToDouble(0, nullptr, false) == real);
  }
  // Printing with a mask the input gives either works or empties the text.
  if (!printed.ConvertFromInt((int)value, mask.Get()))
    FUZZ_CHECK(printed.IsEmpty());
  if (!printed.ConvertFromDouble(real, mask.Get()))
    FUZZ_CHECK(printed.IsEmpty());

  // Base64 both ways: the text's low bytes come back.
  XSTRING base64;
  // Base64 reads the text up to its first zero.
  if (text.ConvertToBase64(base64) && !base64.IsEmpty() && rest.find('\0') == std::string::npos)
  {
    XSTRING back;
    FUZZ_CHECK(back.ConvertFromBase64(base64));
    FUZZ_CHECK(Units(back) == Units(text));
  }
  XSTRING decoded;
  decoded.ConvertFromBase64(text);

  // Hexadecimal pairs both ways.
  XBUFFER bytes;
  if (!rest.empty())
    bytes.Add((const unsigned char*)rest.data(), (unsigned)rest.size());
  XSTRING hex;
  if (!rest.empty() && hex.ConvertHexStringFromBuffer(bytes))
  {
    XBUFFER back;
    FUZZ_CHECK(hex.ConvertHexStringToBuffer(back));
    FUZZ_CHECK(back.GetSize() == rest.size() && back.Compare((const unsigned char*)rest.data(), (unsigned)rest.size()));
  }
  XBUFFER parsed;
  text.ConvertHexStringToBuffer(parsed);
  XSTRING hexcopy;
  text.ConvertToHexString(hexcopy);

  // UTF-8: whatever it reads, written and read again is the same.
  XSTRING utf8;
  if (utf8.ConvertFromUTF8((const unsigned char*)rest.data(), (int)rest.size()))
  {
    int n = utf8.GetSizeConvertToUTF8();
    std::string out((size_t)n + 1, '\0');
    int written = n + 1;
    if (utf8.ConvertToUTF8((unsigned char*)out.data(), written))
    {
      XSTRING again;
      FUZZ_CHECK(again.ConvertFromUTF8((const unsigned char*)out.data(), written) || written == 0);
      FUZZ_CHECK(Units(again) == Units(utf8) || Units(utf8).find(u'\0') != std::u16string::npos);
    }
  }
  return 0;
}
