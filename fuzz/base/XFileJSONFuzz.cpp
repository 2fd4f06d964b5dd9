// JSON files: arbitrary bytes split into lines and decoded; a decoded tree
// written out reads back to a tree that writes the same lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "base/XFileJSON.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1 || size > (1 << 18))
    return 0;
  bool indent = data[0] & 1;
  XFILEJSON json;
  XBUFFER buffer;
  if (!buffer.Add(data + 1, (unsigned)size - 1) || !json.AddBufferLines(XFILETXTFORMAT_UTF8, buffer))
    return 0;
  if (!json.DecodeAllLines() || !json.EncodeAllLines(indent))
    return 0;
  std::vector<std::u16string> written = FileLines(json);
  XFILEJSON again;
  for (const std::u16string& line : written)
    FUZZ_CHECK(again.AddLine(XSTRING(line.data(), (int)line.size())));
  FUZZ_CHECK(again.DecodeAllLines());
  FUZZ_CHECK(again.EncodeAllLines(indent));
  FUZZ_CHECK(FileLines(again) == written);
  return 0;
}
