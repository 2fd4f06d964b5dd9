// HASHSHA1: the SHA-1 digest (FIPS 180), 20 bytes, object identifier
// "1.3.14.3.2.26". Each Do replaces the result with the digest of the bytes
// given. Whole blocks go through the processor's SHA instructions where
// present.
#pragma once

#include "HashDigest.h"

class HASHSHA1 : public HASHDIGEST
{
 public:
  HASHSHA1();
  ~HASHSHA1() override;

  int GetDefaultSizeResult() override { return 20; }

 protected:
  void Start() override;
  void Add(const unsigned char* data, size_t size) override;
  void Finish(unsigned char* out) override;

 private:
  uint32_t state[5];
  HASHDIGESTBLOCKS<64, 8, true> blocks;
};
