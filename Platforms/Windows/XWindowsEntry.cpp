// The entry function of the windowed program over the one global platform
// main, which the program defines beside its trace object.
#include "Console/ConsoleMain.h"
#include "XWindowsMain.h"
#include "base/XApplication.h"
#include "host/HostText.h"

int WinMain(void* instance, void* previousinstance, const char* commandline, int show)
{
  XPATH folder;
  CONSOLEMAIN::GetExecutableFolder(folder);

  XSTRING line(host::FromUTF8(commandline ? commandline : "").c_str());
  windowsmain.CreateParams(line);

  int exitcode = 0;
  if (windowsmain.Ini(folder.IsEmpty() ? nullptr : &folder))
  {
    while (windowsmain.Update())
    {
    }
  }
  else
    exitcode = 1;

  // A program closed by a serious error must not look like a success.
  XAPPLICATION* application = windowsmain.GetApplication();
  if (application && application->GetExitType() == XAPPLICATIONEXITTYPE_APPERROR) exitcode = 1;

  if (!windowsmain.End()) exitcode = 1;
  return exitcode;
}
