#include "XNodeArena.h"

#include <cstdlib>
#include <new>

#include <sys/mman.h>

#include "XNodePool.h"
#include "XSpinLock.h"

// Under the address sanitizer the part of a chunk not yet handed out is
// poisoned, so a write past the last block is still found.
#ifdef XNODEPOOL_ADDRESSCHECKED
#include <sanitizer/asan_interface.h>
#define XNODEARENA_POISON(block, bytes) ASAN_POISON_MEMORY_REGION(block, bytes)
#define XNODEARENA_UNPOISON(block, bytes) ASAN_UNPOISON_MEMORY_REGION(block, bytes)
#else
#define XNODEARENA_POISON(block, bytes) ((void)(block), (void)(bytes))
#define XNODEARENA_UNPOISON(block, bytes) ((void)(block), (void)(bytes))
#endif

namespace
{
// A small document costs one segment; each further chunk is twice the last,
// up to the largest, so a large one costs few.
constexpr size_t kFirstChunkBytes = XNODEARENA::segmentbytes;
constexpr size_t kLargestChunkBytes = 2 * 1024 * 1024;
// Each segment starts with the arena's address (one 8-byte slot).
constexpr size_t kHeaderBytes = 8;

// Chunks of freed arenas are kept for the next ones, up to a bound, by size
// (64 KB to 2 MB: six sizes): a document read again takes memory already
// mapped in rather than fresh pages, each a fault.
constexpr size_t kChunkSizes = 6;
constexpr size_t kKeptBytes = 256 * 1024 * 1024;

struct CHUNKCACHE
{
  std::atomic_flag lock = ATOMIC_FLAG_INIT;
  std::vector<void*> chunks[kChunkSizes];
  size_t bytes = 0;
};

CHUNKCACHE& Cache()
{
  // Never destroyed: arenas may be freed while the program ends.
  static CHUNKCACHE* cache = new CHUNKCACHE();
  return *cache;
}

size_t SizeIndex(size_t bytes)
{
  size_t index = 0;
  while ((kFirstChunkBytes << index) < bytes)
    index++;
  return index;
}

// A chunk of bytes; fresh tells whether it is new memory (not one kept).
void* TakeChunk(size_t bytes, bool& fresh)
{
  fresh = false;
  CHUNKCACHE& cache = Cache();
  {
    XSPINLOCK lock(cache.lock);
    std::vector<void*>& kept = cache.chunks[SizeIndex(bytes)];
    if (!kept.empty())
    {
      void* chunk = kept.back();
      kept.pop_back();
      cache.bytes -= bytes;
      return chunk;
    }
  }
  void* chunk = std::aligned_alloc(XNODEARENA::segmentbytes, bytes);
  if (!chunk)
    throw std::bad_alloc();
  fresh = true;
  return chunk;
}

void GiveChunk(void* chunk, size_t bytes)
{
  CHUNKCACHE& cache = Cache();
  {
    XSPINLOCK lock(cache.lock);
    if (cache.bytes + bytes <= kKeptBytes)
    {
      std::vector<void*>& kept = cache.chunks[SizeIndex(bytes)];
      try
      {
        kept.push_back(chunk);
        cache.bytes += bytes;
        return;
      }
      catch (...)
      {
      }
    }
  }
  std::free(chunk);
}
}  // namespace

XNODEARENA* XNODEARENA::Create() noexcept
{
  return new (std::nothrow) XNODEARENA();
}

XNODEARENA::~XNODEARENA()
{
  for (ADOPTED& object : adopted)
    object.destroy(object.object);
  for (void* block : large)
    std::free(block);
  // The chunks were made in doubling sizes.
  size_t bytes = kFirstChunkBytes;
  for (void* chunk : chunks)
  {
    XNODEARENA_UNPOISON(chunk, bytes);
    GiveChunk(chunk, bytes);
    if (bytes < kLargestChunkBytes)
      bytes *= 2;
  }
}

void XNODEARENA::Unpoison(void* block, size_t bytes)
{
  XNODEARENA_UNPOISON(block, bytes);
}

void* XNODEARENA::AllocateSlow(size_t bytes)
{
  if (bytes + gapbytes > segmentbytes - kHeaderBytes)
  {
    // Texts and lists too long for a segment take a block of their own.
    large.reserve(large.size() + 1);
    void* block = std::malloc(bytes);
    if (!block)
      throw std::bad_alloc();
    large.push_back(block);
    return block;
  }
  if (segmentend == chunkend)
  {
    // A new chunk (the end of the last one stays unused).
    size_t grown = chunkbytes ? chunkbytes * 2 : kFirstChunkBytes;
    if (grown > kLargestChunkBytes)
      grown = kLargestChunkBytes;
    chunks.reserve(chunks.size() + 1);
    char* chunk = (char*)TakeChunk(grown, freshchunk);
    chunks.push_back(chunk);
    XNODEARENA_POISON(chunk, grown);
    chunkbytes = grown;
    chunkend = chunk + grown;
    segmentend = chunk;
  }
  // The next segment of the chunk, its first slot naming the arena. The
  // pages of a new chunk's segment are taken in one call rather than
  // faulted in one by one (on a virtual machine a fault costs more than the
  // page's share of the work); a kept chunk has its pages.
  char* segment = segmentend;
#ifdef MADV_POPULATE_WRITE
  if (freshchunk)
    madvise(segment, segmentbytes, MADV_POPULATE_WRITE);
#endif
  XNODEARENA_UNPOISON(segment, kHeaderBytes);
  *(XNODEARENA**)segment = this;
  next = segment + kHeaderBytes;
  segmentend = segment + segmentbytes;
  return AllocateUnlocked(bytes);
}


void* XNODEARENA::AllocateLocked(size_t bytes)
{
  XSPINLOCK lock(allocatelock);
  return AllocateUnlocked(bytes);
}

void XNODEARENA::Adopt(void* object, void (*destroy)(void*))
{
  XSPINLOCK lock(adoptlock);
  try
  {
    adopted.push_back({object, destroy});
  }
  catch (...)
  {
    // Without room to keep it the object is left unfreed rather than freed
    // while still in use.
  }
}

void XNODEARENA::Release(uint32_t n)
{
  if (n && references.fetch_sub(n, std::memory_order_acq_rel) == n)
    delete this;
}
