// A locator's "UserMask" comes from a scene file and formats the node's
// animated value. Every mask the number-mask check lets through must format
// one double without reading further arguments.
#include <cstddef>
#include <cstdint>

#include "base/XString.h"
#include "graphic/scene/GRPObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > 512) return 0;
  XSTRING mask;
  mask.Set(data, static_cast<int>(size));
  if (!GRPOBJECT_IsNumberMask(mask.Get())) return 0;
  XSTRING text;
  text.Format(mask.Get(), 12.5);
  return 0;
}
