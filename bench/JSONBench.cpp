// JSON decoding: XFILEJSON against RapidJSON's DOM, both from the same UTF-8
// bytes already in memory to a tree. "ours" starts from the bytes (decoded
// straight, as a read file is); "ours_lines" starts from lines already held,
// the line set-up not timed.
#include <benchmark/benchmark.h>

#include <rapidjson/document.h>
#include <string>
#include <vector>

#include "BenchData.h"
#include "DecodeBench.h"
#include "base/XBuffer.h"
#include "base/XFileJSON.h"

namespace
{

constexpr size_t kDocumentSize = 20 * 1024 * 1024;

const std::string& Document()
{
  static const std::string document = benchdata::MakeJSON(kDocumentSize);
  return document;
}

XBUFFER& DocumentBuffer()
{
  static XBUFFER buffer;
  return benchdata::HeldBytes(buffer, Document());
}

// Every value below the root, members and array elements alike.
int CountOurs(XFILEJSONOBJECT* root)
{
  int count = 0;
  std::vector<XFILEJSONOBJECT*> pending;
  if (root)
    pending.push_back(root);
  while (!pending.empty())
  {
    XFILEJSONOBJECT* container = pending.back();
    pending.pop_back();
    XVECTOR<XFILEJSONVALUE*>& values = container->GetValues();
    for (uint32_t c = 0; c < values.GetSize(); c++)
    {
      XFILEJSONVALUE* value = values.Get(c);
      count++;
      if (value->GetType() == XFILEJSONVALUETYPE_OBJECT || value->GetType() == XFILEJSONVALUETYPE_ARRAY)
        pending.push_back((XFILEJSONOBJECT*)value->GetValuePointer());
    }
  }
  return count;
}

int CountReference(const rapidjson::Value& value)
{
  int count = 0;
  if (value.IsObject())
  {
    for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member)
      count += 1 + CountReference(member->value);
  }
  else if (value.IsArray())
  {
    for (auto element = value.Begin(); element != value.End(); ++element)
      count += 1 + CountReference(*element);
  }
  return count;
}

// Decodes once on both sides before timing: a failed decode stops the
// benchmark, differing value counts are shown beside its time.
bool CheckSameWork(benchmark::State& state)
{
  XFILEJSON ours;
  bool decoded = ours.DecodeBuffer(XFILETXTFORMAT_UTF8, DocumentBuffer());
  rapidjson::Document reference;
  reference.Parse(Document().data(), Document().size());
  if (!decoded || reference.HasParseError())
  {
    state.SkipWithError(!decoded ? "XFILEJSON failed to decode the document" : "RapidJSON failed to parse the document");
    return false;
  }
  int oursCount = CountOurs(ours.GetRoot());
  int referenceCount = CountReference(reference);
  benchdata::ShowCounts(state, "values", oursCount, referenceCount);
  return true;
}

void JSONDecodeOurs(benchmark::State& state)
{
  if (!CheckSameWork(state))
    return;
  benchdata::DecodeFromBytes<XFILEJSON>(state, Document(), DocumentBuffer());
}

void JSONDecodeOursLines(benchmark::State& state)
{
  if (!CheckSameWork(state))
    return;
  benchdata::DecodeFromLines<XFILEJSON>(state, Document(), DocumentBuffer());
}

void JSONDecodeReference(benchmark::State& state)
{
  if (!CheckSameWork(state))
    return;
  for (auto _ : state)
  {
    rapidjson::Document document;
    document.Parse(Document().data(), Document().size());
    benchmark::DoNotOptimize(document.HasParseError());
    benchmark::DoNotOptimize(&document);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)Document().size());
}

const bool registered = []
{
  benchmark::RegisterBenchmark("JSONDecode/ours", JSONDecodeOurs)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("JSONDecode/ours_lines", JSONDecodeOursLines)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("JSONDecode/reference", JSONDecodeReference)->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
