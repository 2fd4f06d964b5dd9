// Runs small python3 scripts for the interoperability tests; tests skip
// when python3 is absent.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "base/XString.h"

// Debian's interpreter first: the reference modules the tests use (Pillow,
// fonttools, shapely, ...) are Debian packages installed for it.
inline const char* PythonProgram()
{
  static const char* program = std::system("test -x /usr/bin/python3") == 0 ? "/usr/bin/python3" : "python3";
  return program;
}

inline bool HavePython()
{
  static const int found = std::system((std::string("command -v ") + PythonProgram() + " >/dev/null 2>&1").c_str());
  return found == 0;
}

// Writes the script beside the test's files, under a name of its own so
// tests running side by side in one folder never run each other's script,
// and runs it with the arguments; its standard output, or "<failed>" when it
// did not end with status 0.
inline std::string RunPython(const std::string& folder, const std::string& script, const std::string& arguments)
{
  std::string path = folder + "/script-XXXXXX.py";
  int descriptor = mkstemps(path.data(), 3);
  if (descriptor < 0)
    return "<failed>";
  FILE* out = fdopen(descriptor, "wb");
  if (!out)
  {
    close(descriptor);
    unlink(path.c_str());
    return "<failed>";
  }
  std::fwrite(script.data(), 1, script.size(), out);
  std::fclose(out);

  std::string command = std::string(PythonProgram()) + " '" + path + "' " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe)
  {
    unlink(path.c_str());
    return "<failed>";
  }
  std::string text;
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0)
    text.append(chunk, got);
  int status = pclose(pipe);
  unlink(path.c_str());
  return status == 0 ? text : "<failed>" + text;
}

// The UTF-8 bytes of a framework string.
inline std::string UTF8(const XSTRING& text)
{
  std::string out;
  const XCHAR* t = text.Get();
  for (uint32_t c = 0; c < text.GetSize() && t[c]; c++)
  {
    unsigned ch = t[c];
    if (ch < 0x80)
      out += (char)ch;
    else if (ch < 0x800)
    {
      out += (char)(0xC0 | (ch >> 6));
      out += (char)(0x80 | (ch & 0x3F));
    }
    else
    {
      out += (char)(0xE0 | (ch >> 12));
      out += (char)(0x80 | ((ch >> 6) & 0x3F));
      out += (char)(0x80 | (ch & 0x3F));
    }
  }
  return out;
}
