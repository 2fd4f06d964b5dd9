// Feeds arbitrary ciphertext to AES and the XOR cipher. The first byte
// picks the mode (and the key size from its high bits) and the padding
// kind; then come 32 key bytes, 16 init-vector bytes and the data. What
// deciphers must encipher back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/XBuffer.h"
#include "dataio/CipherAES.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 2 + 48 || size > (1 << 20))
    return 0;
  int mode = data[0] % 5;
  int keysize = 16 + 8 * ((data[0] >> 3) % 4);  // 16, 24, 32 and the bad 40
  int padding = data[1] % 9;                     // 8 is refused
  const unsigned char* key = data + 2;
  const unsigned char* iv = data + 2 + 32;
  const unsigned char* body = data + 2 + 48;
  int n = (int)(size - 2 - 48);

  CIPHERKEYSYMMETRICAL symmetrical;
  symmetrical.Set(key, keysize > 32 ? 32 : keysize);
  if (keysize > 32)
    symmetrical.Set(key, 20);

  CIPHERAES aes;
  aes.SetKey(&symmetrical);
  aes.SetChainingMode((CIPHERCHAININGMODE)mode);
  aes.SetPaddingType(padding == 4 ? 0 : padding);  // random padding needs a factory
  aes.SetInitVector(iv, 16);
  if (aes.Uncipher(body, n))
  {
    std::vector<unsigned char> plain(aes.GetResult()->Get(), aes.GetResult()->Get() + aes.GetResult()->GetSize());
    if (plain.size() != (size_t)n)
      abort();
    aes.SetPaddingType(0);
    if (!aes.Cipher(plain.data(), (int)plain.size()) || aes.GetResult()->GetSize() != (unsigned int)n ||
        memcmp(aes.GetResult()->Get(), body, (size_t)n) != 0)
      abort();
  }
  else if (aes.GetResult()->GetSize())
    abort();  // a failure must leave nothing behind

  CIPHER xorcipher;
  xorcipher.SetKey(&symmetrical);
  if (xorcipher.Uncipher(body, n) && xorcipher.Uncipher(*xorcipher.GetResult()) &&
      (xorcipher.GetResult()->GetSize() != (unsigned int)n || memcmp(xorcipher.GetResult()->Get(), body, (size_t)n)))
    abort();
  return 0;
}
