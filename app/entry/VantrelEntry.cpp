// The test-bench program: the one trace object and the one platform main
// are built before main runs; main hands the command line, the parameters
// joined by single blanks, to the windowed-program entry.
#include <string>

#include "Platforms/Windows/XWindowsDebugCtrl.h"
#include "Platforms/Windows/XWindowsMain.h"

XWINDOWSDEBUGCTRL debugctrl;
WINDOWSMAIN windowsmain;

int main(int argc, char* argv[])
{
  std::string commandline;
  for (int c = 1; c < argc; c++)
  {
    if (c > 1) commandline += ' ';
    commandline += argv[c] ? argv[c] : "";
  }
  return WinMain(nullptr, nullptr, commandline.c_str(), 0);
}
