// XSTRING against plain C and C++ doing the same work: Format of a mixed line
// against snprintf into a char buffer, and UTF-8 decoding and encoding
// against a straightforward loop over std::string / std::u16string with the
// same rules (characters of the basic multilingual plane, longer sequences
// read as '?'). The texts: one short line, and 64 KB of running text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "BenchData.h"
#include "base/XString.h"

namespace
{

// ---- Format -------------------------------------------------------------

const XCHAR* const kOursMask = u"%s: item %d of %d, id %08X, size %-8u|, value %g, ratio %f, mark %c, total %lld";
// The same conversions as kOursMask in narrow characters, so with equal arguments both sides
// should print identical text.
const char* const kReferenceMask = "%s: item %d of %d, id %08X, size %-8u|, value %g, ratio %f, mark %c, total %lld";

// The same line from both sides for one counter value; the label shows a
// difference in what they print.
void CheckSameFormat(benchmark::State& state)
{
  XSTRING ours;
  // The int64_t cast gives %lld a 64-bit argument. By snprintf's rules the expected line is
  // "renderer: item 7 of 1200, id 0000BEEF, size 4096    |, value 3.25, ratio 0.625000, mark x,
  // total 123456789012", where %-8u pads 4096 with four spaces on the right.
  ours.Format(kOursMask, u"renderer", 7, 1200, 0xBEEFu, 4096u, 3.25, 0.625, 'x', (int64_t)123456789012LL);
  char reference[256];
  snprintf(reference, sizeof(reference), kReferenceMask, "renderer", 7, 1200, 0xBEEFu, 4096u, 3.25, 0.625, 'x',
           123456789012LL);
  // Each XCHAR unit is cut to its low byte. The expected line is all ASCII, so no character is
  // lost and the comparison stays exact.
  std::string narrowed;
  for (uint32_t c = 0; c < ours.GetSize(); c++)
    narrowed += (char)ours.Get()[c];
  if (narrowed != reference)
    state.SetLabel("output differs: ours \"" + narrowed + "\", reference \"" + reference + "\"");
}

void FormatOurs(benchmark::State& state)
{
  CheckSameFormat(state);
  XSTRING line;
  int counter = 0;
  for (auto _ : state)
  {
    // The counter changes the item, id, value and total on every pass, so no call formats the same
    // input twice. The unsigned product wraps modulo 2^32.
    counter++;
    line.Format(kOursMask, u"renderer", counter, 1200, (unsigned)counter * 2654435761u, 4096u, counter * 0.5, 0.625,
                'x', (int64_t)counter * 1000003);
    benchmark::DoNotOptimize(line.Get());
  }
}

void FormatReference(benchmark::State& state)
{
  CheckSameFormat(state);
  char line[256];
  int counter = 0;
  for (auto _ : state)
  {
    counter++;
    snprintf(line, sizeof(line), kReferenceMask, "renderer", counter, 1200, (unsigned)counter * 2654435761u, 4096u,
             counter * 0.5, 0.625, 'x', (long long)counter * 1000003);
    benchmark::DoNotOptimize(line);
    // The buffer is a local array, so ClobberMemory keeps the bytes snprintf wrote from being
    // treated as unused.
    benchmark::ClobberMemory();
  }
}

// ---- UTF-8 --------------------------------------------------------------

const std::string& Text(int64_t size)
{
  // Both texts are built on the first call, whichever size is asked for, and kept for the
  // program's life.
  static const std::string shortText = benchdata::MakeUTF8Text(100);
  static const std::string longText = benchdata::MakeUTF8Text(64 * 1024);
  // Any size up to 100 takes the short text and anything larger the 64 KB one. The registered
  // sizes are 100 and 65536.
  return size <= 100 ? shortText : longText;
}

// Decodes by the lead byte. A byte below 0x80 gives one unit. A lead from 0xC0 to 0xDF with one
// byte after it gives 11 bits, and a lead from 0xE0 to 0xEF with two bytes after it gives 16 bits.
// Anything else, including a lead without enough bytes left, becomes '?' and moves one byte on.
// Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
std::u16string DecodeReference(const std::string& text)
{
  const unsigned char* bytes = (const unsigned char*)text.data();
  size_t n = text.size();
  std::u16string out;
  out.reserve(n);
  for (size_t c = 0; c < n;)
  {
    unsigned b = bytes[c];
    if (b < 0x80)
    {
      out.push_back((char16_t)b);
      c++;
    }
    else if (b >= 0xC0 && b < 0xE0 && c + 1 < n)
    {
      out.push_back((char16_t)(((b & 0x1F) << 6) | (bytes[c + 1] & 0x3F)));
      c += 2;
    }
    else if (b >= 0xE0 && b < 0xF0 && c + 2 < n)
    {
      out.push_back((char16_t)(((b & 0x0F) << 12) | ((bytes[c + 1] & 0x3F) << 6) | (bytes[c + 2] & 0x3F)));
      c += 3;
    }
    else
    {
      out.push_back(u'?');
      c++;
    }
  }
  return out;
}

// The inverse of DecodeReference: one byte below 0x80, two below 0x800, otherwise three. Example:
// U+00E9 gives 0xC0 | (0xE9 >> 6) = 0xC3, then 0x80 | 0x29 = 0xA9.
std::string EncodeReference(const std::u16string& text)
{
  std::string out;
  out.reserve(text.size());
  for (char16_t ch : text)
  {
    if (ch < 0x80)
    {
      out.push_back((char)ch);
    }
    else if (ch < 0x800)
    {
      out.push_back((char)(0xC0 | (ch >> 6)));
      out.push_back((char)(0x80 | (ch & 0x3F)));
    }
    else
    {
      out.push_back((char)(0xE0 | (ch >> 12)));
      out.push_back((char)(0x80 | ((ch >> 6) & 0x3F)));
      out.push_back((char)(0x80 | (ch & 0x3F)));
    }
  }
  return out;
}

// Both decoders give the same characters and both encoders the original
// bytes back; otherwise the label says so.
void CheckSameUTF8(benchmark::State& state, const std::string& text)
{
  XSTRING ours;
  ours.ConvertFromUTF8((const unsigned char*)text.data(), (int)text.size());
  std::u16string reference = DecodeReference(text);
  std::u16string oursText(ours.Get(), ours.GetSize());
  // Sized one byte beyond the count GetSizeConvertToUTF8 reports, then cut to the number of bytes
  // ConvertToUTF8 says it wrote.
  std::string encoded(ours.GetSizeConvertToUTF8() + 1, '\0');
  int written = 0;
  ours.ConvertToUTF8((unsigned char*)encoded.data(), written);
  encoded.resize(written);
  // Three checks: our decoding equals the reference decoding, our encoding gives back the original
  // bytes, and the reference round trip does too.
  if (oursText != reference || encoded != text || EncodeReference(reference) != text)
    state.SetLabel("conversions differ");
}

void UTF8DecodeOurs(benchmark::State& state)
{
  const std::string& text = Text(state.range(0));
  CheckSameUTF8(state, text);
  for (auto _ : state)
  {
    XSTRING decoded;
    decoded.ConvertFromUTF8((const unsigned char*)text.data(), (int)text.size());
    benchmark::DoNotOptimize(decoded.Get());
  }
  // Both decode and encode count the UTF-8 input size, so all four throughput figures line up per
  // source byte.
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}

void UTF8DecodeReference(benchmark::State& state)
{
  const std::string& text = Text(state.range(0));
  CheckSameUTF8(state, text);
  for (auto _ : state)
  {
    std::u16string decoded = DecodeReference(text);
    benchmark::DoNotOptimize(decoded.data());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}

void UTF8EncodeOurs(benchmark::State& state)
{
  const std::string& text = Text(state.range(0));
  CheckSameUTF8(state, text);
  // Decoded once outside the loop, so only sizing, allocation and encoding are timed.
  XSTRING source;
  source.ConvertFromUTF8((const unsigned char*)text.data(), (int)text.size());
  for (auto _ : state)
  {
    int needed = source.GetSizeConvertToUTF8();
    std::unique_ptr<unsigned char[]> encoded(new unsigned char[needed + 1]);
    int written = 0;
    source.ConvertToUTF8(encoded.get(), written);
    benchmark::DoNotOptimize(encoded.get());
    benchmark::DoNotOptimize(written);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}

void UTF8EncodeReference(benchmark::State& state)
{
  const std::string& text = Text(state.range(0));
  CheckSameUTF8(state, text);
  std::u16string source = DecodeReference(text);
  for (auto _ : state)
  {
    std::string encoded = EncodeReference(source);
    benchmark::DoNotOptimize(encoded.data());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}

// The lambda runs during static initialisation, so every benchmark is registered before main runs
// them. Each UTF-8 benchmark is registered once for each of the two text sizes.
const bool registered = []
{
  benchmark::RegisterBenchmark("Format/ours", FormatOurs);
  benchmark::RegisterBenchmark("Format/reference", FormatReference);
  for (int64_t size : {100, 64 * 1024})
  {
    benchmark::RegisterBenchmark("UTF8Decode/ours", UTF8DecodeOurs)->Arg(size);
    benchmark::RegisterBenchmark("UTF8Decode/reference", UTF8DecodeReference)->Arg(size);
    benchmark::RegisterBenchmark("UTF8Encode/ours", UTF8EncodeOurs)->Arg(size);
    benchmark::RegisterBenchmark("UTF8Encode/reference", UTF8EncodeReference)->Arg(size);
  }
  return true;
}();

}  // namespace
