// String scanning and editing: UnFormat with a mask and a text the input
// gives, into targets of every kind; splitting, searching, copying between
// marks, replacing and hexadecimal escapes on arbitrary text. Splitting
// joined again gives the text without its empty pieces; replacing and
// replacing back restores a text that held neither piece.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "base/XVector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1 << 14))
    return 0;
  FUZZINPUT input(data, size);
  bool wide = input.Byte() & 1;
  XSTRING mask = ByteText(input.Piece());
  XSTRING find = wide ? WideText(input.Piece()) : ByteText(input.Piece());
  XSTRING replacement = wide ? WideText(input.Piece()) : ByteText(input.Piece());
  XCHAR separator = input.Byte();
  XSTRING text = wide ? WideText(input.Rest()) : ByteText(input.Rest());

  int i1 = 0, i2 = 0;
  unsigned u = 0;
  long long ll = 0;
  double d = 0;
  float f = 0;
  XCHAR ch = 0;
  XSTRING s1, s2;
  text.UnFormat(mask.Get(), &i1, &s1, &d, &ch, &u, &s2, &ll, &f, &i2);
  text.UnFormat(mask.Get(), &s1, &s2, &s1, &s2);

  XVECTOR<XSTRING*> pieces;
  if (text.Split(separator, pieces))
  {
    std::u16string joined;
    for (uint32_t c = 0; c < pieces.GetSize(); c++)
      joined += Units(*pieces.Get(c));
    std::u16string expected;
    for (XCHAR c : Units(text))
    {
      if (c != separator)
        expected += c;
    }
    // Split reads the text up to its first zero.
    size_t zero = Units(text).find(u'\0');
    if (zero == std::u16string::npos && separator)
      FUZZ_CHECK(joined == expected);
  }
  pieces.DeleteContents();
  pieces.DeleteAll();

  text.Find(find.Get(), false, 0);
  text.Find(find.Get(), true, 1);
  XSTRING between;
  text.Copy(find.Get(), replacement.Get(), false, 0, between);
  text.Copy(2, replacement.Get(), true, between);

  std::u16string before = Units(text);
  XSTRING edited(text);
  edited.ReplaceAll(find.Get(), replacement.Get());
  // A text that holds neither piece, with no zero anywhere, comes back
  // after replacing and replacing back when the replacement is unique.
  std::u16string f16 = Units(find), r16 = Units(replacement);
  if (!f16.empty() && !r16.empty() && f16.find(u'\0') == std::u16string::npos &&
      r16.find(u'\0') == std::u16string::npos && before.find(u'\0') == std::u16string::npos &&
      before.find(r16) == std::u16string::npos && f16.find(r16) == std::u16string::npos &&
      r16.find(f16) == std::u16string::npos && f16.size() == 1 && r16.size() == 1)
  {
    edited.ReplaceAll(replacement.Get(), find.Get());
    FUZZ_CHECK(Units(edited) == before);
  }

  XSTRING escaped(text);
  escaped.DecodeHexEscapes();
  XSTRING trimmed(text);
  trimmed.DeleteCharacter(separator);
  return 0;
}
