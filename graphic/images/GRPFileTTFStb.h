// stb_truetype's CFF buffer helpers, reached from outside the translation
// unit that builds the parser, so that the font checker can walk the CFF
// structures exactly as the parser will.
#pragma once

#include <cstddef>
#include <cstdint>

#include <stb/stb_truetype.h>

// An INDEX at the buffer's cursor; the cursor moves past it.
stbtt__buf GRPFILETTFSTB_GetIndex(stbtt__buf* buffer);
// Entry i of an INDEX.
stbtt__buf GRPFILETTFSTB_IndexGet(stbtt__buf index, int i);
// Up to outcount integer operands of the dictionary's first entry for key.
void GRPFILETTFSTB_DictGetInts(stbtt__buf* dictionary, int key, int outcount, uint32_t* out);
stbtt__buf GRPFILETTFSTB_Range(const stbtt__buf* buffer, int offset, int size);
// Tokens the parser's charstring walk of the glyph reads (subroutine calls
// followed), or limit + 1 when it reads more than limit.
uint64_t GRPFILETTFSTB_CharstringSteps(const stbtt_fontinfo* info, int glyph, uint64_t limit);

// Memory for the parser's outline lists while a font loads: set as the font
// information's user data, the parser's allocations are cut from one block,
// whose frees do nothing; Reset before each glyph makes the block reused.
// What does not fit is allocated on its own and freed when the parser frees
// it (a composite of many parts makes and drops a longer list for each), so
// the scratch holds at most its block more than the parser keeps. After a
// glyph that did not fit, Reset makes the block as large as that glyph took,
// up to kMaxBlock. Without user data the parser uses malloc and free.
class GRPFILETTFSTBSCRATCH
{
 public:
  static constexpr size_t kMaxBlock = 1u << 20;

  GRPFILETTFSTBSCRATCH() = default;
  GRPFILETTFSTBSCRATCH(const GRPFILETTFSTBSCRATCH&) = delete;
  GRPFILETTFSTBSCRATCH& operator=(const GRPFILETTFSTBSCRATCH&) = delete;
  ~GRPFILETTFSTBSCRATCH();

  // Forgets every allocation (those not freed yet included).
  void Reset();
  // Null when memory runs out (the parser then gives an empty outline).
  void* Allocate(size_t size);
  // Gives back an allocation of this scratch (null does nothing).
  void Free(void* memory);

 private:
  void FreeExtra();
  unsigned char* block = nullptr;
  size_t size = 0;
  size_t used = 0;
  // The allocations past the block not freed yet, each behind its links,
  // and the bytes allocated past the block since the last Reset.
  struct EXTRA
  {
    EXTRA* previous;
    EXTRA* next;
  };
  EXTRA* extra = nullptr;
  size_t extrabytes = 0;
};
