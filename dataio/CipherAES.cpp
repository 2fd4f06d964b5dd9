#include "CipherAES.h"

#include <cstring>
#include <vector>

#include "base/XBuffer.h"
#include "CipherAESBlock.h"

CIPHERAES::CIPHERAES()
{
  type = CIPHERTYPE_AES;
  paddingadjustsize = 16;
}

CIPHERAES::~CIPHERAES()
{
}

bool CIPHERAES::Cipher(const unsigned char* data, int size)
{
  return Run(true, data, size);
}

bool CIPHERAES::Uncipher(const unsigned char* data, int size)
{
  return Run(false, data, size);
}

bool CIPHERAES::Run(bool encipher, const unsigned char* data, int size)
{
  if (!data || size <= 0 || !result)
    return Fail();
  if (chainingmode < CIPHERCHAININGMODE_ECB || chainingmode > CIPHERCHAININGMODE_CTR)
    return Fail();

  CIPHERKEYSYMMETRICAL* key = dynamic_cast<CIPHERKEYSYMMETRICAL*>(GetKey(CIPHERKEYTYPE_SYMMETRICAL));
  int keysize = 0;
  const unsigned char* keybytes = key ? key->GetKey(&keysize) : nullptr;
  bool backward = !encipher && (chainingmode == CIPHERCHAININGMODE_ECB || chainingmode == CIPHERCHAININGMODE_CBC);
  CIPHERAESSCHEDULE schedule;
  if (!keybytes || !CIPHERAESEXPANDKEY(keybytes, keysize, backward, schedule))
    return Fail();

  uint8_t iv[16] = {0};
  if (initvector && initvector->GetSize() >= 16)
    memcpy(iv, initvector->Get(), 16);

  // The input may be this cipher's own result: take a copy before the
  // result is rewritten.
  std::vector<unsigned char> copy;
  const unsigned char* resultbytes = result->Get();
  if (resultbytes && data >= resultbytes && data < resultbytes + result->GetSize())
  {
    copy.assign(data, data + size);
    data = copy.data();
  }

  // Enciphering pads the last partial block (or adds a whole block) with
  // the padding type; the padding is made afresh on every call.
  int whole = size;
  XBUFFER tail;
  if (encipher && paddingtype != XBUFFER_PADDINGTYPE_NONE)
  {
    int adjust = GetPaddingAdjustSize();
    if (!adjust)
      return Fail();
    whole = size - size % adjust;
    if (whole < size)
      tail.Add(data + whole, (unsigned int)(size - whole));
    if (!tail.AddPadding((unsigned char)adjust, paddingtype))
      return Fail();
  }
  int total = whole + (int)tail.GetSize();
  if ((chainingmode == CIPHERCHAININGMODE_ECB || chainingmode == CIPHERCHAININGMODE_CBC) && total % 16)
    return Fail();

  // The result keeps its storage when it is already large enough.
  if (result->GetSize() >= (unsigned int)total)
    result->SetSize((unsigned int)total);
  else if (!SetResult(nullptr, total))
    return Fail();
  unsigned char* out = result->Get();
  const unsigned char* in = data;
  if (total != whole)
  {
    // The padded message is laid out in the result and worked on in place.
    memcpy(out, data, (size_t)whole);
    memcpy(out + whole, tail.Get(), tail.GetSize());
    in = out;
  }

  switch (chainingmode)
  {
    case CIPHERCHAININGMODE_ECB: CIPHERAESECB(schedule, encipher, in, out, (size_t)total / 16); break;
    case CIPHERCHAININGMODE_CBC:
      if (!encipher && in == out)
        return Fail();
      CIPHERAESCBC(schedule, encipher, iv, in, out, (size_t)total / 16);
      break;
    case CIPHERCHAININGMODE_CFB: CIPHERAESCFB(schedule, encipher, iv, in, out, (size_t)total); break;
    case CIPHERCHAININGMODE_CTR: CIPHERAESCTR(schedule, iv, in, out, (size_t)total); break;
    default: return Fail();
  }
  return true;
}
