// Small conversions the data-I/O platform classes share.
#pragma once

#include <string>

#include "base/XString.h"

// The 8-bit form of a framework text (low byte of each character), as the
// host network calls take it.
inline std::string NarrowText(const XSTRING& text)
{
  std::string out;
  for(uint32_t index = 0; index < text.GetSize() && text.Get()[index]; index++)
    out += (char)(text.Get()[index] & 0xFF);
  return out;
}
