// Shared by the fuzz targets: framework text from fuzz bytes, the platform
// factory for targets that go through real files, a private folder for
// them, and a check that stops the run (so libFuzzer keeps the input) when
// a round trip gives back something else.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Platforms/Windows/XWindowsFactory.h"
#include "base/XBuffer.h"
#include "base/XFactory.h"
#include "base/XFileTXT.h"
#include "base/XString.h"

#define FUZZ_CHECK(condition)                                                                \
  do                                                                                         \
  {                                                                                          \
    if (!(condition))                                                                        \
    {                                                                                        \
      std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                          \
    }                                                                                        \
  } while (0)

// Reads the fuzz input from the front: small choices first, the rest as data.
class FUZZINPUT
{
 public:
  FUZZINPUT(const uint8_t* data, size_t size) : data(data), size(size) {}

  uint8_t Byte()
  {
    if (!size)
      return 0;
    size--;
    return *data++;
  }
  // A number below n (n > 0).
  unsigned Below(unsigned n) { return Byte() % n; }
  // At most n bytes taken from the front.
  std::string Take(size_t n)
  {
    if (n > size)
      n = size;
    std::string out((const char*)data, n);
    data += n;
    size -= n;
    return out;
  }
  // A piece whose length the next byte gives.
  std::string Piece() { return Take(Byte()); }
  std::string Rest() { return Take(size); }
  size_t Left() const { return size; }

 private:
  const uint8_t* data;
  size_t size;
};

// Pairs of bytes as 16-bit characters, low byte first; an odd last byte is
// dropped.
inline XSTRING WideText(const std::string& bytes)
{
  XSTRING text;
  std::u16string units;
  for (size_t c = 0; c + 1 < bytes.size(); c += 2)
    units += (char16_t)((uint8_t)bytes[c] | ((uint8_t)bytes[c + 1] << 8));
  if (!units.empty())
    text.Set(units.data(), (int)units.size());
  return text;
}

// Each byte as one character.
inline XSTRING ByteText(const std::string& bytes)
{
  XSTRING text;
  if (!bytes.empty())
    text.Set((const unsigned char*)bytes.data(), (int)bytes.size());
  return text;
}

inline std::u16string Units(const XSTRING& text)
{
  return std::u16string(text.Get(), text.GetSize());
}

// The platform's factory and integer order, as the programs set them.
inline void UsePlatform()
{
  static XWINDOWSFACTORY factory;
  xfactory = &factory;
  XBUFFER::SetHardwareUseLittleEndian(true);
}

// Defines the fuzzer's start-up to install the platform: for targets that
// go through files.
#define FUZZ_USE_PLATFORM()                         \
  extern "C" int LLVMFuzzerInitialize(int*, char***) \
  {                                                  \
    UsePlatform();                                   \
    return 0;                                        \
  }

// The lines a text file holds, every character of each.
inline std::vector<std::u16string> FileLines(XFILETXT& file)
{
  std::vector<std::u16string> lines;
  for (int c = 0; c < file.GetNLines(); c++)
    lines.push_back(Units(*file.GetLine(c)));
  return lines;
}

// The lines a file wrote, read into a fresh file of its kind, decoded and
// written again (with the same indentation): the same lines.
template <class FILE>
void CheckWrittenReadsBack(XFILETXT& written, bool indent)
{
  std::vector<std::u16string> lines = FileLines(written);
  FILE again;
  for (const std::u16string& line : lines)
    FUZZ_CHECK(again.AddLine(XSTRING(line.data(), (int)line.size())));
  FUZZ_CHECK(again.DecodeAllLines());
  FUZZ_CHECK(again.EncodeAllLines(indent));
  FUZZ_CHECK(FileLines(again) == lines);
}

// A folder of this process under /tmp, made once (removed at exit).
inline const std::string& FuzzFolder()
{
  static const std::string folder = []
  {
    char pattern[] = "/tmp/qorfuzzXXXXXX";
    const char* made = mkdtemp(pattern);
    std::string path = made ? made : "/tmp";
    if (made)
    {
      static std::string removal;
      removal = "rm -rf '" + path + "'";
      std::atexit([] { (void)!std::system(removal.c_str()); });
    }
    return path;
  }();
  return folder;
}

// Writes bytes to a file of the fuzz folder; its path.
inline std::string WriteFuzzFile(const std::string& name, const std::string& bytes)
{
  std::string path = FuzzFolder() + "/" + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file)
  {
    if (!bytes.empty())
      std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  return path;
}

inline std::string ReadFuzzFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The same bytes read by a decoder's two paths, from lines and straight from
// the bytes, in the format the input chooses (0 to 5: unknown, the four codes
// and one out of range) and through a file that goes by its own mark: the
// same answers, codes and tree, compared as the lines the tree writes.
template <class FILE>
void CheckSameAsLines(const uint8_t* data, size_t size, int format)
{
  XBUFFER buffer;
  if (size)
    FUZZ_CHECK(buffer.Add(data, (unsigned)size));
  FILE lines;
  FILE direct;
  bool fromlines = lines.AddBufferLines(format, buffer) && lines.DecodeAllLines();
  if (!buffer.GetSize())
    lines.DecodeAllLines();
  bool fromdirect = direct.DecodeBuffer(format, buffer);
  FUZZ_CHECK(fromlines == fromdirect);
  FUZZ_CHECK(lines.GetFormat() == direct.GetFormat() && lines.GetLineEndType() == direct.GetLineEndType());
  lines.EncodeAllLines(false);
  direct.EncodeAllLines(false);
  FUZZ_CHECK(FileLines(lines) == FileLines(direct));

  std::string path = WriteFuzzFile("same.txt", std::string((const char*)data, size));
  FILE read;
  FILE whole;
  if (!read.Open(XPATH(path.c_str())) || !whole.Open(XPATH(path.c_str())))
    return;
  bool fromread = read.ReadAllFile() && read.DecodeAllLines();
  bool fromwhole = whole.ReadAndDecodeAllLines();
  FUZZ_CHECK(fromread == fromwhole);
  FUZZ_CHECK(read.GetFormat() == whole.GetFormat() && read.GetLineEndType() == whole.GetLineEndType());
  read.EncodeAllLines(false);
  whole.EncodeAllLines(false);
  FUZZ_CHECK(FileLines(read) == FileLines(whole));
  read.Close();
  whole.Close();
}
