// Host system information and process services over POSIX.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host
{

// The user's language as a lower-case ISO 639 code ("pt", "en"), taken from
// LC_ALL, LC_MESSAGES or LANG in that order; empty when none is set or the
// locale is "C"/"POSIX".
std::string UserLanguage();

// The language part of a locale name such as "pt_BR.UTF-8@euro".
std::string LanguageOfLocale(const char* locale);

// Physical memory in bytes: total and available.
bool MemoryInfo(uint64_t& totalBytes, uint64_t& availableBytes);

// Runs a command line through the shell and waits. exitStatus receives the
// command's exit status. False when no shell could run it or the command
// was killed by a signal.
bool RunShellCommand(const char* command, int& exitStatus);

// Splits a parameter text at blanks and tabs; double quotes group blanks
// into one argument (the quotes themselves are dropped).
std::vector<std::string> SplitArguments(const char* text);

// Starts a program directly (no shell) with the given arguments and does not
// wait. The child is reaped in the background. False when it cannot start.
bool SpawnDetached(const char* program, const std::vector<std::string>& args, int* pid = nullptr);

}  // namespace host
