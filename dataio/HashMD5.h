// HASHMD5: the MD5 digest (RFC 1321), 16 bytes. Each Do replaces the result
// with the digest of the bytes given.
#pragma once

#include "HashDigest.h"

class HASHMD5 : public HASHDIGEST
{
 public:
  HASHMD5();
  ~HASHMD5() override;

  int GetDefaultSizeResult() override { return 16; }

 protected:
  void Start() override;
  void Add(const unsigned char* data, size_t size) override;
  void Finish(unsigned char* out) override;

 private:
  uint32_t state[4];
  HASHDIGESTBLOCKS<64, 8, false> blocks;
};
