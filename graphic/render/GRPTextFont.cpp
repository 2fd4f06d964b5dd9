/*
 * Thin wrappers between text layout and a GRPFONT. Each one checks for a font, or for the object
 * builder's font manager, and forwards the call; when there is none it answers with null, zero or
 * false. Glyph elements come from the font's glyph cache, which is filled on first request.
 * Without a font, a text is split only at its first line feed.
 */
#include "GRPTextFont.h"

#include "graphic/images/GRPFileTTF.h"
#include "graphic/images/GRPFont.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/scene/GRPElement.h"

GRPELEMENT* GRPTEXTFONT_GetGlyph(GRPFONT* font, XCHAR character)
{
  if (!font) return nullptr;
  XMAP<XCHAR, GRPELEMENT*>* cache = font->GetGlyphCache();
  if (cache->Find(character) != -1) return cache->Get(character);
  // A character the font cannot draw is asked for once: its null result is
  // cached too.
  GRPELEMENT* glyph = font->CreateGlyph(character);
  // When the cache refuses the entry, the new glyph has no owner, so it is deleted here and null
  // is returned.
  if (!cache->Add(character, glyph))
  {
    delete glyph;
    return nullptr;
  }
  return glyph;
}

float GRPTEXTFONT_GetKerning(GRPFONT* font, XCHAR first, XCHAR second)
{
  GRPFILETTF* file = font ? font->GetFileTTF() : nullptr;
  return file ? file->GetKerning(first, second) : 0.0f;
}

float GRPTEXTFONT_GetLineHeight(GRPFONT* font)
{
  return font ? font->GetLineHeight() : 0.0f;
}

float GRPTEXTFONT_GetExtrude(GRPFONT* font)
{
  return font ? font->GetAttributes()->extrude : 0.0f;
}

bool GRPTEXTFONT_SplitAtWidth(GRPFONT* font, float width, XSTRING& text, XSTRING& first, XSTRING& rest)
{
  if (font) return font->SplitAtWidth(width, text, first, rest);
  const int n = static_cast<int>(text.GetSize());
  int i = 0;
  while (i < n && text.Get()[i] != u'\n') i++;
  first.Set(text.Get(), i);
  if (i < n) text.Copy(i, rest);
  return true;
}

GRPFONT* GRPTEXTFONT_Find(const XCHAR* name)
{
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPFONTMANAGER* manager = builder ? builder->GetFontManager() : nullptr;
  if (!manager || !name) return nullptr;
  return manager->Get(name);
}

bool GRPTEXTFONT_Load(const XCHAR* path, const XCHAR* name, int quality, float extrude, bool back)
{
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPFONTMANAGER* manager = builder ? builder->GetFontManager() : nullptr;
  if (!manager || !path) return false;
  GRPFONTATTRIBUTES attributes;
  attributes.quality = quality;
  attributes.extrude = extrude;
  attributes.back = back;
  if (!manager->Load(path, name, &attributes)) return false;
  // Given a name, a successful load must also leave a font findable under that name; without a
  // name, the load result alone decides.
  return !name || manager->Get(name) != nullptr;
}
