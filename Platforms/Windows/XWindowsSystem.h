// System service over the host: hardware and system kind, the user's
// language from the locale, memory, commands and programs. Shutting the
// machine down is refused.
#pragma once

#include "base/XSystem.h"

class XWINDOWSSYSTEM : public XSYSTEM
{
 public:
  XWINDOWSSYSTEM() {}
  ~XWINDOWSSYSTEM() override {}

  using XSYSTEM::MakeCommand;

  // A PC: kind 1, revision -1.
  int GetTypeHardware(int* revision = nullptr) override;
  // The NT family code, 259.
  int GetSO() override;
  int GetLanguage() override;
  bool GetMemoryInfo(uint32_t& total, uint32_t& free) override;
  // Through the shell: running a command line is what it is for.
  bool MakeCommand(const XCHAR* command, int* returncode = nullptr) override;
  // Starts the program directly, without a shell; the parameter text is cut
  // at blanks (double quotes group) into its arguments.
  bool ExecuteApplication(const XCHAR* command, const XCHAR* params) override;
  // Refused: a test bench never reboots, logs off or powers off the machine.
  bool ShutDown(int type) override;

  // The framework language number of an ISO 639 language code.
  static int LanguageCode(const char* iso);
};
