// XBUFFER typed integers against a plain byte loop over a std::vector: N
// 32-bit values written most significant byte first (Add), then read back
// either by extracting each from the front (Extract, which consumes the
// buffer) or by reading on from the position (Get). The byte loop does the
// same shifts by hand. main sets the buffers' integer order to big endian.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BenchData.h"
#include "base/XBuffer.h"

namespace
{

std::vector<uint32_t> Values(int64_t count)
{
  benchdata::SEQUENCE sequence(99);
  std::vector<uint32_t> values((size_t)count);
  for (uint32_t& value : values)
    value = sequence.Next() * 2654435761u;
  return values;
}

std::vector<unsigned char> EncodeReference(const std::vector<uint32_t>& values)
{
  std::vector<unsigned char> bytes;
  for (uint32_t value : values)
  {
    bytes.push_back((unsigned char)(value >> 24));
    bytes.push_back((unsigned char)(value >> 16));
    bytes.push_back((unsigned char)(value >> 8));
    bytes.push_back((unsigned char)value);
  }
  return bytes;
}

uint64_t SumReference(const std::vector<unsigned char>& bytes)
{
  uint64_t sum = 0;
  for (size_t c = 0; c + 4 <= bytes.size(); c += 4)
    sum += ((uint32_t)bytes[c] << 24) | ((uint32_t)bytes[c + 1] << 16) | ((uint32_t)bytes[c + 2] << 8) | bytes[c + 3];
  return sum;
}

void FillOurs(XBUFFER& buffer, const std::vector<uint32_t>& values)
{
  for (uint32_t value : values)
    buffer.Add(value);
}

// The buffer holds the same bytes as the byte loop writes; otherwise the
// label says so.
void CheckSameBytes(benchmark::State& state, const std::vector<uint32_t>& values)
{
  XBUFFER ours;
  FillOurs(ours, values);
  std::vector<unsigned char> reference = EncodeReference(values);
  if (ours.GetSize() != reference.size() || !ours.Compare(reference.data(), (unsigned)reference.size()))
    state.SetLabel("bytes differ");
}

void AddOurs(benchmark::State& state)
{
  std::vector<uint32_t> values = Values(state.range(0));
  CheckSameBytes(state, values);
  for (auto _ : state)
  {
    XBUFFER buffer;
    FillOurs(buffer, values);
    benchmark::DoNotOptimize(buffer.Get());
  }
  state.SetItemsProcessed((int64_t)state.iterations() * state.range(0));
}

void AddReference(benchmark::State& state)
{
  std::vector<uint32_t> values = Values(state.range(0));
  CheckSameBytes(state, values);
  for (auto _ : state)
  {
    std::vector<unsigned char> bytes = EncodeReference(values);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetItemsProcessed((int64_t)state.iterations() * state.range(0));
}

// The refill of the consumed buffer is not timed.
void ExtractOurs(benchmark::State& state)
{
  std::vector<uint32_t> values = Values(state.range(0));
  CheckSameBytes(state, values);
  std::vector<unsigned char> bytes = EncodeReference(values);
  XBUFFER buffer;
  for (auto _ : state)
  {
    state.PauseTiming();
    buffer.Add(bytes.data(), (unsigned)bytes.size());
    state.ResumeTiming();
    uint64_t sum = 0;
    uint32_t value = 0;
    while (buffer.Extract(value))
      sum += value;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed((int64_t)state.iterations() * state.range(0));
}

void GetOurs(benchmark::State& state)
{
  std::vector<uint32_t> values = Values(state.range(0));
  CheckSameBytes(state, values);
  XBUFFER buffer;
  FillOurs(buffer, values);
  for (auto _ : state)
  {
    buffer.ResetPosition();
    uint64_t sum = 0;
    uint32_t value = 0;
    while (buffer.Get(value))
      sum += value;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed((int64_t)state.iterations() * state.range(0));
}

void ReadReference(benchmark::State& state)
{
  std::vector<uint32_t> values = Values(state.range(0));
  CheckSameBytes(state, values);
  std::vector<unsigned char> bytes = EncodeReference(values);
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(bytes.data());
    benchmark::DoNotOptimize(SumReference(bytes));
  }
  state.SetItemsProcessed((int64_t)state.iterations() * state.range(0));
}

const bool registered = []
{
  // 64 KB, 1 MB and 4 MB of values: the time per value stays the same when
  // building and draining are linear in the size.
  for (int64_t count : {16384, 262144, 1048576})
  {
    benchmark::RegisterBenchmark("XBufferAdd/ours", AddOurs)->Arg(count);
    benchmark::RegisterBenchmark("XBufferAdd/reference", AddReference)->Arg(count);
    benchmark::RegisterBenchmark("XBufferExtract/ours", ExtractOurs)->Arg(count);
    benchmark::RegisterBenchmark("XBufferExtract/reference", ReadReference)->Arg(count);
    benchmark::RegisterBenchmark("XBufferGet/ours", GetOurs)->Arg(count);
    benchmark::RegisterBenchmark("XBufferGet/reference", ReadReference)->Arg(count);
  }
  return true;
}();

}  // namespace
