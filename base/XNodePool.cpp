#include "XNodePool.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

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

// Blocks in steps of 16 bytes (the heap's alignment) up to 256 bytes.
constexpr size_t kStep = 16;
constexpr size_t kLargest = 256;
constexpr size_t kClasses = kLargest / kStep;
// Slabs of 64 KB: few enough heap calls, little left unused for a size that
// is rarely asked for.
constexpr size_t kSlabBytes = 64 * 1024;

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
    if (sizeclass.fresh + bytes <= sizeclass.freshend && sizeclass.fresh)
    {
      void* block = sizeclass.fresh;
      sizeclass.fresh += bytes;
      XNODEPOOL_UNPOISON(block, bytes);
      return block;
    }
  }
  // A new slab, taken outside the lock; the few blocks left at the end of
  // the slab it replaces stay unused.
  char* slab = (char*)std::malloc(kSlabBytes);
  if (!slab)
    throw std::bad_alloc();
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
