// The benchmark program: installs the platform factories the program has at
// start-up (the file classes make their file objects through the base one,
// the image readers their bitmaps through the graphics one) and the integer
// order the console platform sets on this machine, then runs Google
// Benchmark. Every benchmark finds them there and leaves them in place.
//
// Each pair is registered as "<pair>/ours..." and "<pair>/reference" with the
// same arguments; scripts/bench divides the two times. With --peak=<case>
// the program measures one load's memory instead (see PeakMemory.h).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstring>

#include "PeakMemory.h"

#include "Platforms/Windows/GRPWindowsFactory.h"
#include "Platforms/Windows/XWindowsFactory.h"
#include "base/XBuffer.h"

int main(int argc, char** argv)
{
  XWINDOWSFACTORY factory;
  xfactory = &factory;
  GRPWINDOWSFACTORY graphics;
  grpfactory = &graphics;
  // x86-64 is little endian: buffers then hold integers most significant
  // byte first, which is what the buffer pair measures.
  XBUFFER::SetHardwareUseLittleEndian(true);

  // One load measured for its memory, in this fresh process.
  if (argc == 2 && std::strncmp(argv[1], "--peak=", 7) == 0)
  {
    int status = RunPeakMemory(argv[1] + 7);
    grpfactory = nullptr;
    xfactory = nullptr;
    return status;
  }

  // Freed memory stays with the process: both sides of a pair then run on
  // warm memory, and neither pays for the fresh pages an allocator would
  // take from the system again each repetition (on this project's virtual
  // machines a page fault costs tens of microseconds, so a 7 MB mesh made
  // afresh would cost more than the work that fills it).
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  grpfactory = nullptr;
  xfactory = nullptr;
  return 0;
}
