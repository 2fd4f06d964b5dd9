// Bounds checks of a font file before stb_truetype walks it. The parser
// follows every offset and count of the file without looking at the size of
// the bytes, so each structure it will read (table directory, character map,
// metrics, glyph locations and outlines, composite references, CFF indexes,
// kerning and positioning tables) is walked here first, within the buffer.
#pragma once

#include <cstdint>

#include <stb/stb_truetype.h>

#include "base/XVector.h"

class GRPFILETTFCHECK
{
 public:
  GRPFILETTFCHECK(const uint8_t* data, uint32_t size, uint32_t fontstart);

  // The offset of font 0 (stbtt_GetFontOffsetForIndex) when the collection
  // header or font header fits the bytes, else -1.
  static int GetFontOffset(const uint8_t* data, uint32_t size);

  // The tables the parser reads at initialisation: false when one of them
  // does not fit the bytes.
  bool CheckFont();
  // After initialisation: glyph locations, outlines, composites, metrics,
  // character map and kerning. Glyphs that are sound but that the parser
  // cannot draw are listed in skipped.
  bool CheckParsed(const stbtt_fontinfo* info);

  XVECTOR<int> skipped;

 private:
  bool In(uint32_t offset, uint32_t length) const;
  uint32_t U8(uint32_t offset) const { return data[offset]; }
  uint32_t U16(uint32_t offset) const { return (uint32_t)data[offset] << 8 | data[offset + 1]; }
  uint32_t U32(uint32_t offset) const { return U16(offset) << 16 | U16(offset + 2); }
  // Offset and length of a table from the directory; false when absent.
  bool FindTable(const char* tag, uint32_t* offset, uint32_t* length) const;

  const uint8_t* data;
  uint32_t size;
  uint32_t fontstart;
};
