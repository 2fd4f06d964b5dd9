// Feeds arbitrary bytes to the XML reader as the lines of a file and, when
// they decode, writes the tree back into lines.
#include <cstddef>
#include <cstdint>

#include "base/XBuffer.h"
#include "base/XFileXML.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1 << 20))
    return 0;
  XFILEXML xml;
  XBUFFER buffer;
  if (size && !buffer.Add(data, static_cast<unsigned int>(size)))
    return 0;
  if (!xml.AddBufferLines(XFILETXTFORMAT_UTF8, buffer))
    return 0;
  if (!xml.DecodeAllLines())
    return 0;
  xml.EncodeAllLines(true);
  return 0;
}
