// The text of an XSTRING for comparing in tests: every unit up to its size,
// zero units inside included.
#pragma once

#include <string>

#include "base/XString.h"

inline std::u16string Text(const XSTRING& s)
{
  return std::u16string(s.Get(), s.GetSize());
}
