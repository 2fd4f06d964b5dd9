// Places the thread-local block of a library loaded at run time at a chosen
// spot of the heap, then ends, so that the leak checker scans it at exit.
//
//   tls_leakcheck LIBRARY STEPS
//
// The program steps the allocator so that the block the dynamic linker
// allocates for LIBRARY's thread-local storage lands STEPS chunks after a
// chunk that starts 16 bytes past a page boundary. It prints the block's
// address; tests/sanitizer/tls_leakcheck_test.sh looks for the STEPS that
// puts the block right there, where the leak checker of g++ 12 takes the
// allocator's chunk header in front of it for a header of the block and
// scans from a made-up address (its tracer dies of a segmentation fault).
// The test programs' settings (tests/TestProcess.cpp) keep the checker from
// taking that guess.

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
  if (argc != 3) return 2;
  const long steps = std::strtol(argv[2], nullptr, 10);
  std::vector<void*> kept;
  kept.reserve(1 << 16);
  // Blocks of the size class the library's block falls in, taken one after
  // another from the allocator: the distance of the last two is the step.
  kept.push_back(std::malloc(8));
  kept.push_back(std::malloc(8));
  bool placed = false;
  while (kept.size() < (1 << 16) - 1)
  {
    const uintptr_t previous = (uintptr_t)kept[kept.size() - 2];
    const uintptr_t current = (uintptr_t)kept.back();
    if (current > previous && ((current + (uintptr_t)(steps + 1) * (current - previous)) % 4096) == 16)
    {
      placed = true;
      break;
    }
    kept.push_back(std::malloc(8));
  }
  if (!placed) return 3;
  void* library = dlopen(argv[1], RTLD_NOW);
  if (!library)
  {
    std::printf("dlopen: %s\n", dlerror());
    return 4;
  }
  auto address = (void* (*)())dlsym(library, "TLSBlockAddress");
  if (!address) return 5;
  std::printf("block %p\n", address());
  std::fflush(stdout);
  for (void* block : kept) std::free(block);
  return 0;
}
