// The deflate and inflate runs that the zlib and gzip compressors share:
// window bits 15 give the zlib wrapper, 31 the gzip wrapper.
#pragma once

class XBUFFER;

// Deflates the whole source into the target with the source's own size as
// the room; false when the finished stream does not fit or zlib fails.
bool COMPRESSZLIBDEFLATE(int windowbits, const unsigned char* source, int size, XBUFFER* target);
// Inflates the whole source into the target's existing room; true only when
// every stream ends inside that room and no byte is left over. The gzip
// form reads every member of a multi-member file, one after the other.
bool COMPRESSZLIBINFLATE(int windowbits, const unsigned char* source, int size, XBUFFER* target);
