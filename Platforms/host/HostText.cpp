/*
 * Converts between UTF-16 and UTF-8 by hand. ToUTF8 joins surrogate pairs into one code point and
 * encodes it through Append. FromUTF8 decodes lead and continuation bytes and splits code points
 * above U+FFFF back into pairs. Both stop at the first zero unit, and both return an empty string
 * for null.
 */
#include "host/HostText.h"

namespace host
{

static void Append(std::string& out, uint32_t c)
{
  if (c < 0x80)
    out += (char)c;
  else if (c < 0x800)
  {
    out += (char)(0xC0 | (c >> 6));
    out += (char)(0x80 | (c & 0x3F));
  }
  else if (c < 0x10000)
  {
    out += (char)(0xE0 | (c >> 12));
    out += (char)(0x80 | ((c >> 6) & 0x3F));
    out += (char)(0x80 | (c & 0x3F));
  }
  else
  {
    out += (char)(0xF0 | (c >> 18));
    out += (char)(0x80 | ((c >> 12) & 0x3F));
    out += (char)(0x80 | ((c >> 6) & 0x3F));
    out += (char)(0x80 | (c & 0x3F));
  }
}

std::string ToUTF8(const char16_t* text)
{
  std::string out;
  if (!text)
    return out;
  for (const char16_t* p = text; *p; p++)
  {
    uint32_t c = *p;
    if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF)
    {
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
      p++;
    }
    else if (c >= 0xD800 && c <= 0xDFFF)
      c = 0xFFFD;
    Append(out, c);
  }
  return out;
}

std::u16string FromUTF8(const char* text)
{
  std::u16string out;
  if (!text)
    return out;
  const unsigned char* p = (const unsigned char*)text;
  while (*p)
  {
    uint32_t c = *p;
    int extra = 0;
    if (c >= 0xF0 && c < 0xF8) { c &= 0x07; extra = 3; }
    else if (c >= 0xE0) { c &= 0x0F; extra = 2; }
    else if (c >= 0xC0) { c &= 0x1F; extra = 1; }
    else if (c >= 0x80) { c = 0xFFFD; }
    p++;
    for (int i = 0; i < extra; i++)
    {
      // A sequence cut short by the terminating zero stops here, because zero is not a
      // continuation byte, so reading never passes the end and the sequence becomes U+FFFD.
      if ((*p & 0xC0) != 0x80)
      {
        c = 0xFFFD;
        break;
      }
      c = (c << 6) | (*p & 0x3F);
      p++;
    }
    if (c >= 0x10000 && c <= 0x10FFFF)
    {
      c -= 0x10000;
      out += (char16_t)(0xD800 + (c >> 10));
      out += (char16_t)(0xDC00 + (c & 0x3FF));
    }
    else
      out += (char16_t)(c > 0x10FFFF ? 0xFFFD : c);
  }
  return out;
}

}  // namespace host
