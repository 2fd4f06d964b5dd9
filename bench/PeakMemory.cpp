/*
 * Measures the memory and time of one document load per process run. RunPeakMemory picks a case by
 * its name and builds the input before anything is measured, so the input's own memory counts in
 * the starting resident size rather than in the peak. Measure then clears the kernel's high-water
 * mark, reads the resident size, runs the load, reads the high-water mark, and runs the unload.
 * Each load lambda leaves its tree in a pointer captured by reference, and the unload lambda frees
 * it only after the peak has been read.
 */
#include "PeakMemory.h"

#include <pugixml.hpp>
#include <rapidjson/document.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include <sys/resource.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include "BenchData.h"
#include "FBXLoadBench.h"
#include "base/XBuffer.h"
#include "base/XFileJSON.h"
#include "base/XFileXML.h"

namespace
{

constexpr size_t kDocumentSize = 20 * 1024 * 1024;

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
long long StatusBytes(const char* field)
{
  std::ifstream status("/proc/self/status");
  std::string line;
  size_t n = std::strlen(field);
  while (std::getline(status, line))
  {
    // The ':' check makes a field whose name only begins with the same letters not match. The
    // value is in kB: stoll skips the spaces and stops at " kB", so "VmRSS:   120 kB" gives
    // 122880.
    if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
      return std::stoll(line.substr(n + 1)) * 1024;
  }
  // The result is -1 when the file cannot be read or has no such field.
  return -1;
}

// Resets the high-water mark to the resident size now.
void ClearPeak()
{
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

double Milliseconds(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Processor time of the process so far (user and system, page faults
// included), in milliseconds: steadier than wall time on a shared machine.
double ProcessorMilliseconds()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Converts a timeval to milliseconds, for example 2 s and 500000 µs to 2500.0.
  auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Loads with load() (which keeps what it made), frees with unload(), and
// prints the peak the load added over what the process held before it, the
// wall time of both and the processor time of the load.
int Measure(const char* name, size_t input, const std::function<void()>& load, const std::function<void()>& unload)
{
  // Clearing must come before the VmRSS read, so that the later VmHWM reflects only what the load
  // raises from here, not earlier peaks such as building the document.
  ClearPeak();
  long long before = StatusBytes("VmRSS");
  double cpustart = ProcessorMilliseconds();
  auto start = std::chrono::steady_clock::now();
  load();
  double loadms = Milliseconds(start);
  double loadcpu = ProcessorMilliseconds() - cpustart;
  long long peak = StatusBytes("VmHWM");
  start = std::chrono::steady_clock::now();
  unload();
  double freems = Milliseconds(start);
  // peak - before is the most the load added at any moment over what was resident just before it,
  // which may be more than it holds at the end.
  std::printf("peak %s %lld input %zu load %.1f free %.1f cpu %.1f\n", name, peak - before, input, loadms, freems,
              loadcpu);
  return 0;
}

}  // namespace

int RunPeakMemory(const char* name)
{
  std::string which = name;
  if (which == "xml_ours" || which == "json_ours")
  {
    bool xml = which == "xml_ours";
    std::string document = xml ? benchdata::MakeXML(kDocumentSize) : benchdata::MakeJSON(kDocumentSize);
    XBUFFER bytes;
    // The bytes are copied into the buffer outside the measurement, so the decoder's peak excludes
    // this copy.
    bytes.Add((const unsigned char*)document.data(), (unsigned)document.size());
    // file is set by the load lambda and deleted by the unload lambda through this base pointer.
    XFILETXT* file = nullptr;
    return Measure(
        name, document.size(),
        [&]
        {
          if (xml)
          {
            XFILEXML* decoder = new XFILEXML();
            decoder->DecodeBuffer(XFILETXTFORMAT_UTF8, bytes);
            file = decoder;
          }
          else
          {
            XFILEJSON* decoder = new XFILEJSON();
            decoder->DecodeBuffer(XFILETXTFORMAT_UTF8, bytes);
            file = decoder;
          }
        },
        [&] { delete file; });
  }
  if (which == "xml_reference")
  {
    std::string document = benchdata::MakeXML(kDocumentSize);
    pugi::xml_document* tree = nullptr;
    return Measure(
        name, document.size(),
        [&]
        {
          tree = new pugi::xml_document();
          // The extra flags also keep comment and declaration nodes in the tree.
          tree->load_buffer(document.data(), document.size(),
                            pugi::parse_default | pugi::parse_comments | pugi::parse_declaration,
                            pugi::encoding_utf8);
        },
        [&] { delete tree; });
  }
  if (which == "json_reference")
  {
    std::string document = benchdata::MakeJSON(kDocumentSize);
    rapidjson::Document* tree = nullptr;
    return Measure(
        name, document.size(),
        [&]
        {
          tree = new rapidjson::Document();
          tree->Parse(document.data(), document.size());
        },
        [&] { delete tree; });
  }
  if (which == "fbx_ours")
  {
    const std::string& path = fbxbench::LargeScene();
    GRPOBJECT* object = nullptr;
    return Measure(
        name, fbxbench::LargeSceneSize(), [&] { object = fbxbench::LoadOurs(path); },
        [&] { fbxbench::FreeOurs(object); });
  }
  if (which == "fbx_reference")
  {
    const std::string& path = fbxbench::LargeScene();
    Assimp::Importer* importer = nullptr;
    return Measure(
        name, fbxbench::LargeSceneSize(),
        [&]
        {
          importer = new Assimp::Importer();
          // Flags 0 request no Assimp post-processing steps.
          importer->ReadFile(path, 0);
        },
        [&] { delete importer; });
  }
  // Any other name prints to stderr and returns 1 without measuring.
  std::fprintf(stderr, "unknown case %s\n", name);
  return 1;
}
