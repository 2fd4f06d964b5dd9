/*
 * Answers system queries through host calls. LanguageCode maps the locale's ISO code through a
 * fixed table. Memory is reported in 32-bit counts. ExecuteApplication first checks that the
 * program opens read-only, using a file from the factory or a local XWINDOWSFILE when no factory
 * exists, and then spawns it detached.
 */
#include "XWindowsSystem.h"

#include <cstring>
#include <string>

#include "XWindowsFile.h"
#include "XWindowsPath.h"
#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "host/HostSystem.h"

int XWINDOWSSYSTEM::GetTypeHardware(int* revision)
{
  if (revision)
    *revision = -1;
  return 1;
}

int XWINDOWSSYSTEM::GetSO()
{
  return 259;
}

int XWINDOWSSYSTEM::LanguageCode(const char* iso)
{
  struct LANGUAGE
  {
    const char* iso;
    int code;
  };
  static const LANGUAGE table[] = {
      {"eu", 5},  {"ca", 9},  {"cs", 13}, {"da", 14}, {"en", 16}, {"fi", 20}, {"fr", 21}, {"gl", 22}, {"de", 24},
      {"it", 34}, {"no", 44}, {"nb", 44}, {"nn", 44}, {"pt", 47}, {"ru", 49}, {"sk", 51}, {"es", 53}, {"tr", 59},
  };
  // A linear search on exact, case-sensitive text: "no", "nb" and "nn" share one number, and a
  // null or unlisted code gives XSYSTEM_LANGUAGE_UNKNOWN.
  if (iso)
    for (const LANGUAGE& l : table)
      if (!strcmp(iso, l.iso))
        return l.code;
  return XSYSTEM_LANGUAGE_UNKNOWN;
}

int XWINDOWSSYSTEM::GetLanguage()
{
  return LanguageCode(host::UserLanguage().c_str());
}

bool XWINDOWSSYSTEM::GetMemoryInfo(uint32_t& total, uint32_t& free)
{
  total = free = 0;
  uint64_t t, f;
  if (!host::MemoryInfo(t, f))
    return false;
  // A shift by 10 divides by 1024. Each value is then clamped to 0xFFFFFFFF: for example,
  // 17179869184 becomes 16777216, which fits.
  t >>= 10;
  f >>= 10;
  total = t > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)t;
  free = f > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)f;
  return true;
}

bool XWINDOWSSYSTEM::MakeCommand(const XCHAR* command, int* returncode)
{
  if (!command)
    return false;
  int status = 0;
  if (!host::RunShellCommand(host::ToUTF8(command).c_str(), status))
    return false;
  // returncode is written only when the shell call itself succeeded.
  if (returncode)
    *returncode = status;
  return true;
}

bool XWINDOWSSYSTEM::ExecuteApplication(const XCHAR* command, const XCHAR* params)
{
  if (!command || !*command)
    return false;

  // The program file must be there and readable.
  bool exists = false;
  // Without a factory, a local file object does the same check.
  if (xfactory)
  {
    XFILE* file = xfactory->Create_File();
    if (file)
    {
      exists = file->Open(command, true);
      file->Close();
      xfactory->Delete_File(file);
    }
  }
  else
  {
    XWINDOWSFILE file;
    exists = file.Open(command, true);
    file.Close();
  }
  if (!exists)
    return false;

  std::string parameters = host::ToUTF8(params);
  return host::SpawnDetached(XWINDOWSHOSTPATH(command).c_str(), host::SplitArguments(parameters.c_str()));
}

bool XWINDOWSSYSTEM::ShutDown(int type)
{
  XTRACE_PRINTCOLOR(0x84, u"XWINDOWSSYSTEM::ShutDown: request of kind %d refused", type);
  return false;
}
