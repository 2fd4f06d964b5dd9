// Framework text from a UTF-8 string (a host path, most often) for tests.
#pragma once

#include <string>

#include "host/HostText.h"

inline std::u16string U(const std::string& s)
{
  return host::FromUTF8(s.c_str());
}
