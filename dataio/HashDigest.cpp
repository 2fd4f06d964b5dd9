/*
 * Do runs one full start-add-finish cycle, the same sequence that the file path of HASH spreads
 * over many blocks.
 */
#include "HashDigest.h"

bool HASHDIGEST::Do(const unsigned char* data, int size)
{
  if (size < 0 || (!data && size))
    return false;
  return StartIncremental() && AddIncremental(data, size) && EndIncremental();
}

bool HASHDIGEST::StartIncremental()
{
  if (!IsValid())
    return false;
  Start();
  return true;
}

bool HASHDIGEST::AddIncremental(const unsigned char* data, int size)
{
  if (!IsValid() || size < 0 || (!data && size))
    return false;
  if (size)
    Add(data, (size_t)size);
  return true;
}

bool HASHDIGEST::EndIncremental()
{
  if (!IsValid())
    return false;
  // Sized for the largest digest, 64 bytes.
  unsigned char out[64];
  Finish(out);
  return StoreResult(out, GetDefaultSizeResult(), appendresult);
}
