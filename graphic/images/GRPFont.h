// The registry of loaded fonts, owned by the object builder.
#pragma once

#include <cstdint>

#include "base/XString.h"

class GRPFONTMANAGER
{
 public:
  GRPFONTMANAGER();
  GRPFONTMANAGER(const GRPFONTMANAGER&) = delete;
  GRPFONTMANAGER& operator=(const GRPFONTMANAGER&) = delete;
  virtual ~GRPFONTMANAGER();

  void Clean();
  int GetLastError() const { return lasterror; }

  XSTRING defaultfontname;
  // 0 none, 1 out of memory, 2 no font of the name, else a font's status.
  int32_t lasterror;
};
