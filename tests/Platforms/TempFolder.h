// A fresh folder under /tmp for one test, removed with everything in it
// afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempFolder
{
 public:
  TempFolder()
  {
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder; on failure path stays
    // empty, so the destructor removes nothing.
    char pattern[] = "/tmp/qorplatformXXXXXX";
    const char* made = mkdtemp(pattern);
    if (made)
      path = made;
  }
  ~TempFolder()
  {
    // The error_code overload keeps remove_all from throwing out of the destructor.
    std::error_code ec;
    if (!path.empty())
      std::filesystem::remove_all(path, ec);
  }
  std::string operator/(const std::string& name) const { return path + "/" + name; }

  static void WriteText(const std::string& file, const std::string& text)
  {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the call returns.
    std::ofstream(file, std::ios::binary) << text;
  }
  static std::string ReadText(const std::string& file)
  {
    std::ifstream in(file, std::ios::binary);
    // A missing file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string path;
};
