// Bounds checks of a font file before stb_truetype walks it. The parser
// follows the file's offsets and counts without comparing them with the
// size of the bytes, so every structure it reads (table directory, character
// map, metrics, glyph locations and outlines, composite references, CFF
// indexes and dictionaries, kerning and positioning tables) is walked here
// first, within the buffer.
#pragma once

#include <cstdint>

#include <stb/stb_truetype.h>

#include "base/XVector.h"

class GRPFILETTFCHECK
{
 public:
  // Largest font file accepted (the parser's CFF reader works on at most
  // 512 MB past the table).
  static constexpr uint32_t MAXSIZE = 0x10000000;

  GRPFILETTFCHECK(const uint8_t* data, uint32_t size, uint32_t fontstart);

  // The offset of font 0 (stbtt_GetFontOffsetForIndex) when the collection
  // header or font header fits the bytes, else -1.
  static int GetFontOffset(const uint8_t* data, uint32_t size);

  // Before the parser's initialisation: the table directory and every table
  // it reads then (character-map records, font header, CFF structures).
  bool CheckFont();
  // After it: metrics, the chosen character map, kerning, positioning,
  // glyph locations, outlines and composites. Sound glyphs that the parser
  // cannot draw (composites placed by point matching, and those built on
  // them) are listed in skipped.
  bool CheckParsed(const stbtt_fontinfo* info);

  XVECTOR<int> skipped;
  // The OS/2 table holds the typographic metrics.
  bool hasos2;

 private:
  bool In(uint64_t offset, uint64_t length) const { return offset <= size && length <= size - offset; }
  uint32_t U16(uint32_t offset) const { return (uint32_t)data[offset] << 8 | data[offset + 1]; }
  int32_t S16(uint32_t offset) const { return (int16_t)U16(offset); }
  uint32_t U32(uint32_t offset) const { return U16(offset) << 16 | U16(offset + 2); }
  // The offset of the first table with the tag, 0 when absent (as the
  // parser finds it).
  uint32_t FindTable(const char* tag) const;

  bool CheckCFF(uint32_t cff, uint32_t nglyphs);
  bool CheckCMAP(uint32_t indexmap);
  bool CheckKern(uint32_t kern);
  bool CheckGPOS(uint32_t gpos);
  bool CheckCoverage(uint32_t coverage, uint32_t* maxindex);
  bool CheckClassDef(uint32_t classdef);
  bool CheckGlyphs(const stbtt_fontinfo* info);

  const uint8_t* data;
  uint32_t size;
  uint32_t fontstart;
};
