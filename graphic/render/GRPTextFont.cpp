#include "GRPTextFont.h"

#include "graphic/images/GRPFont.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/scene/GRPElement.h"

GRPELEMENT* GRPTEXTFONT_GetGlyph(GRPFONT* font, XCHAR character)
{
  (void)font;
  (void)character;
  return nullptr;
}

float GRPTEXTFONT_GetKerning(GRPFONT* font, XCHAR first, XCHAR second)
{
  (void)font;
  (void)first;
  (void)second;
  return 0.0f;
}

float GRPTEXTFONT_GetLineHeight(GRPFONT* font)
{
  (void)font;
  return 0.0f;
}

float GRPTEXTFONT_GetExtrude(GRPFONT* font)
{
  (void)font;
  return 0.0f;
}

bool GRPTEXTFONT_SplitAtWidth(GRPFONT* font, float width, XSTRING& text, XSTRING& first, XSTRING& rest)
{
  (void)font;
  (void)width;
  const int n = static_cast<int>(text.GetSize());
  int i = 0;
  while (i < n && text.Get()[i] != u'\n') i++;
  first.Set(text.Get(), i);
  if (i < n) text.Copy(i, rest);
  return true;
}

GRPFONT* GRPTEXTFONT_Find(const XCHAR* name)
{
  (void)name;
  return nullptr;
}

bool GRPTEXTFONT_Load(const XCHAR* path, const XCHAR* name, int quality, float extrude, bool back)
{
  (void)path;
  (void)name;
  (void)quality;
  (void)extrude;
  (void)back;
  return false;
}
