// DIOMAC: a 48-bit hardware address, six bytes in transmission order
// (AA:BB:CC:DD:EE:FF is stored as AA, BB, CC, DD, EE, FF).
#pragma once

#include <cstdint>

#include "base/XString.h"

class DIOMAC
{
 public:
  DIOMAC();
  virtual ~DIOMAC();

  uint8_t* Get() { return address; }
  const uint8_t* Get() const { return address; }

  // The maker's identifier: the first three bytes, first most significant.
  uint32_t GetManufactured() const;
  // The six bytes as one 48-bit number, first most significant.
  uint64_t GetLongNumber() const;

  // "%02X:%02X:%02X:%02X:%02X:%02X"; always true.
  bool GetXString(XSTRING& text) const;

  bool Set(const uint8_t* bytes);
  // Six hexadecimal byte values of one or two digits separated by colons, the
  // form GetXString writes. False, and the address unchanged, for anything
  // else.
  bool Set(const XSTRING& text);
  bool Set(const char* text);

 private:
  uint8_t address[6];
};
