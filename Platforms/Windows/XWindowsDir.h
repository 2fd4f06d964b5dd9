// Folders over the host: existence by search, folder chains, recursive
// deletion that never leaves the tree through a symbolic link, searches
// with "*" and "?".
#pragma once

#include "base/XDir.h"

class XWINDOWSDIR : public XDIR
{
 public:
  XWINDOWSDIR() {}
  ~XWINDOWSDIR() override {}

  using XDIR::ChangeTo;
  using XDIR::Delete;
  using XDIR::Exist;
  using XDIR::FirstSearch;
  using XDIR::Make;

  bool Exist(const XCHAR* path) override;
  bool Make(const XCHAR* path) override;
  bool ChangeTo(const XCHAR* path) override;
  bool Delete(const XCHAR* path, bool all) override;
  bool FirstSearch(const XCHAR* folder, const XCHAR* pattern, XDIRELEMENT* element) override;
  bool NextSearch(XDIRELEMENT* element) override;
};
