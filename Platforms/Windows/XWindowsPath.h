// Framework path text to a host path: UTF-8, with '\' taken as a separator
// like '/'.
#pragma once

#include <string>

#include "base/XBase.h"
#include "host/HostText.h"

inline std::string XWINDOWSHOSTPATH(const XCHAR* path)
{
  std::string out = host::ToUTF8(path);
  for (char& c : out)
    if (c == '\\')
      c = '/';
  return out;
}
