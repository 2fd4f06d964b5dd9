// JSON files: arbitrary bytes split into lines and decoded; a decoded tree
// written out reads back to a tree that writes the same lines. The bytes
// decoded straight, from a buffer and from a file, make the same tree.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "base/XFileJSON.h"

FUZZ_USE_PLATFORM()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1 || size > (1 << 18))
    return 0;
  bool indent = data[0] & 1;
  CheckSameAsLines<XFILEJSON>(data + 1, size - 1, (data[0] >> 1) % 6);
  XFILEJSON json;
  XBUFFER buffer;
  if (!buffer.Add(data + 1, (unsigned)size - 1) || !json.AddBufferLines(XFILETXTFORMAT_UTF8, buffer))
    return 0;
  if (!json.DecodeAllLines() || !json.EncodeAllLines(indent))
    return 0;
  CheckWrittenReadsBack<XFILEJSON>(json, indent);
  return 0;
}
