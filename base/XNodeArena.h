// XNODEARENA: storage a decoded document's tree takes in runs: its nodes,
// their texts and lists are laid one after another in large chunks owned by
// the arena, so the tree is made without a call to the pool per piece and
// freed at once with the arena, without a walk through its nodes.
//
// The arena counts references: the document that made it holds one, and so
// does every node of it that was moved out to another tree, so the memory
// stays until the last of them goes. Nodes of an arena are still destroyed
// one by one when the public interface deletes them (their destructors run,
// their memory stays with the arena); what the arena cannot free by itself
// (the strings a caller asked for) it is given to keep (Adopt).
//
// Allocate is for one thread at a time (the one building or changing the
// tree); Adopt and the references may be used from any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "XNodePool.h"

class XNODEARENA
{
 public:
  // A new arena with one reference, or null when the memory cannot be had.
  static XNODEARENA* Create() noexcept;
  // The arena holding the address of a node made by Allocate (blocks too
  // large for a chunk are not found this way: nodes never are).
  static XNODEARENA* Of(const void* node)
  {
    return *(XNODEARENA* const*)((uintptr_t)node & ~(uintptr_t)(segmentbytes - 1));
  }

  // A block of at least bytes, aligned to 8 bytes. Throws std::bad_alloc as
  // new does.
  void* Allocate(size_t bytes)
  {
    // Once nodes of the arena live in other trees, those trees may be
    // changed from other threads.
    if (IsMixed())
      return AllocateLocked(bytes);
    return AllocateUnlocked(bytes);
  }

  // object is destroyed with destroy(object) when the arena is freed.
  void Adopt(void* object, void (*destroy)(void*));

  void AddReference(uint32_t n = 1) { references.fetch_add(n, std::memory_order_relaxed); }
  // Gives up n references; the last one frees the arena and all it holds.
  void Release(uint32_t n = 1);

  // A node of this arena left its tree, or one from elsewhere came in: the
  // tree and the arena no longer hold the same nodes, so the tree must be
  // freed node by node.
  void Mix() { mixed.store(true, std::memory_order_relaxed); }
  bool IsMixed() const { return mixed.load(std::memory_order_relaxed); }

  // Address alignment of the segments a chunk is cut in; each starts with the
  // arena's address.
  static constexpr size_t segmentbytes = 64 * 1024;

 private:
  // Under the address sanitizer the blocks are kept apart by a poisoned
  // gap, so a write past one is found.
#ifdef XNODEPOOL_ADDRESSCHECKED
  static constexpr size_t gapbytes = 8;
#else
  static constexpr size_t gapbytes = 0;
#endif

 private:
  XNODEARENA() = default;
  ~XNODEARENA();
  XNODEARENA(const XNODEARENA&) = delete;
  XNODEARENA& operator=(const XNODEARENA&) = delete;

  void* AllocateUnlocked(size_t bytes)
  {
    bytes = (bytes + 7) & ~(size_t)7;
    if (bytes + gapbytes <= (size_t)(segmentend - next))
    {
      char* block = next;
      next += bytes + gapbytes;
      Unpoison(block, bytes);
      return block;
    }
    return AllocateSlow(bytes);
  }
  void* AllocateLocked(size_t bytes);
  void* AllocateSlow(size_t bytes);
  static void Unpoison(void* block, size_t bytes);

  struct ADOPTED
  {
    void* object;
    void (*destroy)(void*);
  };

  char* next = nullptr;        // the free part of the current segment
  char* segmentend = nullptr;
  char* chunkend = nullptr;    // the end of the current chunk
  size_t chunkbytes = 0;       // the size of the last chunk made
  bool freshchunk = false;     // the current chunk is new memory
  std::vector<void*> chunks;   // segment-aligned chunks
  std::vector<void*> large;    // blocks too large for a segment
  std::atomic_flag allocatelock = ATOMIC_FLAG_INIT;
  std::atomic_flag adoptlock = ATOMIC_FLAG_INIT;
  std::vector<ADOPTED> adopted;
  std::atomic<uint32_t> references{1};
  std::atomic<bool> mixed{false};
};
