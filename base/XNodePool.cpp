#include "XNodePool.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>

#include "XSpinLock.h"

// Under the address sanitizer a freed block is poisoned until it is handed
// out again, so a use after free is still found.
#ifdef XNODEPOOL_ADDRESSCHECKED
#include <sanitizer/asan_interface.h>
#define XNODEPOOL_POISON(block, bytes) ASAN_POISON_MEMORY_REGION(block, bytes)
#define XNODEPOOL_UNPOISON(block, bytes) ASAN_UNPOISON_MEMORY_REGION(block, bytes)
#else
#define XNODEPOOL_POISON(block, bytes) ((void)(block), (void)(bytes))
#define XNODEPOOL_UNPOISON(block, bytes) ((void)(block), (void)(bytes))
#endif

namespace
{

// Blocks in steps of 8 bytes up to 256 bytes: the nodes hold nothing
// aligned wider than a pointer, and a finer step wastes less per node.
constexpr size_t kStep = 8;
constexpr size_t kLargest = XNODEPOOL::largestblock;
constexpr size_t kClasses = kLargest / kStep;
// Slabs are mapped from the system, outside the heap: a slab the pool
// keeps would otherwise sit between the heap's free blocks and stop it from
// giving back or reusing large stretches. A size class starts with a small
// slab and doubles the next one up to the largest, so a small document
// costs little and a large one few mappings.
constexpr size_t kFirstSlabBytes = 64 * 1024;
constexpr size_t kLargestSlabBytes = 2 * 1024 * 1024;

// A slab's pages are taken a stretch at a time, just ahead of the blocks
// handed out (in one call rather than faulting in one by one: on a virtual
// machine a page fault costs more than the page's share of the work), so
// the part of a slab not yet used holds no memory.
constexpr size_t kPopulateBytes = 64 * 1024;

char* NewSlab(size_t bytes)
{
  void* slab = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (slab == MAP_FAILED)
    throw std::bad_alloc();
  return (char*)slab;
}

struct FREEBLOCK
{
  FREEBLOCK* next;
};

// Freed blocks are kept as arrays of their addresses, never linked through
// the blocks themselves: freeing a block does not touch its memory (a text
// or a node freed with its tree is often no longer in the processor's
// caches), and the blocks handed out next are known ahead, so their lines
// can be asked for before they are needed. An array hands its blocks out
// from its front, in the order they were freed: a tree is freed in about
// the order it was made, so the next one is made along the slabs in order
// of address, which the processor reads ahead.
constexpr uint32_t kArrayBlocks = 1024;

struct BLOCKARRAY
{
  BLOCKARRAY* next;  // in the size's list of full or of empty arrays
  uint32_t head;     // the next block handed out
  uint32_t count;    // the blocks held end here
  void* blocks[kArrayBlocks];
};

// An empty array, or null when the memory cannot be had.
BLOCKARRAY* NewArray() noexcept
{
  BLOCKARRAY* array = (BLOCKARRAY*)std::malloc(sizeof(BLOCKARRAY));
  if (!array)
    return nullptr;
  array->next = nullptr;
  array->head = 0;
  array->count = 0;
  return array;
}

struct SIZECLASS
{
  std::atomic_flag lock = ATOMIC_FLAG_INIT;
  // Arrays of freed blocks given back by threads, each taken whole by the
  // next thread that needs blocks of this size, and empty arrays to be
  // filled again.
  BLOCKARRAY* full = nullptr;
  BLOCKARRAY* empty = nullptr;
  // Blocks freed one at a time (by threads that are ending).
  FREEBLOCK* free = nullptr;
  // The part of the newest slab not yet handed out, and the end of its
  // pages taken so far.
  char* fresh = nullptr;
  char* freshend = nullptr;
  char* populated = nullptr;
  // The size of the next slab.
  size_t slabbytes = kFirstSlabBytes;
};

SIZECLASS classes[kClasses];

// Takes the pages of the newest slab up to upto (under the class's lock).
void Populate(SIZECLASS& sizeclass, char* upto)
{
#ifdef MADV_POPULATE_WRITE
  while (sizeclass.populated < upto)
  {
    size_t bytes = kPopulateBytes;
    if (bytes > (size_t)(sizeclass.freshend - sizeclass.populated))
      bytes = (size_t)(sizeclass.freshend - sizeclass.populated);
    char* page = (char*)((uintptr_t)sizeclass.populated & ~(uintptr_t)4095);
    madvise(page, (size_t)(sizeclass.populated + bytes - page), MADV_POPULATE_WRITE);
    sizeclass.populated += bytes;
  }
#else
  (void)sizeclass;
  (void)upto;
#endif
}

// Blocks a thread frees wait in an array of its own per size, and that
// thread hands them out again first: most blocks are made and freed by one
// thread, which then takes no lock. A full array, and when the thread ends
// all of them, go to the shared lists.
// Blocks a thread takes from a fresh slab at once.
constexpr uint32_t kRunBlocks = 64;
// How far ahead of the block handed out the next ones are asked for.
constexpr uint32_t kAhead = 4;

enum CACHESTATE : uint8_t
{
  CACHE_UNUSED = 0,
  CACHE_LIVE,
  CACHE_GONE  // the thread is ending: its blocks go straight to the shared lists
};

struct THREADCACHE
{
  BLOCKARRAY* arrays[kClasses];
  CACHESTATE state;
};

// Plain data, so reaching it costs no check of whether it was made yet.
thread_local THREADCACHE cache;

// The array of one size goes to the shared lists: to the full ones when it
// holds blocks, else to the empty ones.
void GiveBack(size_t index)
{
  BLOCKARRAY* array = cache.arrays[index];
  if (!array)
    return;
  cache.arrays[index] = nullptr;
  SIZECLASS& sizeclass = classes[index];
  XSPINLOCK lock(sizeclass.lock);
  BLOCKARRAY*& list = array->head < array->count ? sizeclass.full : sizeclass.empty;
  array->next = list;
  list = array;
}

// Made on a thread's first use of its arrays; gives them all back when the
// thread ends.
struct CACHEOWNER
{
  CACHEOWNER() { cache.state = CACHE_LIVE; }
  ~CACHEOWNER()
  {
    for (size_t index = 0; index < kClasses; index++)
      GiveBack(index);
    cache.state = CACHE_GONE;
  }
};

// Whether the thread's arrays can be used (made on first use).
bool CacheUsable()
{
  if (cache.state == CACHE_LIVE)
    return true;
  if (cache.state == CACHE_GONE)
    return false;
  thread_local CACHEOWNER owner;
  return cache.state == CACHE_LIVE;
}

// Asks for every cache line of a block about to be written.
inline void Prefetch(const void* block, size_t bytes)
{
  uintptr_t line = (uintptr_t)block & ~(uintptr_t)63;
  uintptr_t end = (uintptr_t)block + bytes;
  for (; line < end; line += 64)
    __builtin_prefetch((const void*)line, 1);
}

// The next block of the thread's array (which holds one).
inline void* TakeFromArray(BLOCKARRAY* array, size_t bytes)
{
  void* block = array->blocks[array->head++];
  if (array->head + kAhead <= array->count)
    Prefetch(array->blocks[array->head + kAhead - 1], bytes);
  if (array->head == array->count)
    array->head = array->count = 0;
  XNODEPOOL_UNPOISON(block, bytes);
  return block;
}

}  // namespace

void* XNODEPOOL::Allocate(size_t size)
{
  if (!size)
    size = 1;
  if (size > kLargest)
  {
    void* block = std::malloc(size);
    if (!block)
      throw std::bad_alloc();
    return block;
  }
  size_t index = (size - 1) / kStep;
  size_t bytes = (index + 1) * kStep;
  if (BLOCKARRAY* array = cache.arrays[index]; array && array->head < array->count)
    return TakeFromArray(array, bytes);
  SIZECLASS& sizeclass = classes[index];
  bool usable = CacheUsable();
  BLOCKARRAY* spare = nullptr;  // an empty array for this thread, made outside the lock
  if (usable && !cache.arrays[index] && !(spare = NewArray()))
    throw std::bad_alloc();
  {
    XSPINLOCK lock(sizeclass.lock);
    if (usable && !cache.arrays[index])
    {
      cache.arrays[index] = spare;
      spare = nullptr;
    }
    BLOCKARRAY* own = usable ? cache.arrays[index] : nullptr;
    if (BLOCKARRAY* full = sizeclass.full)
    {
      if (own)
      {
        // The thread's empty array is swapped for a full one.
        sizeclass.full = full->next;
        own->head = own->count = 0;
        own->next = sizeclass.empty;
        sizeclass.empty = own;
        cache.arrays[index] = full;
        full->next = nullptr;
        // (A full array always holds blocks.) Its first ones are asked for now.
        uint32_t ahead = full->head + kAhead < full->count ? full->head + kAhead : full->count;
        for (uint32_t c = full->head + 1; c < ahead; c++)
          Prefetch(full->blocks[c], bytes);
        if (spare)
          std::free(spare);
        return TakeFromArray(full, bytes);
      }
      else
      {
        // A thread without arrays takes one block of the newest array.
        void* block = full->blocks[full->head++];
        if (full->head == full->count)
        {
          sizeclass.full = full->next;
          full->head = full->count = 0;
          full->next = sizeclass.empty;
          sizeclass.empty = full;
        }
        XNODEPOOL_UNPOISON(block, bytes);
        return block;
      }
    }
    if (FREEBLOCK* block = sizeclass.free)
    {
      XNODEPOOL_UNPOISON(block, sizeof(FREEBLOCK));
      sizeclass.free = block->next;
      XNODEPOOL_UNPOISON(block, bytes);
      if (spare)
        std::free(spare);
      return block;
    }
    size_t left = (size_t)(sizeclass.freshend - sizeclass.fresh);
    if (left >= bytes)
    {
      char* block = sizeclass.fresh;
      sizeclass.fresh += bytes;
      XNODEPOOL_UNPOISON(block, bytes);
      size_t more = own ? (left - bytes) / bytes : 0;
      if (more > kRunBlocks)
        more = kRunBlocks;
      Populate(sizeclass, block + (more + 1) * bytes);
      if (more)
      {
        // Fresh blocks go to the thread's array as freed ones would.
        char* first = sizeclass.fresh;
        for (size_t c = 0; c < more; c++)
          own->blocks[c] = first + c * bytes;
        own->head = 0;
        own->count = (uint32_t)more;
        sizeclass.fresh += more * bytes;
      }
      if (spare)
        std::free(spare);
      return block;
    }
  }
  if (spare)
    std::free(spare);
  // A new slab, taken outside the lock; the few blocks left at the end of
  // the slab it replaces stay unused.
  size_t slabbytes;
  {
    XSPINLOCK lock(sizeclass.lock);
    slabbytes = sizeclass.slabbytes;
    if (sizeclass.slabbytes < kLargestSlabBytes)
      sizeclass.slabbytes *= 2;
  }
  char* slab = NewSlab(slabbytes);
  XNODEPOOL_POISON(slab + bytes, slabbytes - bytes);
  XSPINLOCK lock(sizeclass.lock);
  sizeclass.fresh = slab + bytes;
  sizeclass.freshend = slab + (slabbytes / bytes) * bytes;
  sizeclass.populated = slab;
  Populate(sizeclass, slab + bytes);
  return slab;
}

void XNODEPOOL::Free(void* block, size_t size)
{
  if (!block)
    return;
  if (!size)
    size = 1;
  if (size > kLargest)
  {
    std::free(block);
    return;
  }
  size_t index = (size - 1) / kStep;
  size_t bytes = (index + 1) * kStep;
  BLOCKARRAY* array = cache.arrays[index];
  if (array && array->count < kArrayBlocks)
  {
    XNODEPOOL_POISON(block, bytes);
    array->blocks[array->count++] = block;
    return;
  }
  SIZECLASS& sizeclass = classes[index];
  if (CacheUsable())
  {
    // A full array goes to the shared lists, an empty one (kept there, or
    // made now) takes its place.
    GiveBack(index);
    BLOCKARRAY* empty = nullptr;
    {
      XSPINLOCK lock(sizeclass.lock);
      if ((empty = sizeclass.empty))
        sizeclass.empty = empty->next;
    }
    if (!empty)
      empty = NewArray();
    if (empty)
    {
      empty->next = nullptr;
      empty->head = 0;
      empty->count = 1;
      empty->blocks[0] = block;
      cache.arrays[index] = empty;
      XNODEPOOL_POISON(block, bytes);
      return;
    }
    // Without memory for an array the block is listed through itself.
  }
  FREEBLOCK* freed = (FREEBLOCK*)block;
  XNODEPOOL_POISON((char*)block + sizeof(FREEBLOCK), bytes - sizeof(FREEBLOCK));
  XSPINLOCK lock(sizeclass.lock);
  freed->next = sizeclass.free;
  sizeclass.free = freed;
}
