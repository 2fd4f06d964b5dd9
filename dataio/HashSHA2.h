// HASHSHA2: the SHA-2 digests of FIPS 180 (SHA-224, SHA-256, SHA-384 and
// SHA-512, chosen at construction). Each Do appends the digest of the bytes
// given to the result. The message length is written in the standard's full
// 64-bit (SHA-224/256) or 128-bit (SHA-384/512) field. SHA-224/256 blocks go
// through the processor's SHA instructions where present.
#pragma once

#include "HashDigest.h"

enum HASHSHA2TYPE : uint32_t
{
  HASHSHA2TYPE_224 = 1,
  HASHSHA2TYPE_256 = 2,
  HASHSHA2TYPE_384 = 3,
  HASHSHA2TYPE_512 = 4
};

class HASHSHA2 : public HASHDIGEST
{
 public:
  explicit HASHSHA2(HASHSHA2TYPE kind);
  ~HASHSHA2() override;

  int GetDefaultSizeResult() override;
  HASHSHA2TYPE GetKind() const { return kind; }

 protected:
  void Start() override;
  void Add(const unsigned char* data, size_t size) override;
  void Finish(unsigned char* out) override;
  bool IsValid() override;

 private:
  bool IsWide() const { return kind == HASHSHA2TYPE_384 || kind == HASHSHA2TYPE_512; }

  HASHSHA2TYPE kind;
  uint32_t state32[8];
  uint64_t state64[8];
  HASHDIGESTBLOCKS<64, 8, true> blocks32;
  HASHDIGESTBLOCKS<128, 16, true> blocks64;
};
