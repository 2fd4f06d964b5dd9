// DIOWINDOWSURL: the platform URL, which resolves its text as a host name
// to dotted IPv4 text.
#pragma once

#include "dataio/DIOURL.h"

class DIOWINDOWSURL : public DIOURL
{
 public:
  DIOWINDOWSURL() {}
  DIOWINDOWSURL(const XSTRING& text) : DIOURL(text) {}
  DIOWINDOWSURL(const XCHAR* text) : DIOURL(text) {}
  DIOWINDOWSURL(const char* text) : DIOURL(text) {}
  DIOWINDOWSURL(const XCHAR* text, int n) : DIOURL(text, n) {}
  explicit DIOWINDOWSURL(int reserved) : DIOURL(reserved) {}
  ~DIOWINDOWSURL() override {}

  using DIOURL::ResolveURL;
  using XSTRING::operator=;

  // A numeric text (digits and dots, an empty one too) is copied unchanged;
  // otherwise the text is looked up as a host name.
  bool ResolveURL(XSTRING& ip) override;
};
