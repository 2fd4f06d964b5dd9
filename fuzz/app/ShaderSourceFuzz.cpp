// The shader playground's file reader: any bytes in the shader file come
// back whole, as the one source text, and an empty file gives nothing. The
// text then goes the way of the shader library (bytes to framework text and
// back to 8 bits for the compiler), up to the first zero byte.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "app/TestBaseShaderLoader.h"
#include "base/XString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1 << 18))
    return 0;
  std::string bytes((const char*)data, size);
  const std::string path = WriteFuzzFile("shader.txt", bytes);

  std::string source = "left over";
  const bool read = TESTBASESHADERLOADER::ReadSource(path.c_str(), source);
  FUZZ_CHECK(read == !bytes.empty());
  FUZZ_CHECK(source == bytes);

  XSTRING text;
  text.Set(source.c_str());
  FUZZ_CHECK(text.GetSize() <= source.size());
  return 0;
}
