// What text layout asks of a font: the cached glyph element of a character,
// the kerning between two characters, the line height, the split of a text
// at a width, and fonts by name from the object builder's font manager.
// Every call takes a null font and then answers as a font without glyphs.
#pragma once

#include "base/XString.h"

class GRPELEMENT;
class GRPFONT;

// The font's glyph element of the character from its glyph cache, built
// and cached (a null result included) at the first request; the font owns
// it. Null without a font or a glyph.
GRPELEMENT* GRPTEXTFONT_GetGlyph(GRPFONT* font, XCHAR character);
// Kerning advance from first to second in scene units; 0 without a font.
float GRPTEXTFONT_GetKerning(GRPFONT* font, XCHAR first, XCHAR second);
float GRPTEXTFONT_GetLineHeight(GRPFONT* font);
// The font's extrusion depth (0 without a font).
float GRPTEXTFONT_GetExtrude(GRPFONT* font);
// first = the characters up to the one that passes the width (at most up
// to a line feed), rest = what follows (left as it was when the whole text
// fits). Without a font the text is cut at the first line feed only.
bool GRPTEXTFONT_SplitAtWidth(GRPFONT* font, float width, XSTRING& text, XSTRING& first, XSTRING& rest);
// The registered font of that exact name, or null.
GRPFONT* GRPTEXTFONT_Find(const XCHAR* name);
// Loads the font file under the name with the given quality, extrusion and
// back faces (the other font settings at their defaults). True when a font
// of the name is registered afterwards.
bool GRPTEXTFONT_Load(const XCHAR* path, const XCHAR* name, int quality, float extrude, bool back);
