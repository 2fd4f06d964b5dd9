// XML decoding: XFILEXML against pugixml, both from the same UTF-8 bytes
// already in memory to a tree, comments and declaration kept on both sides.
// "ours" starts from the bytes (decoded straight, as a read file is);
// "ours_lines" starts from lines already held, the line set-up not timed.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>
#include <string>
#include <vector>

#include "BenchData.h"
#include "DecodeBench.h"
#include "base/XBuffer.h"
#include "base/XFileXML.h"

namespace
{

constexpr size_t kDocumentSize = 20 * 1024 * 1024;
constexpr unsigned kPugiFlags = pugi::parse_default | pugi::parse_comments | pugi::parse_declaration;

const std::string& Document()
{
  static const std::string document = benchdata::MakeXML(kDocumentSize);
  return document;
}

XBUFFER& DocumentBuffer()
{
  static XBUFFER buffer;
  return benchdata::HeldBytes(buffer, Document());
}

int CountOurs(XFILEXMLELEMENT* root)
{
  int count = 0;
  std::vector<XFILEXMLELEMENT*> pending;
  if (root)
    pending.push_back(root);
  while (!pending.empty())
  {
    XFILEXMLELEMENT* element = pending.back();
    pending.pop_back();
    if (element->GetType() == XFILEXMLELEMENTTYPE_NORMAL)
      count++;
    for (int c = 0; c < element->GetNElements(); c++)
      pending.push_back(element->GetElement(c));
  }
  return count;
}

int CountReference(const pugi::xml_node& node)
{
  int count = node.type() == pugi::node_element ? 1 : 0;
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
    count += CountReference(child);
  return count;
}

// Decodes once on both sides before timing: a failed decode stops the
// benchmark, differing element counts are shown beside its time.
bool CheckSameWork(benchmark::State& state)
{
  XFILEXML ours;
  bool decoded = ours.DecodeBuffer(XFILETXTFORMAT_UTF8, DocumentBuffer());
  pugi::xml_document reference;
  pugi::xml_parse_result result =
      reference.load_buffer(Document().data(), Document().size(), kPugiFlags, pugi::encoding_utf8);
  if (!decoded || !result)
  {
    state.SkipWithError(!decoded ? "XFILEXML failed to decode the document" : "pugixml failed to load the document");
    return false;
  }
  int oursCount = CountOurs(ours.GetRoot());
  int referenceCount = CountReference(reference);
  benchdata::ShowCounts(state, "elements", oursCount, referenceCount);
  return true;
}

void XMLDecodeOurs(benchmark::State& state)
{
  if (!CheckSameWork(state))
    return;
  benchdata::DecodeFromBytes<XFILEXML>(state, Document(), DocumentBuffer());
}

void XMLDecodeOursLines(benchmark::State& state)
{
  if (!CheckSameWork(state))
    return;
  benchdata::DecodeFromLines<XFILEXML>(state, Document(), DocumentBuffer());
}

void XMLDecodeReference(benchmark::State& state)
{
  if (!CheckSameWork(state))
    return;
  for (auto _ : state)
  {
    pugi::xml_document document;
    benchmark::DoNotOptimize(
        document.load_buffer(Document().data(), Document().size(), kPugiFlags, pugi::encoding_utf8));
    benchmark::DoNotOptimize(document.first_child());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)Document().size());
}

const bool registered = []
{
  benchmark::RegisterBenchmark("XMLDecode/ours", XMLDecodeOurs)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("XMLDecode/ours_lines", XMLDecodeOursLines)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("XMLDecode/reference", XMLDecodeReference)->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
