/*
 * Hands out fixed-size blocks from cache-line-aligned slabs under one mutex. Take first reuses the
 * block given back most recently, and otherwise carves the next block in order from the current
 * slab, opening a new slab once that one is used up. Give pushes a block onto the free list, and
 * Owns checks an address against each slab's block range. Slabs are chained newest first and freed
 * only by the destructor.
 */
#include "GRPBlockStore.h"

#include <cstdlib>

namespace
{
constexpr size_t kLine = 64;

size_t WholeLines(size_t bytes)
{
  // Rounds up to whole 64-byte lines, with zero counting as one line: 0 becomes 64, 64 stays 64,
  // and 65 becomes 128.
  return (bytes ? (bytes + kLine - 1) / kLine : 1) * kLine;
}
}  // namespace

// A slab starts with its link, padded to a whole line, then its blocks.
GRPBLOCKSTORE::GRPBLOCKSTORE(size_t size, size_t count)
    : blocksize(WholeLines(size < sizeof(FREEBLOCK) ? sizeof(FREEBLOCK) : size)), perslab(count ? count : 1)
{
}

GRPBLOCKSTORE::~GRPBLOCKSTORE()
{
  while (slabs)
  {
    SLAB* next = slabs->next;
    std::free(slabs);
    slabs = next;
  }
}

void* GRPBLOCKSTORE::Take() noexcept
{
  std::lock_guard<std::mutex> guard(lock);
  if (FREEBLOCK* block = freed)
  {
    freed = block->next;
    return block;
  }
  // Both pointers start out null, so the first Take always opens a slab.
  if (unused == slabend)
  {
    const size_t bytes = kLine + blocksize * perslab;
    void* made = std::aligned_alloc(kLine, bytes);
    if (!made) return nullptr;
    SLAB* slab = static_cast<SLAB*>(made);
    slab->next = slabs;
    slabs = slab;
    unused = static_cast<char*>(made) + kLine;
    slabend = unused + blocksize * perslab;
  }
  void* block = unused;
  unused += blocksize;
  return block;
}

void GRPBLOCKSTORE::Give(void* block) noexcept
{
  if (!block) return;
  std::lock_guard<std::mutex> guard(lock);
  FREEBLOCK* given = static_cast<FREEBLOCK*>(block);
  given->next = freed;
  freed = given;
}

bool GRPBLOCKSTORE::Owns(const void* block) noexcept
{
  std::lock_guard<std::mutex> guard(lock);
  const char* at = static_cast<const char*>(block);
  for (SLAB* slab = slabs; slab; slab = slab->next)
  {
    const char* first = reinterpret_cast<const char*>(slab) + kLine;
    if (at >= first && at < first + blocksize * perslab) return true;
  }
  return false;
}
