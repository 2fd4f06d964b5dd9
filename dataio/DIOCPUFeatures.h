// DIOCPUFEATURES: which of the processor's cryptographic instructions the
// hashes and ciphers may use. Detected once at run time (cpuid); the
// portable paths can be forced, for tests and comparisons.
#pragma once

class DIOCPUFEATURES
{
 public:
  // AES-NI with SSE4.1 (AES rounds in hardware).
  static bool UseAES();
  // The SHA extensions with SSE4.1 (SHA-1 and SHA-256 rounds in hardware).
  static bool UseSHA();
  // Carry-less multiplication with SSE4.1 (CRC folding).
  static bool UseCLMUL();

  // True: every hash and cipher takes its portable path from now on.
  static void ForcePortable(bool portable);
  static bool IsPortableForced();

  static bool HasAES();
  static bool HasSHA();
  static bool HasCLMUL();
};
