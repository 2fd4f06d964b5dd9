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

// Each slab is filled at once (its pages taken in one call rather than
// faulting in one by one as blocks are handed out: on a virtual machine a
// page fault costs more than the page's share of the work), and a slab of
// the largest size is aligned for a huge page and asks for one.
char* NewSlab(size_t bytes)
{
  if (bytes < kLargestSlabBytes)
  {
    void* slab = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (slab == MAP_FAILED)
      throw std::bad_alloc();
    return (char*)slab;
  }
  // Twice the size mapped, the aligned half kept.
  void* area = mmap(nullptr, 2 * bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED)
    throw std::bad_alloc();
  uintptr_t start = ((uintptr_t)area + bytes - 1) & ~(uintptr_t)(bytes - 1);
  if (start > (uintptr_t)area)
    munmap(area, start - (uintptr_t)area);
  uintptr_t end = (uintptr_t)area + 2 * bytes;
  if (end > start + bytes)
    munmap((void*)(start + bytes), end - (start + bytes));
#ifdef MADV_HUGEPAGE
  madvise((void*)start, bytes, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
  madvise((void*)start, bytes, MADV_POPULATE_WRITE);
#endif
  return (char*)start;
}

struct FREEBLOCK
{
  FREEBLOCK* next;
};

struct SIZECLASS
{
  std::atomic_flag lock = ATOMIC_FLAG_INIT;
  FREEBLOCK* free = nullptr;
  // The part of the newest slab not yet handed out.
  char* fresh = nullptr;
  char* freshend = nullptr;
  // The size of the next slab.
  size_t slabbytes = kFirstSlabBytes;
};

SIZECLASS classes[kClasses];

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

enum CACHESTATE : uint8_t
{
  CACHE_UNUSED = 0,
  CACHE_LIVE,
  CACHE_GONE  // the thread is ending: its blocks go straight to the shared lists
};

struct THREADCACHE
{
  FREEBLOCK* free[kClasses];
  FREEBLOCK* last[kClasses];  // the end of each list (its first block freed)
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
  LOCK lock(sizeclass.lock);
  cache.last[index]->next = sizeclass.free;
  sizeclass.free = cache.free[index];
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
    cache.free[index] = block->next;
    // The next block is asked for now: taking blocks one after another
    // would otherwise wait on memory for each link.
    __builtin_prefetch(cache.free[index]);
    if (!cache.free[index])
      cache.last[index] = nullptr;
    cache.count[index]--;
    return block;
  }
  SIZECLASS& sizeclass = classes[index];
  {
    LOCK lock(sizeclass.lock);
    if (FREEBLOCK* block = sizeclass.free)
    {
      XNODEPOOL_UNPOISON(block, bytes);
      sizeclass.free = block->next;
      __builtin_prefetch(sizeclass.free);
      return block;
    }
    if ((size_t)(sizeclass.freshend - sizeclass.fresh) >= bytes)
    {
      void* block = sizeclass.fresh;
      sizeclass.fresh += bytes;
      XNODEPOOL_UNPOISON(block, bytes);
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
    freed->next = cache.free[index];
    if (!cache.free[index])
      cache.last[index] = freed;
    cache.free[index] = freed;
    cache.count[index]++;
    return;
  }
  SIZECLASS& sizeclass = classes[index];
  LOCK lock(sizeclass.lock);
  freed->next = sizeclass.free;
  sizeclass.free = freed;
}
