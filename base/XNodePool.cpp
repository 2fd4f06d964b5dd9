#include "XNodePool.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>

// Under the address sanitizer a freed block is poisoned until it is handed
// out again, so a use after free is still found.
#if defined(__SANITIZE_ADDRESS__)
#define XNODEPOOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XNODEPOOL_ASAN 1
#endif
#endif
#ifdef XNODEPOOL_ASAN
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
constexpr size_t kLargest = 256;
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
  SIZECLASS& sizeclass = classes[index];
  {
    LOCK lock(sizeclass.lock);
    if (FREEBLOCK* block = sizeclass.free)
    {
      XNODEPOOL_UNPOISON(block, bytes);
      sizeclass.free = block->next;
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
  SIZECLASS& sizeclass = classes[index];
  LOCK lock(sizeclass.lock);
  FREEBLOCK* freed = (FREEBLOCK*)block;
  freed->next = sizeclass.free;
  sizeclass.free = freed;
  XNODEPOOL_POISON((char*)block + sizeof(FREEBLOCK), (index + 1) * kStep - sizeof(FREEBLOCK));
}
