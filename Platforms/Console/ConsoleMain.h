// CONSOLEMAIN: the platform main of a console program. It creates the base
// factory, the sleep service, the root path section, the system service and
// the (empty) language table and the data-I/O factory (with the trace's
// network look-ups through it), then the application through
// XAPPLICATION::Create, and starts it; each pass of its loop runs one application frame until the
// application sets an exit type; its end takes everything down in the
// reverse order and reports the files left open. A console program has no
// window, so no graphics, sound or input factory is made and there is no
// quit message: only the application ends the loop.
#pragma once

#include "base/XMain.h"
#include "base/XPath.h"
#include "dataio/DIODebugCtrlNetLookup.h"

class XAPPLICATION;
class XSYSTEM;
class DIOFACTORY;

class CONSOLEMAIN : public MAIN
{
 public:
  CONSOLEMAIN();
  ~CONSOLEMAIN() override;

  // Start-up; exefolder (may be null) becomes the root path section. A step
  // that fails answers false at once, leaving what exists for End.
  bool Ini(XPATH* exefolder);
  // One pass: one application frame; true while no exit type is set.
  bool Update() override;
  // Shut-down of whatever exists; always true.
  bool End() override;

  // Each word becomes one execution parameter (the shell has split them).
  bool CreateParams(int argc, char* argv[]);

  // The whole process: folder of the running program, parameters, Ini, the
  // loop while Ini succeeded, End. The exit code is 1 when start-up failed
  // (a failed application Ini or FirstUpdate included), else 0.
  int Run(int argc, char* argv[]);

  XAPPLICATION* GetApplication() const { return application; }
  XSYSTEM* GetSystem() const { return xsystem; }
  const XPATH& GetExecutableFolder() const { return exefolder; }

  // The folder of the running program, with a trailing '/'.
  static bool GetExecutableFolder(XPATH& folder);

  // The last steps of every platform main's end, in this order: the
  // application, the language table and the system service are deleted,
  // then the publisher, paths-manager and log singletons, the sleep service
  // and the base factory; the executable folder and the parameters are
  // emptied and the files still open are reported.
  static void EndBaseServices(MAIN& main, XAPPLICATION*& application, XSYSTEM*& xsystem, XPATH& exefolder);

 private:
  XSYSTEM* xsystem;
  DIOFACTORY* diofactory;
  DIODEBUGCTRLNETLOOKUP netlookup;
  XPATH exefolder;
  XAPPLICATION* application;
};
