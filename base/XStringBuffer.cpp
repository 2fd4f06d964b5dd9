// The string operations that read or fill a byte buffer.
#include "XBuffer.h"
#include "XString.h"

bool XSTRING::Set(XBUFFER& buffer)
{
  buffer.SetBlocked(true);
  bool status;
  // An empty buffer only frees the string's own storage and answers true, instead of handing Set a
  // zero length; the buffer is released again on both paths.
  if(buffer.IsEmpty())
  {
    FreeBuffer();
    status = true;
  }
  else
    status = Set(buffer.Get(), static_cast<int>(buffer.GetSize()));
  buffer.SetBlocked(false);
  return status;
}

bool XSTRING::Add(XBUFFER& buffer)
{
  buffer.SetBlocked(true);
  bool status = Add(buffer.Get(), static_cast<int>(buffer.GetSize()));
  buffer.SetBlocked(false);
  return status;
}

bool XSTRING::ConvertFromUTF8(XBUFFER& buffer)
{
  buffer.SetBlocked(true);
  bool status = ConvertFromUTF8(buffer.Get(), static_cast<int>(buffer.GetSize()));
  buffer.SetBlocked(false);
  return status;
}

bool XSTRING::ConvertToUTF8(XBUFFER& buffer) const
{
  // An empty string answers false at once, before the buffer is blocked or emptied, so the buffer
  // keeps its old contents.
  if(IsEmpty()) return false;
  int needed = GetSizeConvertToUTF8();
  buffer.SetBlocked(true);
  buffer.Empty();
  // One byte more than the UTF-8 length, for the zero that ConvertToUTF8 writes after the last
  // byte: "añ" needs 3 bytes, so the buffer gets 4.
  bool status = buffer.Resize(static_cast<unsigned int>(needed) + 1);
  if(status)
  {
    buffer.Fill(0);
    int written = 0;
    status = ConvertToUTF8(buffer.Get(), written);
  }
  buffer.SetBlocked(false);
  return status;
}

bool XSTRING::ConvertToXBUFFER(XBUFFER& buffer)
{
  if(IsEmpty()) return true;
  buffer.SetBlocked(true);
  // Room for four bytes per character is made first; when Resize fails, the && skips Set.
  bool status = buffer.Resize(GetSize() * 4) && buffer.Set(*this, -1);
  buffer.SetBlocked(false);
  return status;
}

bool XSTRING::ConvertFromXBUFFER(XBUFFER& buffer)
{
  buffer.SetBlocked(true);
  // Four bytes make one character, and 1 to 3 trailing bytes are left out: 10 bytes give 2
  // characters.
  uint32_t n = buffer.GetSize() / 4;
  bool status = true;
  if(GetSize() != n)
  {
    if(!AllocBuffer(n)) status = false;
  }
  // With no whole character (n zero), nothing is read and the answer stays true.
  if(status && n) status = buffer.Get(*this, static_cast<int>(n), 0);
  buffer.SetBlocked(false);
  return status;
}

bool XSTRING::ConvertHexStringToBuffer(XBUFFER& buffer)
{
  buffer.SetBlocked(true);
  buffer.Empty();
  uint32_t n = GetSize();
  for(uint32_t c = 0; c < n; c += 2)
  {
    XSTRING pair;
    // The last piece is a single digit when the length is odd: "ABC" gives "AB", then "C".
    Copy(static_cast<int>(c), static_cast<int>(c + 2 < n ? c + 2 : n), pair);
    unsigned int value = 0;
    pair.UnFormat(u"%02X", &value);
    // Only the low byte of the scanned value is stored, so each piece adds exactly one byte.
    buffer.Add(static_cast<unsigned char>(value & 0xFF));
  }
  buffer.SetBlocked(false);
  return true;
}

bool XSTRING::ConvertHexStringFromBuffer(XBUFFER& buffer, bool upperCase)
{
  // The string is emptied first, so an empty buffer leaves an empty string and answers true; bytes
  // 0x0A 0xFF give "0aff" in lower case.
  FreeBuffer();
  buffer.SetBlocked(true);
  unsigned int n = buffer.GetSize();
  const unsigned char* bytes = buffer.Get();
  for(unsigned int c = 0; c < n; c++) AddFormat(upperCase ? u"%02X" : u"%02x", static_cast<int>(bytes[c]));
  buffer.SetBlocked(false);
  return true;
}
