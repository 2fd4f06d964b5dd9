// UTF-16 to UTF-8 and back, for handing 16-bit texts to the host calls.
#pragma once

#include <cstdint>
#include <string>

namespace host
{

// Unpaired surrogates become U+FFFD. Null gives an empty text.
std::string ToUTF8(const char16_t* text);
std::u16string FromUTF8(const char* text);

}  // namespace host
