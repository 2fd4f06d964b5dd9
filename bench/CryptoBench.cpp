// Hashes, ciphers and compressors of the data-I/O layer against OpenSSL's
// library and zlib on the same megabyte buffers: MD5, SHA-1, SHA-256 and
// Whirlpool digests, AES-128 in CBC and CTR, CRC-32, and the compressors
// (ours over zlib's compress2 at the default level). Throughput is set in
// bytes, so the ratios compare speeds directly.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <openssl/provider.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "BenchData.h"
#include "base/XBuffer.h"
#include "dataio/CipherAES.h"
#include "dataio/CompressGZ.h"
#include "dataio/CompressLZRW1KH.h"
#include "dataio/CompressLZW.h"
#include "dataio/CompressZIP.h"
#include "dataio/HashCRC32.h"
#include "dataio/HashMD5.h"
#include "dataio/HashSHA1.h"
#include "dataio/HashSHA2.h"
#include "dataio/HashWhirlpool.h"

namespace
{
// Every digest, cipher and compressor here works on buffers of this many bytes (1,048,576), and
// Throughput reports rates in the same bytes.
const size_t MEGABYTE = 1 << 20;

const std::vector<unsigned char>& RandomMegabyte()
{
  // Built on the first call and then shared by every hash and cipher benchmark. Seed 7 means each
  // run processes the same bytes. Each byte keeps the low 8 bits of Next.
  static std::vector<unsigned char> bytes = [] {
    benchdata::SEQUENCE sequence(7);
    std::vector<unsigned char> b(MEGABYTE);
    for (auto& c : b)
      c = (unsigned char)sequence.Next();
    return b;
  }();
  return bytes;
}

// Text-like data that compresses as documents do.
const std::vector<unsigned char>& TextMegabyte()
{
  static std::vector<unsigned char> bytes = [] {
    // MakeXML returns at least MEGABYTE bytes, so begin() + MEGABYTE stays inside the string. The
    // cut gives the compressors exactly one megabyte, the same size the hashes take.
    std::string text = benchdata::MakeXML(MEGABYTE);
    return std::vector<unsigned char>(text.begin(), text.begin() + MEGABYTE);
  }();
  return bytes;
}

void Throughput(benchmark::State& state, size_t bytes)
{
  // Multiplies the bytes per iteration by the iteration count so the library reports a rate. For
  // example, 200 iterations over 1 MB report 200 MiB processed.
  state.SetBytesProcessed((int64_t)(state.iterations() * bytes));
}

void OursHash(benchmark::State& state, const std::function<HASH*()>& make)
{
  const auto& data = RandomMegabyte();
  // The factory's heap object is owned here, so each hash benchmark builds one hasher outside the
  // timed loop and frees it on return.
  std::unique_ptr<HASH> hash(make());
  for (auto _ : state)
  {
    // Each iteration resets the result and then hashes the whole megabyte. Passing GetResult to
    // DoNotOptimize keeps the digest from being optimised away.
    hash->ResetResult();
    hash->Do(data.data(), (int)data.size());
    benchmark::DoNotOptimize(hash->GetResult());
  }
  Throughput(state, data.size());
}

void ReferenceHash(benchmark::State& state, const char* name)
{
  // Both providers are loaded once per process. Whirlpool lives in OpenSSL's legacy provider, and
  // once a provider is loaded explicitly the default one is no longer loaded on its own, so it is
  // loaded as well.
  static OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
  static OSSL_PROVIDER* standard = OSSL_PROVIDER_load(nullptr, "default");
  (void)legacy;
  (void)standard;
  const auto& data = RandomMegabyte();
  // The digest is fetched once, outside the timed loop, so lookup is not timed. A provider without
  // the digest yields null, and the benchmark is skipped rather than timed.
  EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
  if (!md)
  {
    state.SkipWithError("digest not available");
    return;
  }
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length;
  for (auto _ : state)
  {
    // EVP_Digest does init, update and final in one call, so every iteration hashes the megabyte
    // from scratch.
    EVP_Digest(data.data(), data.size(), out, &length, md, nullptr);
    benchmark::DoNotOptimize(out);
  }
  EVP_MD_free(md);
  Throughput(state, data.size());
}

void BM_MD5Ours(benchmark::State& s) { OursHash(s, [] { return new HASHMD5(); }); }
void BM_MD5Reference(benchmark::State& s) { ReferenceHash(s, "MD5"); }
void BM_SHA1Ours(benchmark::State& s) { OursHash(s, [] { return new HASHSHA1(); }); }
void BM_SHA1Reference(benchmark::State& s) { ReferenceHash(s, "SHA1"); }
void BM_SHA256Ours(benchmark::State& s) { OursHash(s, [] { return new HASHSHA2(HASHSHA2TYPE_256); }); }
void BM_SHA256Reference(benchmark::State& s) { ReferenceHash(s, "SHA256"); }
void BM_WhirlpoolOurs(benchmark::State& s) { OursHash(s, [] { return new HASHWHIRLPOOL(); }); }
void BM_WhirlpoolReference(benchmark::State& s) { ReferenceHash(s, "WHIRLPOOL"); }
void BM_CRC32Ours(benchmark::State& s)
{
  const auto& data = RandomMegabyte();
  HASHCRC32 crc;
  for (auto _ : s)
  {
    crc.ResetResult();
    crc.Do(data.data(), (int)data.size());
    benchmark::DoNotOptimize(crc.GetResultCRC32());
  }
  Throughput(s, data.size());
}
void BM_CRC32Reference(benchmark::State& s)
{
  const auto& data = RandomMegabyte();
  for (auto _ : s)
    benchmark::DoNotOptimize(crc32(0, data.data(), (uInt)data.size()));
  Throughput(s, data.size());
}

void OursAES(benchmark::State& state, CIPHERCHAININGMODE mode)
{
  const auto& data = RandomMegabyte();
  CIPHERKEYSYMMETRICAL key;
  // The key is the first 16 bytes of the random megabyte and the IV the next 16, the same bytes
  // ReferenceAES passes to EVP_EncryptInit_ex.
  key.Set(data.data(), 16);
  CIPHERAES aes;
  aes.SetKey(&key);
  aes.SetChainingMode(mode);
  aes.SetInitVector(data.data() + 16, 16);
  for (auto _ : state)
  {
    // One megabyte is 65,536 whole 16-byte blocks, so no partial block is left to pad.
    aes.Cipher(data.data(), (int)data.size());
    benchmark::DoNotOptimize(aes.GetResult()->Get());
  }
  Throughput(state, data.size());
}

void ReferenceAES(benchmark::State& state, const EVP_CIPHER* cipher)
{
  const auto& data = RandomMegabyte();
  std::vector<unsigned char> out(data.size() + 32);
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  for (auto _ : state)
  {
    int length = 0, last = 0;
    // Initialising inside the loop restarts every iteration from the same key and IV. Padding is
    // switched off after each init, and because the input is whole blocks, EVP_EncryptFinal_ex
    // adds nothing.
    EVP_EncryptInit_ex(context, cipher, nullptr, data.data(), data.data() + 16);
    EVP_CIPHER_CTX_set_padding(context, 0);
    EVP_EncryptUpdate(context, out.data(), &length, data.data(), (int)data.size());
    EVP_EncryptFinal_ex(context, out.data() + length, &last);
    benchmark::DoNotOptimize(out.data());
  }
  EVP_CIPHER_CTX_free(context);
  Throughput(state, data.size());
}

void BM_AES128CBCOurs(benchmark::State& s) { OursAES(s, CIPHERCHAININGMODE_CBC); }
void BM_AES128CBCReference(benchmark::State& s) { ReferenceAES(s, EVP_aes_128_cbc()); }
void BM_AES128CTROurs(benchmark::State& s) { OursAES(s, CIPHERCHAININGMODE_CTR); }
void BM_AES128CTRReference(benchmark::State& s) { ReferenceAES(s, EVP_aes_128_ctr()); }

template <typename COMPRESSOR>
void OursCompress(benchmark::State& state)
{
  const auto& data = TextMegabyte();
  COMPRESSOR compressor;
  XBUFFER target;
  for (auto _ : state)
  {
    // The target is resized before each compression to the input size plus 1024 bytes.
    target.Resize((unsigned int)data.size() + 1024);
    compressor.Compress(data.data(), (int)data.size(), &target);
    benchmark::DoNotOptimize(target.Get());
  }
  // Ratio is the target's size after the last iteration divided by the input. For example, 262,144
  // bytes left gives 0.25.
  state.counters["ratio"] = (double)target.GetSize() / (double)data.size();
  Throughput(state, data.size());
}

void ReferenceCompress(benchmark::State& state)
{
  const auto& data = TextMegabyte();
  // compressBound is zlib's worst-case output size, so compress2 cannot run out of room at any
  // level.
  std::vector<unsigned char> out(compressBound((uLong)data.size()));
  uLongf length = 0;
  for (auto _ : state)
  {
    // compress2 overwrites length with the compressed size, so the full capacity is restored
    // before each call.
    length = (uLongf)out.size();
    compress2(out.data(), &length, data.data(), (uLong)data.size(), Z_DEFAULT_COMPRESSION);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["ratio"] = (double)length / (double)data.size();
  Throughput(state, data.size());
}

template <typename COMPRESSOR>
void OursDecompress(benchmark::State& state)
{
  const auto& data = TextMegabyte();
  COMPRESSOR compressor;
  XBUFFER packed, target;
  // The input is packed once before the loop, so only decompression is timed.
  compressor.Compress(data.data(), (int)data.size(), &packed);
  for (auto _ : state)
  {
    target.Resize((unsigned int)data.size());
    compressor.Decompress(packed.Get(), (int)packed.GetSize(), &target);
    benchmark::DoNotOptimize(target.Get());
  }
  Throughput(state, data.size());
}

void ReferenceDecompress(benchmark::State& state)
{
  const auto& data = TextMegabyte();
  std::vector<unsigned char> packed(compressBound((uLong)data.size())), out(data.size());
  // As with compress2, packedlength goes in as the capacity and comes back as the packed size that
  // uncompress is then given.
  uLongf packedlength = (uLongf)packed.size();
  compress2(packed.data(), &packedlength, data.data(), (uLong)data.size(), Z_DEFAULT_COMPRESSION);
  for (auto _ : state)
  {
    // uncompress also writes the produced size into length, so the capacity is restored before
    // each iteration.
    uLongf length = (uLongf)out.size();
    uncompress(out.data(), &length, packed.data(), packedlength);
    benchmark::DoNotOptimize(out.data());
  }
  Throughput(state, data.size());
}
}  // namespace

// Each pair shares a prefix with ours and reference suffixes, both timed on the same megabyte.
BENCHMARK(BM_MD5Ours)->Name("MD5/ours");
BENCHMARK(BM_MD5Reference)->Name("MD5/reference");
BENCHMARK(BM_SHA1Ours)->Name("SHA1/ours");
BENCHMARK(BM_SHA1Reference)->Name("SHA1/reference");
BENCHMARK(BM_SHA256Ours)->Name("SHA256/ours");
BENCHMARK(BM_SHA256Reference)->Name("SHA256/reference");
BENCHMARK(BM_WhirlpoolOurs)->Name("Whirlpool/ours");
BENCHMARK(BM_WhirlpoolReference)->Name("Whirlpool/reference");
BENCHMARK(BM_CRC32Ours)->Name("CRC32/ours");
BENCHMARK(BM_CRC32Reference)->Name("CRC32/reference");
BENCHMARK(BM_AES128CBCOurs)->Name("AES128CBC/ours");
BENCHMARK(BM_AES128CBCReference)->Name("AES128CBC/reference");
BENCHMARK(BM_AES128CTROurs)->Name("AES128CTR/ours");
BENCHMARK(BM_AES128CTRReference)->Name("AES128CTR/reference");
// Each of our compressors is registered under the CompressZlib prefix with its own suffix, beside
// the one zlib reference at the default level.
BENCHMARK(OursCompress<COMPRESS_ZIP>)->Name("CompressZlib/ours");
BENCHMARK(OursCompress<COMPRESS_GZ>)->Name("CompressZlib/ours-gzip");
BENCHMARK(OursCompress<COMPRESS_LZRW1KH>)->Name("CompressZlib/ours-lzrw1kh");
BENCHMARK(OursCompress<COMPRESS_LZW>)->Name("CompressZlib/ours-lzw");
BENCHMARK(ReferenceCompress)->Name("CompressZlib/reference");
// The decompression entries share the DecompressZlib prefix, each unpacking data its own
// compressor packed before timing.
BENCHMARK(OursDecompress<COMPRESS_ZIP>)->Name("DecompressZlib/ours");
BENCHMARK(OursDecompress<COMPRESS_LZRW1KH>)->Name("DecompressZlib/ours-lzrw1kh");
BENCHMARK(OursDecompress<COMPRESS_LZW>)->Name("DecompressZlib/ours-lzw");
BENCHMARK(ReferenceDecompress)->Name("DecompressZlib/reference");
