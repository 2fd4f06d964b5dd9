// JSON files: arbitrary bytes split into lines and decoded; a decoded tree
// written out reads back to a tree that writes the same lines. The bytes
// decoded straight, from a buffer and from a file, make the same tree. The
// names and strings handed out as XSTRINGs hold what the tree wrote.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "base/XFileJSON.h"

FUZZ_USE_PLATFORM()

namespace
{
// Asks every value of the tree for its name and string (values turn their
// compact texts into strings on the first ask).
void HandOutStrings(XFILEJSONOBJECT* object)
{
  std::vector<XFILEJSONOBJECT*> pending{object};
  while (!pending.empty())
  {
    XFILEJSONOBJECT* container = pending.back();
    pending.pop_back();
    for (uint32_t c = 0; c < container->GetValues().GetSize(); c++)
    {
      XFILEJSONVALUE* value = container->GetValues().Get(c);
      value->GetName();
      void* held = value->GetValuePointer();
      if (held && (value->GetType() == XFILEJSONVALUETYPE_OBJECT || value->GetType() == XFILEJSONVALUETYPE_ARRAY))
        pending.push_back((XFILEJSONOBJECT*)held);
    }
  }
}
}  // namespace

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
  std::vector<std::u16string> written = FileLines(json);
  HandOutStrings(json.GetRoot());
  json.DeleteAllLines();
  FUZZ_CHECK(json.EncodeAllLines(indent));
  FUZZ_CHECK(FileLines(json) == written);
  return 0;
}
