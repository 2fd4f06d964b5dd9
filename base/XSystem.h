// System information and control: hardware and operating-system kind, the
// user's language, memory, running commands and programs, shutting down.
// Made through XFACTORY::CreateSystem; one per process.
#pragma once

#include <cstdint>

#include "XBase.h"

class XSTRING;

// Shut-down kinds.
enum XSYSTEM_SHUTDOWN
{
  XSYSTEM_SHUTDOWN_UNKNOWN = 0,
  XSYSTEM_SHUTDOWN_REBOOT = 1,
  XSYSTEM_SHUTDOWN_LOGOFF = 2,
  XSYSTEM_SHUTDOWN_POWEROFF = 3
};

// Framework language number for no known language.
#define XSYSTEM_LANGUAGE_UNKNOWN 65

class XSYSTEM
{
 public:
  XSYSTEM() {}
  virtual ~XSYSTEM() {}

  // Hardware kind; revision (when given) receives the revision.
  virtual int GetTypeHardware(int* revision = nullptr) { return 0; }
  // Operating-system code (a bit mask family, see IsSO).
  virtual int GetSO() { return 0; }
  // Framework language number (alphabetical by English name).
  virtual int GetLanguage() { return XSYSTEM_LANGUAGE_UNKNOWN; }
  // Physical memory in KB.
  virtual bool GetMemoryInfo(uint32_t& total, uint32_t& free)
  {
    total = 0;
    free = 0;
    return false;
  }
  // Runs a command line through the command interpreter and waits;
  // returncode receives its exit status.
  virtual bool MakeCommand(const XCHAR* command, int* returncode = nullptr) { return false; }
  // Starts a program with its parameters without waiting (no interpreter).
  virtual bool ExecuteApplication(const XCHAR* command, const XCHAR* params) { return false; }
  // Asks the operating system to reboot, log off or power off.
  virtual bool ShutDown(int type) { return false; }

  // True for the hardware kinds that store least significant byte first.
  bool HardwareUseLittleEndian();
  bool IsSO(int mask);
  int GetFreeMemoryPercent();
  bool MakeCommand(XSTRING& command, int* returncode = nullptr);
};
