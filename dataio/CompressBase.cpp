/*
 * Gives the compressors a default that stores bytes unchanged: both buffer forms copy the source
 * into the target with PutInto, and both hook forms pass each source byte to OnByte and then
 * report false. Subclasses override the forms they code and reuse HandOver and PutInto.
 */
#include "CompressBase.h"

#include <cstring>

#include "base/XBuffer.h"

COMPRESSBASE::COMPRESSBASE() : hookparameter(nullptr), type(COMPRESSTYPE_NONE)
{
}

COMPRESSBASE::COMPRESSBASE(COMPRESSTYPE newtype) : hookparameter(nullptr), type(newtype)
{
}

COMPRESSBASE::~COMPRESSBASE()
{
}

bool COMPRESSBASE::Compress(const unsigned char* source, int size, void* parameter)
{
  HandOver(true, source, size, parameter);
  return false;
}

bool COMPRESSBASE::Compress(const unsigned char* source, int size, XBUFFER* target)
{
  if (!source || size <= 0 || !target)
    return false;
  return PutInto(target, source, size);
}

bool COMPRESSBASE::Decompress(const unsigned char* source, int size, void* parameter)
{
  HandOver(false, source, size, parameter);
  return false;
}

bool COMPRESSBASE::Decompress(const unsigned char* source, int size, XBUFFER* target)
{
  return COMPRESSBASE::Compress(source, size, target);
}

bool COMPRESSBASE::OnByte(bool compress, unsigned char byte, void* parameter)
{
  return false;
}

void COMPRESSBASE::HandOver(bool compress, const unsigned char* bytes, int size, void* parameter)
{
  // A null pointer, or a size of zero or less, hands nothing on; OnByte's answers are ignored.
  if (!bytes)
    return;
  for (int c = 0; c < size; c++)
    OnByte(compress, bytes[c], parameter);
}

bool COMPRESSBASE::PutInto(XBUFFER* target, const unsigned char* bytes, int size)
{
  if (!target || size < 0)
    return false;
  // Grows the target only when it is too small; memmove lets bytes lie inside the target's own
  // storage.
  if (target->GetSize() < (unsigned int)size && !target->Resize((unsigned int)size))
    return false;
  if (size)
    memmove(target->Get(), bytes, (size_t)size);
  return target->SetSize((unsigned int)size);
}
