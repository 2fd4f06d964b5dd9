// Storage for the scene objects a frame walks: nodes, elements and meshes.
// A frame reads a few fields of every one of them, and objects that the
// heap scatters make each of those reads wait for memory. A store hands out
// blocks of one size carved in order from large slabs, so objects made one
// after another (as loaders and scenes make them) lie side by side and the
// processor streams through them. Freed blocks are kept for the next object
// of the class; slabs stay with the store. Safe from any thread.
//
// A class takes its storage from a store with GRPBLOCKSTORE_OPERATORS in
// its declaration and GRPBLOCKSTORE_DEFINE in one source file. Derived
// classes of another size, and arrays, use the heap. Under the address
// sanitizer every object uses the heap, so that overflows, uses after free
// and leaks stay visible.
#pragma once

#include <cstddef>
#include <mutex>
#include <new>

#include "base/XNodePool.h"

class GRPBLOCKSTORE
{
 public:
  // Blocks of blocksize bytes (rounded up to whole cache lines, each block
  // aligned to one), perslab to a slab.
  GRPBLOCKSTORE(size_t blocksize, size_t perslab);
  GRPBLOCKSTORE(const GRPBLOCKSTORE&) = delete;
  GRPBLOCKSTORE& operator=(const GRPBLOCKSTORE&) = delete;
  // Frees the slabs: no block may be in use any more.
  ~GRPBLOCKSTORE();

  // A block of the store's size; null when memory runs out.
  void* Take() noexcept;
  // Gives back a block of this store.
  void Give(void* block) noexcept;
  // Whether the block lies in one of the store's slabs.
  bool Owns(const void* block) noexcept;

  size_t GetBlockSize() const { return blocksize; }

  // Whether the classes' operators use stores (false under the address
  // sanitizer).
  static constexpr bool InUse()
  {
#ifdef XNODEPOOL_ADDRESSCHECKED
    return false;
#else
    return true;
#endif
  }

 private:
  struct FREEBLOCK
  {
    FREEBLOCK* next;
  };
  struct SLAB
  {
    SLAB* next;
  };

  const size_t blocksize;
  const size_t perslab;
  std::mutex lock;
  FREEBLOCK* freed = nullptr;
  char* unused = nullptr;
  char* slabend = nullptr;
  SLAB* slabs = nullptr;
};

// The operators of a class whose objects of exactly its own size come from
// its store; other sizes (derived classes) use the heap.
#define GRPBLOCKSTORE_OPERATORS                                                     \
  static GRPBLOCKSTORE& BlockStore();                                               \
  static void* operator new(size_t size);                                           \
  static void* operator new(size_t size, const std::nothrow_t&) noexcept;           \
  static void* operator new(size_t, void* where) noexcept { return where; }         \
  static void operator delete(void* block, size_t size) noexcept;                   \
  static void operator delete(void* block, const std::nothrow_t&) noexcept;         \
  static void operator delete(void*, void*) noexcept {}

#define GRPBLOCKSTORE_DEFINE(CLASS, PERSLAB)                                        \
  GRPBLOCKSTORE& CLASS::BlockStore()                                                \
  {                                                                                 \
    static GRPBLOCKSTORE* store = new GRPBLOCKSTORE(sizeof(CLASS), PERSLAB);        \
    return *store;                                                                  \
  }                                                                                 \
  void* CLASS::operator new(size_t size)                                            \
  {                                                                                 \
    void* block = operator new(size, std::nothrow);                                 \
    if (!block) throw std::bad_alloc();                                             \
    return block;                                                                   \
  }                                                                                 \
  void* CLASS::operator new(size_t size, const std::nothrow_t&) noexcept            \
  {                                                                                 \
    if (GRPBLOCKSTORE::InUse() && size == sizeof(CLASS)) return BlockStore().Take(); \
    return ::operator new(size, std::nothrow);                                      \
  }                                                                                 \
  void CLASS::operator delete(void* block, size_t size) noexcept                    \
  {                                                                                 \
    if (!block) return;                                                             \
    if (GRPBLOCKSTORE::InUse() && size == sizeof(CLASS)) BlockStore().Give(block);  \
    else ::operator delete(block);                                                  \
  }                                                                                 \
  void CLASS::operator delete(void* block, const std::nothrow_t&) noexcept          \
  {                                                                                 \
    if (!block) return;                                                             \
    if (GRPBLOCKSTORE::InUse() && BlockStore().Owns(block)) BlockStore().Give(block); \
    else ::operator delete(block);                                                  \
  }
