// The TrueType parser: stb_truetype's implementation, built from Debian's
// libstb-dev header. Its assertions are compiled out: on a malformed font
// they would end the process, while the code after each of them clamps or
// returns a neutral value. Everything the parser reads through raw offsets
// is checked beforehand (GRPFILETTFCHECK).
#include "GRPFileTTFStb.h"

#define STBTT_assert(x) ((void)0)
#define STB_TRUETYPE_IMPLEMENTATION

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wcast-qual"
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

stbtt__buf GRPFILETTFSTB_GetIndex(stbtt__buf* buffer)
{
  return stbtt__cff_get_index(buffer);
}

stbtt__buf GRPFILETTFSTB_IndexGet(stbtt__buf index, int i)
{
  return stbtt__cff_index_get(index, i);
}

void GRPFILETTFSTB_DictGetInts(stbtt__buf* dictionary, int key, int outcount, uint32_t* out)
{
  stbtt__dict_get_ints(dictionary, key, outcount, out);
}

stbtt__buf GRPFILETTFSTB_Range(const stbtt__buf* buffer, int offset, int size)
{
  return stbtt__buf_range(buffer, offset, size);
}
