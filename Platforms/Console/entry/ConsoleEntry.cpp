// The console program: the one trace object and the one platform main are
// built before main runs; main hands the process to the platform main.
#include "Console/ConsoleMain.h"
#include "Windows/XWindowsDebugCtrl.h"

XWINDOWSDEBUGCTRL debugctrl;
CONSOLEMAIN consolemain;

int main(int argc, char* argv[])
{
  return consolemain.Run(argc, argv);
}
