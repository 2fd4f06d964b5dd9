// Compact texts made straight from UTF-8 bytes (checked or known to be
// well-formed): the same characters, held the same way (8-bit, 16-bit,
// packed, in place or in a block), as the text made from the same
// characters decoded to 16 bits first.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "base/XCompactText.h"
#include "base/XString.h"

namespace
{

// UTF-8 to 16-bit units as the text readers give them: a character beyond
// U+FFFF as its surrogate pair (the texts here are well-formed).
std::u16string Units(const std::string& utf8)
{
  std::u16string out;
  for (size_t c = 0; c < utf8.size();)
  {
    unsigned char b = (unsigned char)utf8[c];
    int follow = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    uint32_t code = follow == 0 ? b : follow == 1 ? (b & 0x1F) : follow == 2 ? (b & 0x0F) : (b & 0x07);
    for (int f = 1; f <= follow; f++)
      code = (code << 6) | ((unsigned char)utf8[c + f] & 0x3F);
    c += follow + 1;
    if (code >= 0x10000)
    {
      out += (char16_t)(0xD800 + ((code - 0x10000) >> 10));
      out += (char16_t)(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
    else
      out += (char16_t)code;
  }
  return out;
}

struct HELD
{
  XCOMPACTTEXT slot;
  uint8_t form = XCOMPACTTEXT::FORM_NONE;
  uint8_t length = 0;

  HELD() { slot.block = nullptr; }
  ~HELD() { XCOMPACTTEXT::Free(slot, form, length); }
  HELD(const HELD&) = delete;
  HELD& operator=(const HELD&) = delete;
};

TEST(XCompactTextTest, TextsFromUTF8MatchTextsFromTheirCharacters)
{
  const std::string longlatin = "Müller straße café naïve año señal lámpara índice";
  const std::string longwide = "ζήτα θέμα 東京 €uro ζήτα θέμα 東京 €uro";
  const char* const cases[] = {
      "",
      "plain",
      "plain ascii beyond eight bytes",
      "año",                      // Latin-1 in place
      "señal Müller",             // Latin-1 in a block
      "ζή",                       // 16-bit in place
      "€uro",                     // three-byte sequence, in place
      "東京 value",               // packed (smaller than 16 bits each)
      "東京東京東京",             // three bytes each: 16 bits each is smaller
      "note 😀 here",             // beyond U+FFFF: a surrogate pair
      "😀😀😀",
      "\xC2\x80\xC3\xBF",         // the ends of the 8-bit range
      "\xC4\x80 first past 8 bits",
      "ñandú ñú",                 // Latin-1, eight characters in place
      "plain ascii for sixteen bytes and more, then señal",
      "sixteen bytes of ascii, then 😀 and more ascii after it",
  };
  std::vector<std::string> all(std::begin(cases), std::end(cases));
  all.push_back(longlatin);
  all.push_back(longwide);
  // Every length up to three blocks of sixteen, plain and with a two- or
  // three-byte character at the start, in the middle or at the end (the
  // bytes are looked at in blocks and their overlapping ends).
  for (size_t length = 1; length <= 48; length++)
  {
    std::string plain;
    for (size_t c = 0; c < length; c++)
      plain += (char)('a' + c % 26);
    all.push_back(plain);
    for (const char* character : {"\xC3\xB1", "\xE2\x82\xAC"})
    {
      for (size_t at : {(size_t)0, length / 2, length})
        all.push_back(plain.substr(0, at) + character + plain.substr(at));
    }
  }

  for (const std::string& utf8 : all)
  {
    SCOPED_TRACE(utf8);
    std::u16string units = Units(utf8);
    XSTRING decoded;
    decoded.Set(units.data(), (int)units.size());

    HELD fromutf8;
    XCOMPACTTEXT::StoreUTF8(fromutf8.slot, fromutf8.form, fromutf8.length, (const uint8_t*)utf8.data(),
                            (uint32_t)utf8.size());
    HELD fromchars;
    XCOMPACTTEXT::Store(fromchars.slot, fromchars.form, fromchars.length, decoded.Get(), decoded.GetSize());

    // The way for bytes known to be well-formed gives the same.
    HELD fromvalid;
    XCOMPACTTEXT::StoreValidUTF8(fromvalid.slot, fromvalid.form, fromvalid.length, (const uint8_t*)utf8.data(),
                                 (uint32_t)utf8.size());

    for (HELD* held : {&fromutf8, &fromvalid})
    {
      XSTRING back;
      XCOMPACTTEXT::ToString(held->slot, held->form, held->length, back);
      EXPECT_TRUE(back.IsEqual(decoded));
      EXPECT_TRUE(XCOMPACTTEXT::Is(held->slot, held->form, held->length, decoded));
      EXPECT_EQ(held->form, fromchars.form);
      EXPECT_EQ(held->length, fromchars.length);
    }
  }
}

}  // namespace

// A pair's texts replaced one after another, in place and in blocks, before
// and after the strings are made: each time the last text, and nothing left
// behind (the sanitized builds look for leaks).
TEST(XCompactTextTest, PairTextsReplacedFromUTF8)
{
  const char* const sequence[] = {"id",  "a longer text held in a block", "short", "a\xC3\xB1o", "",
                                  "x",   "\xE6\x9D\xB1\xE4\xBA\xAC value and more", "12345678", "name"};
  XCOMPACTPAIR pair;
  for (bool made : {false, true})
  {
    for (const char* text : sequence)
    {
      SCOPED_TRACE(text);
      std::string utf8 = text;
      std::u16string units = Units(utf8);
      XSTRING expected;
      expected.Set(units.data(), (int)units.size());
      pair.SetFirstValidUTF8((const uint8_t*)utf8.data(), (uint32_t)utf8.size());
      pair.SetSecondValidUTF8((const uint8_t*)utf8.data(), (uint32_t)utf8.size());
      EXPECT_TRUE(pair.FirstIs(expected));
      if (made)
      {
        EXPECT_TRUE(pair.Second().IsEqual(expected));
      }
    }
    pair.First();
  }
}
