// The benchmark program: installs the platform factory (the file classes
// make their file objects through it) and the integer order the console
// platform sets on this machine, then runs Google Benchmark.
//
// Each pair is registered as "<pair>/ours..." and "<pair>/reference" with the
// same arguments; scripts/bench divides the two times. With --peak=<case>
// the program measures one load's memory instead (see PeakMemory.h).
#include <benchmark/benchmark.h>

#include <cstring>

#include "PeakMemory.h"

#include "Platforms/Windows/XWindowsFactory.h"
#include "base/XBuffer.h"

int main(int argc, char** argv)
{
  XWINDOWSFACTORY factory;
  xfactory = &factory;
  // x86-64 is little endian: buffers then hold integers most significant
  // byte first, which is what the buffer pair measures.
  XBUFFER::SetHardwareUseLittleEndian(true);

  // One load measured for its memory, in this fresh process.
  if (argc == 2 && std::strncmp(argv[1], "--peak=", 7) == 0)
  {
    int status = RunPeakMemory(argv[1] + 7);
    xfactory = nullptr;
    return status;
  }

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  xfactory = nullptr;
  return 0;
}
