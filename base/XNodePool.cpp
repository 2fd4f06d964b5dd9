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
// Slabs of 256 KB mapped from the system, outside the heap: a slab the
// pool keeps would otherwise sit between the heap's free blocks and stop it
// from giving back or reusing large stretches (other large allocations then
// fault in fresh pages every time). Only the pages touched count as memory.
constexpr size_t kSlabBytes = 256 * 1024;

char* NewSlab()
{
  void* slab = mmap(nullptr, kSlabBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (slab == MAP_FAILED)
    throw std::bad_alloc();
  return (char*)slab;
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
  char* slab = NewSlab();
  XNODEPOOL_POISON(slab + bytes, kSlabBytes - bytes);
  LOCK lock(sizeclass.lock);
  sizeclass.fresh = slab + bytes;
  sizeclass.freshend = slab + (kSlabBytes / bytes) * bytes;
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
