// Settings of every test program, made before its tests run.
//
// Mesa's software rasteriser draws on the calling thread (LP_NUM_THREADS=0):
// the drawing tests use small frame buffers, and a program with no driver
// threads has none left running, or ending, when the leak checker stops
// every thread at exit, and none whose work ThreadSanitizer cannot follow. A
// value already in the environment is kept.
//
// Under ThreadSanitizer the suppressions of tests/tsan.supp apply: they name
// only libraries built without the sanitizer, whose own synchronisation it
// cannot see. The scene tests hand the same file to the program they run.

#include <cstdlib>

namespace
{
struct TESTPROCESS
{
  TESTPROCESS() { setenv("LP_NUM_THREADS", "0", 0); }
};

const TESTPROCESS testprocess;
}  // namespace

extern "C" const char* __tsan_default_options()
{
  return "suppressions=" VANTREL_TSAN_SUPPRESSIONS;
}
