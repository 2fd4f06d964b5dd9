// CIPHERAES: AES-128/192/256 in ECB, CBC, CFB-128 or CTR mode. Cipher pads
// the input to whole blocks with the padding type and enciphers it; Uncipher
// deciphers exactly the bytes given (the caller removes any padding). Every
// call starts from the configured init vector (zeros unless it holds at
// least 16 bytes), so each call is one message.
#pragma once

#include "Cipher.h"

class CIPHERAES : public CIPHER
{
 public:
  CIPHERAES();
  ~CIPHERAES() override;

  using CIPHER::Cipher;
  using CIPHER::Uncipher;

  bool Cipher(const unsigned char* data, int size) override;
  bool Uncipher(const unsigned char* data, int size) override;

 private:
  bool Run(bool encipher, const unsigned char* data, int size);
};
