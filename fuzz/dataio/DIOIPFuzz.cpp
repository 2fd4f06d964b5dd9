// IPv4 and hardware address texts: arbitrary text set as an address. A text
// taken is written back in the address's own form, which reads back to the
// same bytes and writes the same text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "dataio/DIOIP.h"
#include "dataio/DIOMAC.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > 256)
    return 0;
  std::string bytes((const char*)data, size);
  XSTRING text = ByteText(bytes);
  std::string narrow = bytes.substr(0, bytes.find('\0'));

  DIOIP ip;
  ip.Set(narrow.c_str());
  if (ip.Set(text))
  {
    XSTRING written;
    if (ip.GetXString(written))
    {
      DIOIP again;
      FUZZ_CHECK(again.Set(written));
      FUZZ_CHECK(again.Compare(ip));
      XSTRING rewritten;
      FUZZ_CHECK(again.GetXString(rewritten));
      FUZZ_CHECK(Units(rewritten) == Units(written));
    }
    else
      FUZZ_CHECK(ip.IsEmpty());
  }

  DIOMAC mac;
  mac.Set(narrow.c_str());
  if (mac.Set(text))
  {
    XSTRING written;
    FUZZ_CHECK(mac.GetXString(written));
    DIOMAC again;
    FUZZ_CHECK(again.Set(written));
    FUZZ_CHECK(std::memcmp(again.Get(), mac.Get(), 6) == 0);
  }
  return 0;
}
