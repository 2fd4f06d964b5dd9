// Inputs shared by the benchmark pairs: documents and texts made in memory
// from a fixed seed, so every run times the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace benchdata
{

// An indented XML catalogue (declaration, comments, attributes, text,
// character data, empty elements) of at least size bytes, UTF-8.
std::string MakeXML(size_t size);

// An indented JSON document of the same shape: objects, arrays, integers,
// reals, strings, booleans and nulls, at least size bytes, UTF-8.
std::string MakeJSON(size_t size);

// Running text mixing ASCII, Latin, Greek, symbols and CJK characters (all
// within the basic multilingual plane), at least size bytes of UTF-8.
std::string MakeUTF8Text(size_t size);

// A file made once by the ffmpeg command from its own generators: the path
// of /tmp/<stem>-<process id><extension> made from the arguments (inputs,
// codecs), or empty when ffmpeg is missing or fails.
std::string MakeWithFFmpeg(const std::string& stem, const std::string& extension, const std::string& arguments);

// A small deterministic generator.
class SEQUENCE
{
 public:
  explicit SEQUENCE(uint32_t seed) : state(seed) {}
  uint32_t Next()
  {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  uint32_t Below(uint32_t n) { return Next() % n; }

 private:
  uint32_t state;
};

}  // namespace benchdata
