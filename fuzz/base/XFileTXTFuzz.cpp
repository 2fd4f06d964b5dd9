// Text files: arbitrary bytes split into lines in each encoding; the lines
// written back in that encoding with a line end read back the same (up to a
// zero character, where writing a line stops).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "base/XFileTXT.h"

namespace
{
// Reaches the line encoder the file classes write with.
class TEXTFILE : public XFILETXT
{
 public:
  using XFILETXT::EncodeLine;
};

std::vector<std::u16string> Lines(TEXTFILE& file)
{
  std::vector<std::u16string> lines;
  for (int c = 0; c < file.GetNLines(); c++)
  {
    const XCHAR* text = file.GetLineText(c);
    lines.emplace_back(text, XSTRING::GetSize(text));
  }
  return lines;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1 << 18))
    return 0;
  FUZZINPUT input(data, size);
  int format = 1 + (int)input.Below(4);
  int lineend = 1 + (int)input.Below(4);
  std::string bytes = input.Rest();

  TEXTFILE file;
  XBUFFER buffer;
  if (!bytes.empty() && !buffer.Add((const unsigned char*)bytes.data(), (unsigned)bytes.size()))
    return 0;
  if (!file.AddBufferLines(format, buffer))
    return 0;
  std::vector<std::u16string> first = Lines(file);
  XSTRING joined;
  file.GetAllLinesText(joined);

  // 8-bit text is read as UTF-8 when it is that, so only the encodings that
  // say what they are come back exactly.
  if (format == XFILETXTFORMAT_ASCII)
    return 0;
  uint8_t end[4];
  int endlength = 0;
  // "\n\r" after an empty line would read as one "\r\n" and an "\n" between
  // two line ends; the other forms stand alone.
  if (lineend == XFILETXTTYPELF_0A0D)
    lineend = XFILETXTTYPELF_0D0A;
  XFILETXT::GetLineEnd(format, lineend, end, endlength);
  XBUFFER written;
  for (const std::u16string& line : first)
  {
    XSTRING text;
    if (!line.empty())
      text.Set(line.data(), (int)line.size());
    FUZZ_CHECK(TEXTFILE::EncodeLine(format, text, written));
    FUZZ_CHECK(written.Add(end, (unsigned)endlength));
  }
  TEXTFILE again;
  FUZZ_CHECK(again.AddBufferLines(format, written) || first.empty());
  FUZZ_CHECK(Lines(again) == first);
  return 0;
}
