/*
 * Builds the hex text in a 16-bit string, high nibble first, then hands it to the XSTRING in one
 * Set.
 */
#include "DIOHexText.h"

#include <string>

bool DIOHEXTEXT(const unsigned char* bytes, unsigned int n, XSTRING& text)
{
  static const char digits[] = "0123456789abcdef";
  text.Empty();
  if (!bytes || !n)
    return false;
  std::u16string hex;
  hex.reserve(n * 2);
  for (unsigned int c = 0; c < n; c++)
  {
    // High nibble first: the byte 0x3C gives the digit 3 and then c.
    hex += (char16_t)digits[bytes[c] >> 4];
    hex += (char16_t)digits[bytes[c] & 0x0F];
  }
  return text.Set(hex.c_str());
}
