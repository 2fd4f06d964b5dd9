// stb_truetype's CFF buffer helpers, reached from outside the translation
// unit that builds the parser, so that the font checker can walk the CFF
// structures exactly as the parser will.
#pragma once

#include <cstdint>

#include <stb/stb_truetype.h>

// An INDEX at the buffer's cursor; the cursor moves past it.
stbtt__buf GRPFILETTFSTB_GetIndex(stbtt__buf* buffer);
// Entry i of an INDEX.
stbtt__buf GRPFILETTFSTB_IndexGet(stbtt__buf index, int i);
// Up to outcount integer operands of the dictionary's first entry for key.
void GRPFILETTFSTB_DictGetInts(stbtt__buf* dictionary, int key, int outcount, uint32_t* out);
stbtt__buf GRPFILETTFSTB_Range(const stbtt__buf* buffer, int offset, int size);
// Tokens the parser's charstring walk of the glyph reads (subroutine calls
// followed), or limit + 1 when it reads more than limit.
uint64_t GRPFILETTFSTB_CharstringSteps(const stbtt_fontinfo* info, int glyph, uint64_t limit);
