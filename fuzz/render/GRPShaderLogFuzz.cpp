// Feeds arbitrary bytes to the listing of source lines around a compile
// error: the bytes up to the first zero are the compile log, the rest the
// shader source (a playground shader comes from a file).
#include <cstddef>
#include <cstdint>
#include <string>

#include "graphic/render/GRPShader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1 << 20)) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string log = input.substr(0, split);
  const std::string source = split == std::string::npos ? std::string() : input.substr(split + 1);
  GRPSHADER::TraceErrorLines(source.c_str(), log.c_str());
  return 0;
}
