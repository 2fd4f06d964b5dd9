// DIOMAC: hardware address and its text form.
#include "DIOMAC.h"

#include <cstdio>
#include <cstring>

DIOMAC::DIOMAC()
{
  std::memset(address, 0, sizeof(address));
}

DIOMAC::~DIOMAC()
{
  std::memset(address, 0, sizeof(address));
}

uint32_t DIOMAC::GetManufactured() const
{
  // For example, bytes 00, 1A and 2B give 0x001A2B.
  return ((uint32_t)address[0] << 16) | ((uint32_t)address[1] << 8) | address[2];
}

uint64_t DIOMAC::GetLongNumber() const
{
  uint64_t number = 0;
  // One byte is shifted in at a time, so the first byte ends in bits 40 to 47 and the top 16 bits
  // stay zero.
  for(int i = 0; i < 6; i++) number = (number << 8) | address[i];
  return number;
}

bool DIOMAC::GetXString(XSTRING& text) const
{
  // Eighteen bytes hold six digit pairs, five colons and the terminator.
  char hex[18];
  std::snprintf(hex, sizeof(hex), "%02X:%02X:%02X:%02X:%02X:%02X", address[0], address[1], address[2], address[3],
                address[4], address[5]);
  text.Empty();
  text.Set(hex);
  return true;
}

bool DIOMAC::Set(const uint8_t* bytes)
{
  if(!bytes) return false;
  std::memcpy(address, bytes, sizeof(address));
  return true;
}

bool DIOMAC::Set(const XSTRING& text)
{
  const XCHAR* characters = text.Get();
  // Fields are gathered here, so any rejection leaves the stored address as it was.
  uint8_t parsed[6];
  int field = 0;
  int digits = 0;
  unsigned value = 0;
  for(int i = 0;; i++)
  {
    XCHAR character = characters[i];
    // Upper and lower case both count, and a field may have one digit: "A:b:0:1:2:3" is accepted.
    int nibble = -1;
    if(character >= u'0' && character <= u'9') nibble = character - u'0';
    else if(character >= u'A' && character <= u'F') nibble = character - u'A' + 10;
    else if(character >= u'a' && character <= u'f') nibble = character - u'a' + 10;
    if(nibble >= 0)
    {
      // A third digit in one field rejects the text, so every field fits a byte.
      if(++digits > 2) return false;
      value = value * 16 + nibble;
      continue;
    }
    if(character != u':' && character != 0) return false;
    // Rejects an empty field ("::" or a trailing colon) and a seventh field; the test on 6 keeps
    // parsed within its six entries.
    if(!digits || field == 6) return false;
    parsed[field++] = (uint8_t)value;
    value = 0;
    digits = 0;
    if(character == 0) break;
  }
  if(field != 6) return false;

  std::memcpy(address, parsed, sizeof(address));
  return true;
}

bool DIOMAC::Set(const char* text)
{
  if(!text) return false;
  XSTRING wide(text);
  // The text is widened to an XSTRING and parsed by the XSTRING form.
  return Set(wide);
}
