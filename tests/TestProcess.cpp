// Settings of every test program, made before its tests run.
//
// Mesa's software rasteriser draws on the calling thread (LP_NUM_THREADS=0):
// the drawing tests use small frame buffers, and a program with no driver
// threads has none left running, or ending, when the leak checker stops
// every thread at exit, and none whose work ThreadSanitizer cannot follow. A
// value already in the environment is kept.
//
// Mesa's shader cache on disk is off (MESA_SHADER_CACHE_DISABLE): test
// programs running side by side would all read and write the one cache in
// the user's home, a fresh machine and a warm one would compile differently,
// and the cache's writer thread would be one more driver thread at exit.
//
// The leak checker leaves thread-local blocks to the dynamic linker
// (intercept_tls_get_addr=0). When it follows __tls_get_addr, the checker
// of g++ 12 guesses where a library's dynamic thread-local block starts: a
// block that the allocator happens to place 16 bytes past a page boundary is
// taken for one with a header in front of it, and the allocator's own chunk
// header is read as that header. The checker then scans from a made-up low
// address and its tracer dies at exit ("Tracer caught signal 11:
// addr=0x1130"), after every test has passed; which program hits it depends
// only on how many blocks came before. The blocks are still scanned: the
// dynamic linker allocated them, and what it allocates is a root of the
// check. tests/sanitizer/ places a block there and runs the check.
//
// Under ThreadSanitizer the suppressions of tests/tsan.supp apply: they name
// only libraries built without the sanitizer, whose own synchronisation it
// cannot see. The scene tests hand the same file to the program they run.

#include <cstdlib>

namespace
{
struct TESTPROCESS
{
  TESTPROCESS()
  {
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
  }
};

const TESTPROCESS testprocess;
}  // namespace

extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

extern "C" const char* __tsan_default_options()
{
  return "suppressions=" VANTREL_TSAN_SUPPRESSIONS;
}
