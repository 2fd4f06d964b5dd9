// WINDOWSMAIN: the platform main of the windowed program. The entry function
// WinMain drives the one global object: Ini creates every platform factory
// (base, sleep, system, language, graphics, data I/O, sound, input) and the
// application, Update runs one pass of the main loop (every window message
// waiting, then one application frame), End takes everything down again in
// a fixed order and reports the files left open.
//
// Every waiting message is handed out before a frame is drawn: a window
// destroyed by another client sends its loss behind an unmap, and a frame
// drawn between the two would draw into a window that no longer exists.
//
// The window's quit message carries the exit type in bits 0 to 3 and a
// shutdown kind in bits 16 to 31. The program never reboots, logs off or
// powers off the machine: a shutdown kind is traced and refused. SIGTERM,
// SIGHUP and SIGINT end the program as the session-end quit (exit type 4).
#pragma once

#include <cstdint>

#include "base/XMain.h"
#include "base/XPath.h"

class XAPPLICATION;
class XSYSTEM;
class GRPSCREEN;
class INPWINDOWSFACTORY;
class DIODEBUGCTRLNETLOOKUP;
struct INPWINDOWSSCREENWINDOW;

#define WINDOWSMAIN_QUITCODE_EXITTYPEMASK 0x0F
#define WINDOWSMAIN_QUITCODE_SHUTDOWNSHIFT 16

class WINDOWSMAIN : public MAIN
{
 public:
  WINDOWSMAIN();
  ~WINDOWSMAIN() override;

  // Start-up in the fixed order; a creation that fails answers false at
  // once and leaves what exists for End. exefolder (may be null) becomes
  // the root path section.
  bool Ini(XPATH* exefolder);
  // One pass: every message waiting, then one application frame; true
  // while the application has no exit type.
  bool Update() override;
  // Shut-down of whatever exists, in the fixed order; always true.
  bool End() override;

  // Splits the command line at every blank (U+0020) only: consecutive,
  // leading and trailing blanks give empty parameters and quotes do not
  // group. False, and nothing added, for an empty line.
  bool CreateParams(XSTRING& commandline);

  XAPPLICATION* GetApplication() const { return application; }
  XSYSTEM* GetSystem() const { return xsystem; }
  XPATH* GetExecutableFolder() { return &exefolder; }
  int GetQuitExitType() const { return quitexittype; }
  int GetQuitShutdownKind() const { return quitshutdownkind; }

  // Takes a quit code: its exit type goes to the application (a type
  // already set stays) and its shutdown kind is kept for End.
  void TakeQuitCode(int code);

  // The program does not reboot, log off or power off the machine: a
  // request is traced and refused. False always (kind 0 asks for nothing).
  bool SystemShutDown(int kind);

  // The window of a platform screen for the input devices.
  static bool QueryScreenWindow(GRPSCREEN* screen, INPWINDOWSSCREENWINDOW* out);

 private:
  XSYSTEM* xsystem;
  XPATH exefolder;
  XAPPLICATION* application;
  int32_t quitexittype;
  int32_t quitshutdownkind;
  INPWINDOWSFACTORY* inpfactory;
  DIODEBUGCTRLNETLOOKUP* netlookup;
};

// The one platform main of the process, built before the entry runs.
extern WINDOWSMAIN windowsmain;

// The entry function: folder of the running program, the command line (the
// parameters without the program name, separated by blanks), Ini, the loop
// while Ini succeeded, End. Exit code 1 when start-up failed or the program
// ended by a serious error (exit type 1), else 0.
int WinMain(void* instance, void* previousinstance, const char* commandline, int show);
