// Our side of the decoding pairs, shared by the text-file decoders
// (XFILEJSON, XFILEXML): the same UTF-8 document timed from its bytes
// (decoded straight, as a read file is) or from lines already held (the line
// set-up not timed).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "base/XBuffer.h"
#include "base/XFileTXT.h"

namespace benchdata
{

// The document's bytes in buffer, copied in the first time it is asked for.
inline XBUFFER& HeldBytes(XBUFFER& buffer, const std::string& document)
{
  if (buffer.IsEmpty())
    buffer.Add((const unsigned char*)document.data(), (unsigned)document.size());
  return buffer;
}

// Shows the reference's count beside the time, and both counts in the label
// when the two sides did not find the same number of things.
inline void ShowCounts(benchmark::State& state, const std::string& what, int ours, int reference)
{
  state.counters[what] = reference;
  if (ours != reference)
    state.SetLabel(what + " differ: ours " + std::to_string(ours) + ", reference " + std::to_string(reference));
}

// Decodes the document from its bytes, once per iteration (the tree freed
// with the decoder).
template <class DECODER>
void DecodeFromBytes(benchmark::State& state, const std::string& document, XBUFFER& bytes)
{
  for (auto _ : state)
  {
    DECODER decoder;
    benchmark::DoNotOptimize(decoder.DecodeBuffer(XFILETXTFORMAT_UTF8, bytes));
    benchmark::DoNotOptimize(decoder.GetRoot());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)document.size());
}

// Decodes the document from lines already held; only the decoding and the
// decoder's deletion are timed.
template <class DECODER>
void DecodeFromLines(benchmark::State& state, const std::string& document, XBUFFER& bytes)
{
  XFILETXT source;
  source.AddBufferLines(XFILETXTFORMAT_UTF8, bytes);
  for (auto _ : state)
  {
    state.PauseTiming();
    DECODER* decoder = new DECODER();
    for (int c = 0; c < source.GetNLines(); c++)
      decoder->AddLine(*source.GetLine(c));
    state.ResumeTiming();
    benchmark::DoNotOptimize(decoder->DecodeAllLines());
    benchmark::DoNotOptimize(decoder->GetRoot());
    delete decoder;
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)document.size());
}

}  // namespace benchdata
