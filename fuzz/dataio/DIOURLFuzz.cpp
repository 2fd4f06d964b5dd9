// Feeds arbitrary text to the URL splitter, the escaping in both ways, the
// slash tidying and the TCP configuration's text form.
#include <cstddef>
#include <cstdint>
#include <new>

#include "dataio/DIOFactory.h"
#include "dataio/DIOStreamTCPIP.h"
#include "dataio/DIOURL.h"

namespace
{

// URLs that never resolve: enough for the text operations.
class TEXTFACTORY : public DIOFACTORY
{
 public:
  DIOURL* CreateURL() override { return new(std::nothrow) DIOURL(); }
  bool DeleteURL(DIOURL* url) override
  {
    delete url;
    return url != nullptr;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if(size > 4096) return 0;
  static TEXTFACTORY factory;
  DIOFACTORY::SetInstance(&factory);

  // Bytes in pairs make 16-bit characters, so wide ones are reached too.
  XSTRING text;
  for(size_t index = 0; index + 1 < size; index += 2)
  {
    XCHAR c = (XCHAR)(data[index] | (data[index + 1] << 8));
    if(c) text.Add(c);
  }
  DIOURL url(text);
  XSTRING server, login, password, resource;
  url.GetHTTPServer(server, login, password);
  url.GetHTTPResource(resource);
  url.IsIPAddress();
  DIOURL escaped;
  escaped.EncodeUnsafeCharacters(text);
  XSTRING back;
  escaped.DecodeUnsafeCharacters(back);
  url.DecodeUnsafeCharacters(back);
  url.AddHTTPPrefix();
  url.AddSlash();
  url.DeleteTrailingSlashes();

  {
    DIOSTREAMTCPIPCONFIG config;
    config.SetFromString(text.Get());
    XSTRING written;
    config.GetToString(&written);
  }
  DIOFACTORY::SetInstance(nullptr);
  return 0;
}
