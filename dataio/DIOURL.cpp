// DIOURL: the base form, which cannot resolve names.
#include "DIOURL.h"

DIOURL::DIOURL() {}

DIOURL::DIOURL(const XCHAR* text) : XSTRING(text) {}

DIOURL::DIOURL(const char* text) : XSTRING(text) {}

DIOURL::~DIOURL() {}

bool DIOURL::ResolveURL(XSTRING& ip)
{
  ip.Empty();
  return false;
}
