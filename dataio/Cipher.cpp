/*
 * Implements a repeating-key XOR cipher and the symmetrical key it reads. The cipher files
 * caller-owned keys in two slots by kind. Cipher copies the input into the owned result buffer,
 * then XORs it in place with the key bytes from slot 0, and Uncipher runs the very same steps.
 * Every failing path goes through Fail, which empties the result. SetResult copies input that lies
 * inside the result before rewriting it.
 */
#include "Cipher.h"

#include <cstring>
#include <vector>

#include "base/XBuffer.h"
#include "DIOBytes.h"

// The key owns its byte buffer and deletes it in the destructor. Its type makes SetKey file it in
// slot 0.
CIPHERKEYSYMMETRICAL::CIPHERKEYSYMMETRICAL() : key(new XBUFFER(true))
{
  type = CIPHERKEYTYPE_SYMMETRICAL;
}

CIPHERKEYSYMMETRICAL::~CIPHERKEYSYMMETRICAL()
{
  delete key;
}

int CIPHERKEYSYMMETRICAL::GetSizeInBytes()
{
  return key ? (int)key->GetSize() : 0;
}

const unsigned char* CIPHERKEYSYMMETRICAL::GetKey(int* size)
{
  return DIOBUFFERBYTES(key, size);
}

bool CIPHERKEYSYMMETRICAL::Set(const unsigned char* bytes, int size)
{
  return DIOSETBUFFER(key, bytes, size);
}

bool CIPHERKEYSYMMETRICAL::Set(XBUFFER& bytes)
{
  return Set(bytes.Get(), (int)bytes.GetSize());
}

CIPHER::CIPHER()
    : type(CIPHERTYPE_XOR),
      chainingmode(CIPHERCHAININGMODE_UNKNOWN),
      paddingtype(XBUFFER_PADDINGTYPE_NONE),
      paddingadjustsize(0),
      keys{nullptr, nullptr},
      initvector(new XBUFFER(true)),
      result(new XBUFFER(true))
{
}

CIPHER::~CIPHER()
{
  delete initvector;
  delete result;
}

bool CIPHER::SetKey(CIPHERKEY* key)
{
  if (!key)
    return false;
  switch (key->GetType())
  {
    case CIPHERKEYTYPE_SYMMETRICAL:
    // Symmetrical and public keys share slot 0, so setting one replaces the other.
    case CIPHERKEYTYPE_PUBLIC: keys[0] = key; return true;
    case CIPHERKEYTYPE_PRIVATE: keys[1] = key; return true;
    default: return false;
  }
}

bool CIPHER::Cipher(const unsigned char* data, int size)
{
  // The result is filled before the key is looked up, so a missing key empties that copy again
  // through Fail.
  if (!data || size <= 0 || !SetResult(data, size))
    return Fail();
  // A public key in slot 0 fails this cast, so Cipher then fails.
  CIPHERKEYSYMMETRICAL* key = dynamic_cast<CIPHERKEYSYMMETRICAL*>(GetKey(CIPHERKEYTYPE_SYMMETRICAL));
  if (!key)
    return Fail();
  int keysize = 0;
  const unsigned char* keybytes = key->GetKey(&keysize);
  if (!keybytes || keysize <= 0)
    return Fail();

  unsigned char* out = result->Get();
  // Example: data 01 02 03 with key AA BB gives AB B9 A9, because k returns to 0 after the last
  // key byte.
  for (int c = 0, k = 0; c < size; c++)
  {
    out[c] ^= keybytes[k];
    if (++k == keysize)
      k = 0;
  }
  return true;
}

bool CIPHER::Uncipher(const unsigned char* data, int size)
{
  // The call is qualified, so a subclass that overrides Cipher does not change what this base
  // Uncipher does.
  return CIPHER::Cipher(data, size);
}

const unsigned char* CIPHER::GetResult(int* size)
{
  return DIOBUFFERBYTES(result, size);
}

bool CIPHER::Cipher(XBUFFER& data)
{
  // Calls the virtual pointer version, so a subclass override is used.
  return Cipher(data.Get(), (int)data.GetSize());
}

bool CIPHER::Uncipher(XBUFFER& data)
{
  return Uncipher(data.Get(), (int)data.GetSize());
}

bool CIPHER::GetResultString(XSTRING& text)
{
  text.Empty();
  if (!result || result->IsEmpty())
    return false;
  return DIOHEXTEXT(result->Get(), result->GetSize(), text);
}

bool CIPHER::SetPaddingType(int padding)
{
  if (padding < XBUFFER_PADDINGTYPE_NONE || padding > XBUFFER_PADDINGTYPE_ISOIEC7816_4)
    return false;
  paddingtype = padding;
  return true;
}

bool CIPHER::SetPaddingAdjustSize(int size)
{
  // The upper limit of 255 keeps the size within a byte, matching the getter's & 0xFF.
  if (size < 1 || size > 255)
    return false;
  paddingadjustsize = size;
  return true;
}

CIPHERKEY* CIPHER::GetKey(int index)
{
  if (index < 0 || index > 1)
    return nullptr;
  return keys[index];
}

bool CIPHER::SetKey(int index, CIPHERKEY* key)
{
  if (index < 0 || index > 1)
    return false;
  keys[index] = key;
  return true;
}

CIPHERKEY* CIPHER::GetKey(CIPHERKEYTYPE keytype)
{
  switch (keytype)
  {
    case CIPHERKEYTYPE_SYMMETRICAL:
    case CIPHERKEYTYPE_PUBLIC: return keys[0];
    case CIPHERKEYTYPE_PRIVATE: return keys[1];
    default: return nullptr;
  }
}

const unsigned char* CIPHER::GetInitVector()
{
  return initvector ? initvector->Get() : nullptr;
}

bool CIPHER::SetInitVector(const unsigned char* data, int size)
{
  return DIOSETBUFFER(initvector, data, size);
}

bool CIPHER::SetInitVector(XBUFFER& data)
{
  return SetInitVector(data.Get(), (int)data.GetSize());
}

bool CIPHER::SetResult(const unsigned char* data, int n)
{
  if (!result)
    return false;
  // The bytes may be the result's own: copy them before it is rewritten.
  std::vector<unsigned char> copy;
  const unsigned char* old = result->Get();
  if (data && old && data >= old && data < old + result->GetSize())
  {
    copy.assign(data, data + n);
    data = copy.data();
  }
  result->Empty();
  if (n <= 0)
    return true;
  if (!result->Resize((unsigned int)n))
    return false;
  if (data)
    memcpy(result->Get(), data, (size_t)n);
  return true;
}

bool CIPHER::Fail()
{
  // Always returns false, so callers can return Fail() directly.
  if (result)
    result->Empty();
  return false;
}
