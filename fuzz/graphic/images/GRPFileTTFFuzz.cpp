// Feeds arbitrary bytes to the TrueType reader as a font in memory; a font
// that loads is asked for glyph indices, metrics, kerning and shapes.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphic/images/GRPFileTTF.h"
#include "graphic/images/GRPShape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1 << 20)) return 0;
  GRPFILETTF file;
  if (!file.Load(data, (uint32_t)size)) return 0;

  float a, b, c, d, e;
  file.GetTypoMetrics(&a, &b, &c);
  const int codepoints[] = {-1, 0, ' ', 'A', 'O', 'V', 'g', 0xe9, 0x20ac, 0xffff, 0x10000, 0x1f600};
  for (int first : codepoints)
  {
    file.GetGlyphIndex(first);
    file.GetMetrics(first, &a, &b, &c, &d, &e);
    for (int second : codepoints) file.GetKerning(first, second);
  }
  for (int g = 0; g < file.GetNGlyphs() && g < 64; g++)
  {
    std::unique_ptr<GRPSHAPE> shape(file.CreateShape((uint16_t)g));
  }
  return 0;
}
