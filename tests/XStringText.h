// Framework text in plain string forms, for comparing in tests.
#pragma once

#include <string>

#include "base/XString.h"

// The text of an XSTRING: every unit up to its size, zero units inside
// included.
inline std::u16string Text(const XSTRING& s)
{
  return std::u16string(s.Get(), s.GetSize());
}

// Framework text cut to 8 bits, one char per unit up to the first zero, for
// comparing ASCII results with plain strings; null gives an empty string.
inline std::string Narrow(const XCHAR* text)
{
  std::string out;
  for (; text && *text; text++)
    out += (char)*text;
  return out;
}
