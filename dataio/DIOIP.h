// DIOIP: an IPv4 address of four bytes, most significant first (a.b.c.d is
// stored as a, b, c, d). 0.0.0.0 means no address.
#pragma once

#include <cstdint>

#include "base/XString.h"

class DIOIP
{
 public:
  DIOIP();
  virtual ~DIOIP();

  uint8_t* Get() { return address; }
  const uint8_t* Get() const { return address; }

  bool IsEmpty() const;
  // 10.0.0.0/8, 172.16.0.0/12, 192.168.0.0/16, 169.254.0.0/16 and exactly
  // 127.0.0.1.
  bool IsLocal() const;
  bool Compare(const DIOIP& other) const;

  // "%d.%d.%d.%d". The reference form empties text and answers false for the
  // empty address; the pointer form writes 0.0.0.0 too and is false only for
  // a null pointer or an empty result.
  bool GetXString(XSTRING& text) const;
  bool GetXString(XSTRING* text) const;

  bool Set(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
  bool Set(const uint8_t* bytes);
  // Dotted decimal text: four numbers of 0 to 255 separated by three dots,
  // nothing else. False, and the address unchanged, for anything else.
  bool Set(const XSTRING& text);
  bool Set(const XCHAR* text);
  bool Set(const char* text);

 private:
  uint8_t address[4];
};
