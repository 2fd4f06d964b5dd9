// HASHWHIRLPOOL: the Whirlpool digest (ISO/IEC 10118-3, final version with
// the diffusion matrix circ(1, 1, 4, 1, 8, 5, 2, 9)), 64 bytes. Each Do
// appends the digest of the bytes given to the result.
#pragma once

#include "HashDigest.h"

class HASHWHIRLPOOL : public HASHDIGEST
{
 public:
  HASHWHIRLPOOL();
  ~HASHWHIRLPOOL() override;

  int GetDefaultSizeResult() override { return 64; }

 protected:
  void Start() override;
  void Add(const unsigned char* data, size_t size) override;
  void Finish(unsigned char* out) override;

 private:
  uint64_t state[8];
  HASHDIGESTBLOCKS<64, 32, true> blocks;
};
