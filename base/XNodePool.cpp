#include "XNodePool.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>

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

// A chain of freed blocks handed on whole: its first and last block and
// their number.
struct BATCH
{
  FREEBLOCK* first;
  FREEBLOCK* last;
  uint32_t count;
};

// Chains a size keeps apart before further ones are joined to the newest.
constexpr uint32_t kBatchSlots = 256;

struct SIZECLASS
{
  std::atomic_flag lock = ATOMIC_FLAG_INIT;
  // Blocks given back by threads a chain at a time, each chain taken whole
  // by the next thread that needs blocks of this size: no chain is walked
  // (a walk waits on memory at every link, the blocks lying anywhere).
  BATCH batches[kBatchSlots] = {};
  uint32_t nbatches = 0;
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

class LOCK
{
 public:
  explicit LOCK(std::atomic_flag& flag) : flag(flag)
  {
    while (flag.test_and_set(std::memory_order_acquire))
    {
    }
  }
  ~LOCK() { flag.clear(std::memory_order_release); }

 private:
  std::atomic_flag& flag;
};

// Blocks a thread frees wait in lists of its own, up to kCacheBlocks per
// size, and that thread hands them out again first: most blocks are made
// and freed by one thread, which then takes no lock. A full list, and when
// the thread ends all of them, go back to the shared lists.
constexpr uint32_t kCacheBlocks = 1024;
// Blocks a thread takes at once when its list of a size is empty.
constexpr uint32_t kRunBlocks = 64;

enum CACHESTATE : uint8_t
{
  CACHE_UNUSED = 0,
  CACHE_LIVE,
  CACHE_GONE  // the thread is ending: its blocks go straight to the shared lists
};

struct THREADCACHE
{
  FREEBLOCK* free[kClasses];
  FREEBLOCK* last[kClasses];  // the end of each list (its last block freed)
  uint32_t count[kClasses];
  CACHESTATE state;
};

// Plain data, so reaching it costs no check of whether it was made yet.
thread_local THREADCACHE cache;

// Gives the list of one size back to the shared list.
void GiveBack(size_t index)
{
  if (!cache.free[index])
    return;
  SIZECLASS& sizeclass = classes[index];
  BATCH batch = {cache.free[index], cache.last[index], cache.count[index]};
  {
    LOCK lock(sizeclass.lock);
    if (sizeclass.nbatches < kBatchSlots)
      sizeclass.batches[sizeclass.nbatches++] = batch;
    else
    {
      // No slot left: the chain goes in front of the newest one.
      BATCH& newest = sizeclass.batches[kBatchSlots - 1];
      batch.last->next = newest.first;
      newest.first = batch.first;
      newest.count += batch.count;
    }
  }
  cache.free[index] = nullptr;
  cache.last[index] = nullptr;
  cache.count[index] = 0;
}

// Made on a thread's first use of its lists; gives them all back when the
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

// Whether the thread's lists can be used (made on first use).
bool CacheUsable()
{
  if (cache.state == CACHE_LIVE)
    return true;
  if (cache.state == CACHE_GONE)
    return false;
  thread_local CACHEOWNER owner;
  return cache.state == CACHE_LIVE;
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
  if (FREEBLOCK* block = cache.free[index]; block && cache.state == CACHE_LIVE)
  {
    XNODEPOOL_UNPOISON(block, bytes);
    FREEBLOCK* next = block->next;
    cache.free[index] = next;
    // The next block is asked for now, every cache line of it and ready to
    // be written: taking blocks one after another would otherwise wait on
    // memory for each link, and the caller for each line it fills.
    if (next)
    {
      uintptr_t line = (uintptr_t)next & ~(uintptr_t)63;
      uintptr_t end = (uintptr_t)next + bytes;
      for (; line < end; line += 64)
        __builtin_prefetch((const void*)line, 1);
    }
    else
      cache.last[index] = nullptr;
    cache.count[index]--;
    return block;
  }
  SIZECLASS& sizeclass = classes[index];
  // The thread's list is empty: a run of blocks goes to it under the same
  // lock, so that the next allocations take none.
  bool usable = CacheUsable();
  {
    LOCK lock(sizeclass.lock);
    if (sizeclass.nbatches)
    {
      // The newest chain: its first block is handed out, the rest become
      // the thread's list (or, for a thread without one, stay).
      BATCH& newest = sizeclass.batches[sizeclass.nbatches - 1];
      FREEBLOCK* block = newest.first;
      XNODEPOOL_UNPOISON(block, bytes);
      if (usable && newest.count > 1)
      {
        cache.free[index] = block->next;
        cache.last[index] = newest.last;
        cache.count[index] = newest.count - 1;
        sizeclass.nbatches--;
      }
      else if (newest.count > 1)
      {
        newest.first = block->next;
        newest.count--;
      }
      else
        sizeclass.nbatches--;
      return block;
    }
    if (FREEBLOCK* block = sizeclass.free)
    {
      FREEBLOCK* rest = block->next;
      if (usable && rest)
      {
        FREEBLOCK* run = rest;
        FREEBLOCK* last = rest;
        uint32_t taken = 1;
        for (rest = rest->next; rest && taken < kRunBlocks; rest = rest->next)
        {
          last = rest;
          taken++;
        }
        last->next = nullptr;
        cache.free[index] = run;
        cache.last[index] = last;
        cache.count[index] = taken;
      }
      sizeclass.free = rest;
      XNODEPOOL_UNPOISON(block, bytes);
      return block;
    }
    size_t left = (size_t)(sizeclass.freshend - sizeclass.fresh);
    if (left >= bytes)
    {
      char* block = sizeclass.fresh;
      sizeclass.fresh += bytes;
      XNODEPOOL_UNPOISON(block, bytes);
      size_t more = usable ? (left - bytes) / bytes : 0;
      if (more > kRunBlocks)
        more = kRunBlocks;
      Populate(sizeclass, block + (more + 1) * bytes);
      if (more)
      {
        // Fresh blocks listed as freed ones are (only their link open).
        char* first = sizeclass.fresh;
        for (size_t c = 0; c < more; c++)
        {
          char* at = first + c * bytes;
          XNODEPOOL_UNPOISON(at, sizeof(FREEBLOCK));
          ((FREEBLOCK*)at)->next = c + 1 < more ? (FREEBLOCK*)(at + bytes) : nullptr;
        }
        sizeclass.fresh += more * bytes;
        cache.free[index] = (FREEBLOCK*)first;
        cache.last[index] = (FREEBLOCK*)(first + (more - 1) * bytes);
        cache.count[index] = (uint32_t)more;
      }
      return block;
    }
  }
  // A new slab, taken outside the lock; the few blocks left at the end of
  // the slab it replaces stay unused.
  size_t slabbytes;
  {
    LOCK lock(sizeclass.lock);
    slabbytes = sizeclass.slabbytes;
    if (sizeclass.slabbytes < kLargestSlabBytes)
      sizeclass.slabbytes *= 2;
  }
  char* slab = NewSlab(slabbytes);
  XNODEPOOL_POISON(slab + bytes, slabbytes - bytes);
  LOCK lock(sizeclass.lock);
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
  FREEBLOCK* freed = (FREEBLOCK*)block;
  XNODEPOOL_POISON((char*)block + sizeof(FREEBLOCK), (index + 1) * kStep - sizeof(FREEBLOCK));
  if (CacheUsable())
  {
    if (cache.count[index] >= kCacheBlocks)
      GiveBack(index);
    // Freed blocks join the end of the list and are handed out from its
    // front, in the order they were freed: a tree is freed in about the
    // order it was made, so the next one is made along the slabs in order
    // of address, which the processor reads ahead, rather than against it.
    freed->next = nullptr;
    if (cache.last[index])
      cache.last[index]->next = freed;
    else
      cache.free[index] = freed;
    cache.last[index] = freed;
    cache.count[index]++;
    return;
  }
  SIZECLASS& sizeclass = classes[index];
  LOCK lock(sizeclass.lock);
  freed->next = sizeclass.free;
  sizeclass.free = freed;
}
