// XNODEPOOL: storage for the small nodes the file trees are made of (XML
// elements and attributes, JSON values, objects and arrays). A document
// holds hundreds of thousands of them, made and freed one by one: the pool
// hands out blocks of a few sizes from large slabs and keeps freed blocks in
// a list per size, so a node costs a few instructions and no per-block
// bookkeeping, and freeing a whole tree does not make the heap merge
// hundreds of thousands of blocks. Slabs stay with the pool for the next
// tree. Safe from any thread: each thread keeps the blocks it frees for
// itself up to a bound, beyond that a short lock per size.
//
// A class takes its storage from the pool with XNODEPOOL_OPERATORS in its
// declaration; classes derived from it do too (the size comes with each
// call, and a virtual destructor gives the right one to delete).
#pragma once

#include <cstddef>
#include <new>

// Set when the address sanitizer watches the build. Texts and lists then
// keep heap blocks of their own rather than the pool's (HoldsStorage), so a
// write past their end is caught and the leak checker sees the pointers
// they hold.
#if defined(__SANITIZE_ADDRESS__)
#define XNODEPOOL_ADDRESSCHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XNODEPOOL_ADDRESSCHECKED 1
#endif
#endif

class XNODEPOOL
{
 public:
  // The largest block the pool serves itself.
  static constexpr size_t largestblock = 256;

  // A block of at least size bytes, aligned to 8 bytes (enough for objects
  // of pointers, integers and floats; not for wider types); larger sizes
  // than the pool serves go to the heap. Throws std::bad_alloc as new does.
  static void* Allocate(size_t size);
  // As Allocate, but null when the memory cannot be had.
  static void* AllocateOrNull(size_t size) noexcept
  {
    try
    {
      return Allocate(size);
    }
    catch (...)
    {
      return nullptr;
    }
  }
  // Gives back a block of Allocate with the same size.
  static void Free(void* block, size_t size);

  // Whether the storage of a text or a list, of that many bytes, comes from
  // the pool (never when the address sanitizer watches the build).
  static constexpr bool HoldsStorage(size_t bytes)
  {
#ifdef XNODEPOOL_ADDRESSCHECKED
    (void)bytes;
    return false;
#else
    return bytes <= largestblock;
#endif
  }
};

// (Only for classes aligned to at most 8 bytes.)
#define XNODEPOOL_OPERATORS                                                                  \
  XNODEPOOL_NEWOPERATORS                                                                     \
  XNODEPOOL_DELETEOPERATORS

// The pool's operators new: plain, null on failure, and placement.
#define XNODEPOOL_NEWOPERATORS                                                               \
  static void* operator new(size_t size) { return XNODEPOOL::Allocate(size); }              \
  static void* operator new(size_t size, const std::nothrow_t&) noexcept                    \
  {                                                                                          \
    return XNODEPOOL::AllocateOrNull(size);                                                  \
  }                                                                                          \
  static void* operator new(size_t, void* where) noexcept { return where; }

// The pool's sized delete, and the placement delete that goes with
// placement new.
#define XNODEPOOL_DELETEOPERATORS                                                            \
  static void operator delete(void* block, size_t size) { XNODEPOOL::Free(block, size); }   \
  static void operator delete(void*, void*) noexcept {}
