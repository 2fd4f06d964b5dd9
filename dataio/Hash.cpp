/*
 * Implements the shared hashing paths. The buffer and file forms reduce to the virtual byte form,
 * and the file form drives StartIncremental, AddIncremental and EndIncremental, so a subclass
 * supplies those and Do. The result buffer is created here, is owned by the hash and is released
 * in the destructor.
 */
#include "Hash.h"

#include <vector>

#include "base/XBuffer.h"
#include "base/XFactory.h"
#include "base/XFile.h"
#include "DIOBytes.h"

namespace
{
// Bytes read per step, so only one block of the region is held in memory at a time, whatever the
// region's size.
const int HASHFILEBLOCK = 8192;
}

HASH::HASH() : type(HASHTYPE_NONE), result(new XBUFFER(true))
{
}

HASH::~HASH()
{
  delete result;
}

bool HASH::Do(const unsigned char* data, int size)
{
  return false;
}

bool HASH::ResetResult()
{
  if (!result)
    return false;
  result->Empty();
  return true;
}

int HASH::GetDefaultSizeResult()
{
  return 0;
}

const unsigned char* HASH::GetResult(int* size)
{
  return DIOBUFFERBYTES(result, size);
}

XBUFFER* HASH::GetResult()
{
  return result;
}

bool HASH::Do(XBUFFER& buffer)
{
  return Do(buffer.Get(), (int)buffer.GetSize());
}

bool HASH::Do(XPATH& filepath, int size, int position)
{
  if (!xfactory)
    return false;
  XFILE* file = xfactory->Create_File();
  if (!file)
    return false;
  // The reset comes before the file is opened, so a hash that keeps a running value, such as the
  // CRC, starts afresh for each named file; the XFILE form makes no such reset.
  ResetResult();
  bool done = false;
  if (file->Open(filepath, true))
  {
    done = Do(file, size, position);
    file->Close();
  }
  xfactory->Delete_File(file);
  return done;
}

bool HASH::Do(XFILE* file, int size, int position)
{
  if (!file || !file->IsOpen())
    return false;
  // -1 runs to the end of the file from the position (the whole file from
  // 0); counting the whole size from a later position would always read
  // past the end.
  if (size == -1)
    size = file->GetSize() - position;
  // This also catches a position past the end when size was -1: a 100-byte file read from position
  // 120 gives -20 and is refused.
  if (size < 0 || position < 0)
    return false;
  if (!file->SetPosition(position))
    return false;
  if (!StartIncremental())
    return false;

  std::vector<unsigned char> block(HASHFILEBLOCK);
  int left = size;
  while (left > 0)
  {
    int n = left < HASHFILEBLOCK ? left : HASHFILEBLOCK;
    if (!file->Read(block.data(), n) || !AddIncremental(block.data(), n))
      return false;
    left -= n;
  }
  return EndIncremental();
}

bool HASH::GetResultString(XSTRING& text)
{
  text.Empty();
  XBUFFER* bytes = GetResult();
  if (!bytes || bytes->IsEmpty())
    return false;
  return DIOHEXTEXT(bytes->Get(), bytes->GetSize(), text);
}

bool HASH::StartIncremental()
{
  return true;
}

bool HASH::AddIncremental(const unsigned char* data, int size)
{
  return Do(data, size);
}

bool HASH::EndIncremental()
{
  return true;
}

bool HASH::StoreResult(const unsigned char* bytes, int size, bool append)
{
  if (!result)
    return false;
  if (!append)
    result->Empty();
  return result->Add(bytes, (unsigned int)size);
}
