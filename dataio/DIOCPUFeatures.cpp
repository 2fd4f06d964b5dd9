/*
 * Reads the processor's AES, SHA and carry-less multiply support once through cpuid and keeps it
 * in a function-local static. Each Use query also checks a process-wide atomic switch that forces
 * the portable paths, while the Has queries always report the hardware.
 */
#include "DIOCPUFeatures.h"

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace
{
std::atomic<bool> forceportable{false};

struct CPUFLAGS
{
  bool aes = false;
  bool sha = false;
  bool clmul = false;
};

CPUFLAGS Detect()
{
  CPUFLAGS flags;
#if defined(__x86_64__) || defined(__i386__)
  unsigned int a, b, c, d;
  // When leaf 1 is unavailable, or on builds other than x86, every flag stays false.
  if (!__get_cpuid(1, &a, &b, &c, &d))
    return flags;
  // Leaf 1 ECX bits: 9 is SSSE3, 19 is SSE4.1, 25 is AES-NI and 1 is PCLMULQDQ.
  bool ssse3 = c & (1u << 9);
  bool sse41 = c & (1u << 19);
  flags.aes = sse41 && (c & (1u << 25));
  flags.clmul = sse41 && (c & (1u << 1));
  // Leaf 7 is read only when the highest standard leaf reaches it; SHA is EBX bit 29 of subleaf 0.
  if (__get_cpuid_max(0, nullptr) >= 7)
  {
    __cpuid_count(7, 0, a, b, c, d);
    flags.sha = ssse3 && sse41 && (b & (1u << 29));
  }
#endif
  return flags;
}

const CPUFLAGS& Flags()
{
  // C++ runs this initialisation once, even when several threads make the first call at the same
  // time.
  static const CPUFLAGS flags = Detect();
  return flags;
}
}  // namespace

bool DIOCPUFEATURES::HasAES()
{
  return Flags().aes;
}

bool DIOCPUFEATURES::HasSHA()
{
  return Flags().sha;
}

bool DIOCPUFEATURES::HasCLMUL()
{
  return Flags().clmul;
}

bool DIOCPUFEATURES::UseCLMUL()
{
  // Forcing the portable paths affects only the Use queries; HasCLMUL still reports the hardware.
  return HasCLMUL() && !forceportable.load(std::memory_order_relaxed);
}

bool DIOCPUFEATURES::UseAES()
{
  return HasAES() && !forceportable.load(std::memory_order_relaxed);
}

bool DIOCPUFEATURES::UseSHA()
{
  return HasSHA() && !forceportable.load(std::memory_order_relaxed);
}

void DIOCPUFEATURES::ForcePortable(bool portable)
{
  forceportable.store(portable);
}

bool DIOCPUFEATURES::IsPortableForced()
{
  return forceportable.load();
}
