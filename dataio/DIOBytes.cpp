/*
 * Turns bytes into lower-case hexadecimal text and copies bytes into, or reads them out of, an
 * XBUFFER. Each function checks its arguments for null first.
 */
#include "DIOBytes.h"

#include <string>
#include <vector>

#include "base/XBuffer.h"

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
    // The high nibble comes first, so byte 0x3A becomes "3a".
    hex += (char16_t)digits[bytes[c] >> 4];
    hex += (char16_t)digits[bytes[c] & 0x0F];
  }
  return text.Set(hex.c_str());
}

const unsigned char* DIOBUFFERBYTES(XBUFFER* buffer, int* size)
{
  if (size)
    *size = buffer ? (int)buffer->GetSize() : 0;
  return buffer ? buffer->Get() : nullptr;
}

bool DIOSETBUFFER(XBUFFER* buffer, const unsigned char* bytes, int size)
{
  if (!buffer || !bytes || size < 0)
    return false;
  // The copy is taken before Empty because bytes may point into the buffer's own storage.
  std::vector<unsigned char> copy(bytes, bytes + size);
  buffer->Empty();
  // A size of 0 leaves the buffer emptied and still succeeds.
  return size == 0 || buffer->Add(copy.data(), (unsigned int)size);
}
