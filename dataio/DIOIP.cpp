// DIOIP: IPv4 address, its text form and its classification.
#include "DIOIP.h"

#include <cstdio>
#include <cstring>

DIOIP::DIOIP()
{
  std::memset(address, 0, sizeof(address));
}

DIOIP::~DIOIP()
{
  std::memset(address, 0, sizeof(address));
}

bool DIOIP::IsEmpty() const
{
  return !address[0] && !address[1] && !address[2] && !address[3];
}

bool DIOIP::IsLocal() const
{
  if(address[0] == 10) return true;
  if(address[0] == 172 && address[1] >= 16 && address[1] <= 31) return true;
  if(address[0] == 192 && address[1] == 168) return true;
  if(address[0] == 169 && address[1] == 254) return true;
  return address[0] == 127 && address[1] == 0 && address[2] == 0 && address[3] == 1;
}

bool DIOIP::Compare(const DIOIP& other) const
{
  // True when all four bytes match; this is equality, not the ordering that memcmp gives.
  return std::memcmp(address, other.address, sizeof(address)) == 0;
}

bool DIOIP::GetXString(XSTRING& text) const
{
  text.Empty();
  if(IsEmpty()) return false;
  return GetXString(&text);
}

bool DIOIP::GetXString(XSTRING* text) const
{
  if(!text) return false;
  char dotted[16];
  std::snprintf(dotted, sizeof(dotted), "%u.%u.%u.%u", address[0], address[1], address[2], address[3]);
  text->Empty();
  text->Set(dotted);
  // The answer reports whether Set left any text in the string.
  return !text->IsEmpty();
}

bool DIOIP::Set(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
  address[0] = a;
  address[1] = b;
  address[2] = c;
  address[3] = d;
  return true;
}

bool DIOIP::Set(const uint8_t* bytes)
{
  if(!bytes) return false;
  std::memcpy(address, bytes, sizeof(address));
  return true;
}

bool DIOIP::Set(const XSTRING& text)
{
  // Parses the string's characters with the XCHAR form, so the same rules apply.
  return Set(text.Get());
}

bool DIOIP::Set(const XCHAR* text)
{
  if(!text || !text[0]) return false;

  // Fields are gathered in a scratch array, so any rejection returns before the stored address is
  // touched.
  uint8_t parsed[4];
  int field = 0;
  int digits = 0;
  unsigned value = 0;
  for(int i = 0;; i++)
  {
    XCHAR character = text[i];
    if(character >= u'0' && character <= u'9')
    {
      // Leading zeros count toward the three-digit limit, so "010" is accepted but "0010" is not.
      value = value * 10 + (character - u'0');
      // A number above 255 is not an address byte.
      if(++digits > 3 || value > 255) return false;
      continue;
    }
    if(character != u'.' && character != 0) return false;
    // Every field holds at least one digit.
    if(!digits) return false;
    parsed[field++] = (uint8_t)value;
    value = 0;
    digits = 0;
    if(character == 0) break;
    // A fourth dot would start a fifth field, so it is refused here, before parsed would take a
    // fifth entry.
    if(field == 4) return false;
  }
  if(field != 4) return false;

  std::memcpy(address, parsed, sizeof(address));
  return true;
}

bool DIOIP::Set(const char* text)
{
  if(!text) return false;
  // Narrow text is widened to an XSTRING and parsed by the XCHAR form.
  XSTRING wide(text);
  return Set(wide.Get());
}
