// DIOWEBSCRAPERPUBLICIP: the public-address look-up.
#include "DIOWebScraperPublicIP.h"

#include <new>

#include "base/XMutex.h"

bool DIOWEBSCRAPERPUBLICIP::Get(DIOIP& out, int timeout, XSTRING* localIP, bool usecache)
{
  const XSTRING id(u"public IP ID");
  if(mutex) mutex->Lock();
  bool found = false;
  DIOPUBLICIP* cached = usecache ? static_cast<DIOPUBLICIP*>(cache.GetResult(id)) : nullptr;
  if(cached)
  {
    out.Set(cached->Get()->Get());
    found = true;
  }
  else if(Load(u"ws_publicip.xml") && Do(u"PUBLICIP", timeout, localIP))
  {
    XSTRING text(GetValue(u"IP"));
    text.DeleteCharacter(u' ', 2);
    // A text that is no dotted address is not taken: the caller's address
    // stays as it was and nothing is cached.
    DIOIP parsed;
    if(!text.IsEmpty() && parsed.Set(text))
    {
      out.Set(parsed.Get());
      ip.Set(parsed.Get());
      found = true;
      if(usecache)
      {
        DIOPUBLICIP* result = new(std::nothrow) DIOPUBLICIP();
        if(result)
        {
          result->Get()->Set(parsed.Get());
          if(!cache.AddResult(id, result)) delete result;
        }
      }
    }
  }
  if(mutex) mutex->UnLock();
  return found;
}
