// DIOURL: a URL held as its own text (an XSTRING). Name resolution belongs to
// the platform: DIOFACTORY::CreateURL hands out a subclass that overrides
// ResolveURL; a plain DIOURL cannot resolve.
#pragma once

#include "base/XString.h"

class DIOURL : public XSTRING
{
 public:
  DIOURL();
  DIOURL(const XCHAR* text);
  DIOURL(const char* text);
  ~DIOURL() override;

  // Puts the dotted IPv4 text of the host into ip and answers true, or
  // empties ip and answers false when the name does not resolve. The base
  // cannot resolve.
  virtual bool ResolveURL(XSTRING& ip);
};
