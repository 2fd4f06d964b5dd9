// Feeds arbitrary bytes to the enciphered stream's frame reader, as they
// would arrive from a peer, with the XOR cipher and AES in CBC mode.
#include <cstddef>
#include <cstdint>

#include "dataio/Cipher.h"
#include "dataio/CipherAES.h"
#include "dataio/DIOStreamCipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if(size < 1 || size > (1 << 16)) return 0;
  static const uint8_t keybytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  CIPHERKEYSYMMETRICAL key;
  key.Set(keybytes, 16);
  CIPHER xorcipher;
  CIPHERAES aes;
  xorcipher.SetKey(&key);
  aes.SetKey(&key);
  aes.SetChainingMode(CIPHERCHAININGMODE_CBC);
  aes.SetPaddingType(XBUFFER_PADDINGTYPE_PKCS7);
  aes.SetPaddingAdjustSize(16);
  CIPHER* cipher = (data[0] & 1) ? (CIPHER*)&aes : &xorcipher;

  XBUFFER input, output;
  input.Add(data + 1, (unsigned int)(size - 1));
  // Every call takes bytes or waits: the loop ends.
  for(int turn = 0; turn < 100000; turn++)
  {
    if(DIOSTREAMCIPHER::ReadFrame(input, cipher, output, 1 << 16, 1 << 16) == DIOSTREAMCIPHERFRAME_WAIT) break;
  }
  return 0;
}
