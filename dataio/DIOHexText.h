// Bytes as text of two lower-case hexadecimal digits each, the form in which
// hashes and ciphers show their results.
#pragma once

#include "base/XString.h"

// Replaces text with the digits of the n bytes; false when n is 0.
bool DIOHEXTEXT(const unsigned char* bytes, unsigned int n, XSTRING& text);
