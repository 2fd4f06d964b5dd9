// Helpers of the data-I/O tests: seeded random bytes, hexadecimal text,
// files of bytes and the reference programs (openssl, gzip, osmo-auc-gen,
// Debian's python3) run on inputs the tests make.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "dataio/DIOCPUFeatures.h"

using BYTES = std::vector<uint8_t>;

// A test run on the portable path (parameter true) and, where HAS says the
// processor has them, on its instructions (false).
template <bool (*HAS)()>
class PROCESSORPATHS : public ::testing::TestWithParam<bool>
{
 protected:
  void SetUp() override
  {
    if (!GetParam() && !HAS())
      GTEST_SKIP() << "the processor lacks these instructions";
    DIOCPUFEATURES::ForcePortable(GetParam());
  }
  void TearDown() override { DIOCPUFEATURES::ForcePortable(false); }
};

inline std::string PathName(const ::testing::TestParamInfo<bool>& info)
{
  return info.param ? "Portable" : "Instructions";
}

inline BYTES RandomBytes(size_t n, uint32_t seed)
{
  std::mt19937 random(seed);
  BYTES bytes(n);
  for (auto& b : bytes)
    b = (uint8_t)random();
  return bytes;
}

inline BYTES Text(const std::string& text)
{
  return BYTES(text.begin(), text.end());
}

inline std::string Hex(const uint8_t* bytes, size_t n)
{
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < n; i++)
  {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

inline std::string Hex(const BYTES& bytes)
{
  return Hex(bytes.data(), bytes.size());
}

inline BYTES FromHex(const std::string& text)
{
  BYTES bytes;
  std::string digits;
  for (char c : text)
    if (isxdigit((unsigned char)c))
      digits += c;
  for (size_t i = 0; i + 1 < digits.size(); i += 2)
    bytes.push_back((uint8_t)std::stoi(digits.substr(i, 2), nullptr, 16));
  return bytes;
}

inline void WriteBytes(const std::string& path, const BYTES& bytes)
{
  std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

inline BYTES ReadBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return BYTES(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a shell command; its standard output, or "<failed>" when it did not
// end with status 0.
inline std::string Shell(const std::string& command)
{
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe)
    return "<failed>";
  std::string text;
  char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof(chunk), pipe)) > 0)
    text.append(chunk, got);
  return pclose(pipe) == 0 ? text : "<failed>" + text;
}

inline bool HaveProgram(const char* name)
{
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}
