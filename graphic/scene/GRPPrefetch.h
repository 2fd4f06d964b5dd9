// Asks the processor to bring memory into its caches ahead of a read. The
// render walks visit thousands of elements, nodes and meshes spread over
// the heap, and each visit would otherwise wait for its first read of every
// cache line it touches. A prefetch only names an address: it never faults
// and reads nothing the program sees, so an address of an object that has
// gone since it was noted does no harm.
#pragma once

#include <cstddef>
#include <cstdint>

// Every cache line holding a byte from begin up to (not including) end.
inline void GRPPrefetchSpan(const void* begin, const void* end)
{
  constexpr uintptr_t line = 64;
  const uintptr_t stop = reinterpret_cast<uintptr_t>(end);
  for (uintptr_t at = reinterpret_cast<uintptr_t>(begin) & ~(line - 1); at < stop; at += line)
  {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(reinterpret_cast<const void*>(at));
#endif
  }
}

// The prefetch helpers of the scene classes take bare addresses (a noted
// object may have gone since) and find their members by offsetof. Those
// classes have virtual bases, so they are not standard layout, but their
// own members sit at fixed offsets: the compilers this builds with take
// offsetof on them, with the warning below, which the helpers turn off.
#if defined(__GNUC__) || defined(__clang__)
#define GRPPREFETCH_OFFSETS_BEGIN _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")
#define GRPPREFETCH_OFFSETS_END _Pragma("GCC diagnostic pop")
#else
#define GRPPREFETCH_OFFSETS_BEGIN
#define GRPPREFETCH_OFFSETS_END
#endif
