// Byte helpers of the hashes, ciphers and keys: a buffer's bytes with their
// count, and bytes as text of two lower-case hexadecimal digits each, the
// form in which hashes and ciphers show their results.
#pragma once

#include "base/XString.h"

class XBUFFER;

// The buffer's bytes, their count in *size (when given); null and 0 without
// a buffer.
const unsigned char* DIOBUFFERBYTES(XBUFFER* buffer, int* size);

// Replaces the buffer's content with the size bytes (which may be its own);
// false without a buffer or for null bytes.
bool DIOSETBUFFER(XBUFFER* buffer, const unsigned char* bytes, int size);

// Replaces text with the digits of the n bytes; false when n is 0.
bool DIOHEXTEXT(const unsigned char* bytes, unsigned int n, XSTRING& text);
