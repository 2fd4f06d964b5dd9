// The TrueType parser: stb_truetype's implementation, built from Debian's
// libstb-dev header. Its assertions are compiled out: on a malformed font
// they would end the process, while the code after each of them clamps or
// returns a neutral value. Everything the parser reads through raw offsets
// is checked beforehand (GRPFILETTFCHECK).
#include "GRPFileTTFStb.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace
{
void* Allocate(size_t size, void* userdata)
{
  if (userdata) return static_cast<GRPFILETTFSTBSCRATCH*>(userdata)->Allocate(size);
  return std::malloc(size);
}
void Free(void* memory, void* userdata)
{
  if (userdata)
    static_cast<GRPFILETTFSTBSCRATCH*>(userdata)->Free(memory);
  else
    std::free(memory);
}
}  // namespace

#define STBTT_assert(x) ((void)0)
#define STBTT_malloc(x, u) Allocate((x), (u))
#define STBTT_free(x, u) Free((x), (u))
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

GRPFILETTFSTBSCRATCH::~GRPFILETTFSTBSCRATCH()
{
  FreeExtra();
  std::free(block);
}

void GRPFILETTFSTBSCRATCH::FreeExtra()
{
  while (extra)
  {
    EXTRA* next = extra->next;
    std::free(extra);
    extra = next;
  }
}

void GRPFILETTFSTBSCRATCH::Reset()
{
  FreeExtra();
  if (extrabytes)
  {
    // The last glyph did not fit: a block for all it took, within bounds.
    const size_t wanted = std::min(kMaxBlock, used + extrabytes);
    extrabytes = 0;
    if (wanted > size)
    {
      unsigned char* larger = static_cast<unsigned char*>(std::malloc(wanted));
      if (larger)
      {
        std::free(block);
        block = larger;
        size = wanted;
      }
    }
  }
  used = 0;
}

namespace
{
// Every allocation starts on a 16-byte boundary, and the links ahead of one
// made on its own take as much.
constexpr size_t kAlign = 16;
static_assert(sizeof(void*) * 2 <= kAlign, "the links fit ahead of an allocation");
}  // namespace

void* GRPFILETTFSTBSCRATCH::Allocate(size_t bytes)
{
  if (bytes > SIZE_MAX - 2 * kAlign) return nullptr;
  const size_t rounded = (bytes + kAlign - 1) & ~(kAlign - 1);
  if (rounded <= size - used)
  {
    void* at = block + used;
    used += rounded;
    return at;
  }
  EXTRA* own = static_cast<EXTRA*>(std::malloc(kAlign + rounded));
  if (!own) return nullptr;
  own->previous = nullptr;
  own->next = extra;
  if (extra) extra->previous = own;
  extra = own;
  extrabytes = extrabytes > SIZE_MAX - rounded ? SIZE_MAX : extrabytes + rounded;
  return reinterpret_cast<unsigned char*>(own) + kAlign;
}

void GRPFILETTFSTBSCRATCH::Free(void* memory)
{
  if (!memory) return;
  const uintptr_t at = reinterpret_cast<uintptr_t>(memory);
  const uintptr_t low = reinterpret_cast<uintptr_t>(block);
  // The block's memory goes back all at once, at the next Reset.
  if (block && at >= low && at < low + size) return;
  EXTRA* own = reinterpret_cast<EXTRA*>(static_cast<unsigned char*>(memory) - kAlign);
  if (own->previous)
    own->previous->next = own->next;
  else
    extra = own->next;
  if (own->next) own->next->previous = own->previous;
  std::free(own);
}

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

uint64_t GRPFILETTFSTB_CharstringSteps(const stbtt_fontinfo* info, int glyph, uint64_t limit)
{
  // Follows the parser's charstring walk (stbtt__run_charstring) without
  // drawing: the same tokens, hint-mask skips, stack clearing and
  // subroutine calls, counting the tokens read. Where the parser stops on
  // a malformed stack this walk goes on, so it never counts less. Returns
  // the count, or limit + 1 as soon as it passes limit.
  int inheader = 1, maskbits = 0, depth = 0, sp = 0, hassubrs = 0;
  float s[48];
  stbtt__buf stack[10], subrs = info->subrs;
  stbtt__buf b = stbtt__cff_index_get(info->charstrings, glyph);
  uint64_t steps = 0;
  for (;;)
  {
    if (b.cursor >= b.size) return steps;
    if (++steps > limit) return limit + 1;
    int clear = 1;
    int b0 = stbtt__buf_get8(&b);
    switch (b0)
    {
      case 0x13:
      case 0x14:
        if (inheader) maskbits += sp / 2;
        inheader = 0;
        stbtt__buf_skip(&b, (maskbits + 7) / 8);
        break;
      case 0x01:
      case 0x03:
      case 0x12:
      case 0x17:
        maskbits += sp / 2;
        break;
      case 0x15:
      case 0x04:
      case 0x16:
        inheader = 0;
        break;
      case 0x0A:
        if (!hassubrs)
        {
          if (info->fdselect.size) subrs = stbtt__cid_get_glyph_subrs(info, glyph);
          hassubrs = 1;
        }
        // fall through
      case 0x1D:
      {
        if (sp < 1) return steps;
        int v = (int)s[--sp];
        if (depth >= 10) return steps;
        stack[depth++] = b;
        b = stbtt__get_subr(b0 == 0x0A ? subrs : info->gsubrs, v);
        if (b.size == 0) return steps;
        b.cursor = 0;
        clear = 0;
        break;
      }
      case 0x0B:
        if (depth <= 0) return steps;
        b = stack[--depth];
        clear = 0;
        break;
      case 0x0E:
        return steps;
      case 0x0C:
        stbtt__buf_get8(&b);
        break;
      default:
        if (b0 != 255 && b0 != 28 && b0 < 32) break;
        float f;
        if (b0 == 255)
          f = (float)(stbtt_int32)stbtt__buf_get32(&b) / 0x10000;
        else
        {
          stbtt__buf_skip(&b, -1);
          f = (float)(stbtt_int16)stbtt__cff_int(&b);
        }
        if (sp < 48) s[sp++] = f;
        clear = 0;
        break;
    }
    if (clear) sp = 0;
  }
}
