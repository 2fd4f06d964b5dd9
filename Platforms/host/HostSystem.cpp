/*
 * Thin POSIX helpers for process-level services: the user's language from the locale variables,
 * physical memory from /proc/meminfo with sysinfo as a fallback, shell commands through system(),
 * and direct program starts through posix_spawn. SplitArguments produces the argument vector form
 * that SpawnDetached takes. Each spawned child gets a detached thread of its own that waits on its
 * pid.
 */
#include "host/HostSystem.h"

#include <spawn.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace host
{

std::string LanguageOfLocale(const char* locale)
{
  std::string lang;
  if (!locale)
    return lang;
  // Stops at the first territory, codeset, modifier or hyphen separator: "pt_BR.UTF-8@euro" gives
  // "pt" and "en-US" gives "en".
  for (const char* p = locale; *p && *p != '_' && *p != '.' && *p != '@' && *p != '-'; p++)
    lang += (char)tolower((unsigned char)*p);
  if (lang == "c" || lang == "posix")
    lang.clear();
  return lang;
}

std::string UserLanguage()
{
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  for (const char* name : names)
  {
    const char* value = getenv(name);
    // An empty variable is skipped like an unset one, but the first non-empty one decides even
    // when it is C, so the result is empty rather than a later variable being read.
    if (value && *value)
      return LanguageOfLocale(value);
  }
  return std::string();
}

bool MemoryInfo(uint64_t& totalBytes, uint64_t& availableBytes)
{
  totalBytes = availableBytes = 0;
  // MemAvailable counts what can be had without swapping, which is what a
  // caller asking for free memory wants; sysinfo is the fallback.
  if (FILE* f = fopen("/proc/meminfo", "re"))
  {
    char line[256];
    unsigned long long total = 0, available = 0;
    bool haveTotal = false, haveAvailable = false;
    while (fgets(line, sizeof(line), f))
    {
      if (sscanf(line, "MemTotal: %llu kB", &total) == 1)
        haveTotal = true;
      else if (sscanf(line, "MemAvailable: %llu kB", &available) == 1)
        haveAvailable = true;
    }
    fclose(f);
    // Both lines are needed, and their values are in kB; otherwise the sysinfo figures are used,
    // where free RAM does not count reclaimable cache.
    if (haveTotal && haveAvailable)
    {
      totalBytes = (uint64_t)total * 1024;
      availableBytes = (uint64_t)available * 1024;
      return true;
    }
  }
  struct sysinfo info;
  if (sysinfo(&info) != 0)
    return false;
  totalBytes = (uint64_t)info.totalram * info.mem_unit;
  availableBytes = (uint64_t)info.freeram * info.mem_unit;
  return true;
}

bool RunShellCommand(const char* command, int& exitStatus)
{
  if (!command)
    return false;
  int status = system(command);
  // When no shell could start or the command ended by a signal, the result is false and exitStatus
  // is left unchanged.
  if (status == -1 || !WIFEXITED(status))
    return false;
  exitStatus = WEXITSTATUS(status);
  // 127 is the shell's own answer for a command it could not find or run.
  return exitStatus != 127;
}

std::vector<std::string> SplitArguments(const char* text)
{
  std::vector<std::string> args;
  if (!text)
    return args;
  std::string current;
  bool inQuotes = false, have = false;
  for (const char* p = text; *p; p++)
  {
    char c = *p;
    // A quote toggles grouping and marks an argument as present, so a b "" c gives four arguments,
    // the third one empty.
    if (c == '"')
    {
      inQuotes = !inQuotes;
      have = true;
    }
    else if (!inQuotes && (c == ' ' || c == '\t'))
    {
      if (have)
        args.push_back(current);
      current.clear();
      have = false;
    }
    else
    {
      current += c;
      have = true;
    }
  }
  if (have)
    args.push_back(current);
  return args;
}

bool SpawnDetached(const char* program, const std::vector<std::string>& args, int* pidOut)
{
  if (!program || !*program)
    return false;
  std::vector<char*> argv;
  // argv[0] is the program path exactly as given; posix_spawn, unlike posix_spawnp, does no PATH
  // search.
  argv.push_back(const_cast<char*>(program));
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid;
  if (posix_spawn(&pid, program, nullptr, nullptr, argv.data(), environ) != 0)
    return false;
  if (pidOut)
    *pidOut = (int)pid;
  // Nobody waits for the program, so a small thread collects its exit status
  // to keep it from lingering as a zombie.
  try
  {
    // The thread captures only the pid. If it cannot be created, the exception is swallowed and
    // the start still reports success.
    std::thread([pid] {
      int status;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
      {
      }
    }).detach();
  }
  catch (...)
  {
  }
  return true;
}

}  // namespace host
