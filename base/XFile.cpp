/*
 * Implements XFILE operations on top of the platform's virtual position, read, write and size
 * calls. Blocks are erased or inserted in place by moving the following bytes in 8192-byte chunks,
 * and a file's content can be overwritten with zeros. XFILECONTAINER holds a factory-made file
 * that it may give back. XFILEOPENLIST is a global register of open files guarded by a recursive
 * mutex. Its bulk operations work on a snapshot taken under the lock, so the list can change while
 * files are closed.
 */
#include "XFile.h"

#include <cstring>
#include <new>

#include "XBuffer.h"
#include "XDebugCtrl.h"
#include "XFactory.h"

XFILEOPENLIST xfileopenlist;

XFILE::XFILE() : isopen(false), isreadonly(false), cachesize(0)
{
}

XFILE::~XFILE()
{
}

bool XFILE::Write(XBUFFER& buffer)
{
  return Write(buffer.Get(), (int)buffer.GetSize(), nullptr);
}

bool XFILE::EraseBlock(int size)
{
  if (!isopen || size < 0)
    return false;
  int position = 0;
  if (!GetPosition(position))
    return false;
  if (size == 0)
    return true;
  // The block must end within cachesize; the 64-bit sum keeps a large size from overflowing int.
  if ((int64_t)position + size > cachesize)
    return false;

  const int CHUNK = 8192;
  // Example: cachesize 20000, position 1000, size 500. Then rest is 18500, chunks is 2, tail is
  // 2500 and newsize is 19500; data at 1500 onward moves to 1000 onward.
  int rest = cachesize - position - size;
  int chunks = rest / CHUNK;
  int tail = rest % CHUNK;
  int newsize = cachesize - size;

  uint8_t* area = new (std::nothrow) uint8_t[CHUNK];
  if (!area)
    return false;

  bool ok = true;
  // Copying runs front to back, which is safe here because every write lands below the next read.
  for (int i = 0; ok && i <= chunks; i++)
  {
    int length = (i < chunks) ? CHUNK : tail;
    if (!length)
      break;
    ok = SetPosition(position + size + i * CHUNK) && Read(area, length) && SetPosition(position + i * CHUNK) &&
         Write(area, length);
  }
  delete[] area;

  // A failed move leaves the file as it stands: cutting it now would lose
  // the bytes that were not moved yet.
  if (!ok)
    return false;
  return SetSize(newsize);
}

bool XFILE::InsertBlock(const uint8_t* buffer, int size)
{
  if (!isopen || size < 0 || (!buffer && size))
    return false;
  int position = 0;
  if (!GetPosition(position))
    return false;
  // cachesize is taken as the current length only after ActualizeSize succeeds.
  if (!ActualizeSize())
    return false;

  const int CHUNK = 8192;
  int total = cachesize;
  int rest = total - position;
  if (rest < 0)
    return false;
  if (size == 0)
    return true;
  int chunks = rest / CHUNK;
  int tail = rest % CHUNK;

  uint8_t* area = new (std::nothrow) uint8_t[CHUNK];
  if (!area)
    return false;

  // Grow the file by the block first: positions past the end cannot be
  // reached, and every chunk moved up must land inside the file.
  bool ok = SetPosition(-1);
  for (int left = size; ok && left > 0; left -= CHUNK)
  {
    int n = left < CHUNK ? left : CHUNK;
    memset(area, 0, (size_t)n);
    ok = Write(area, n);
  }

  // Move the tail up, from the end backwards, so nothing is overwritten
  // before it has been moved.
  int readposition = total - CHUNK;
  // Example: total 20000, position 1000, size 500 gives rest 19000, chunks 2 and tail 2616. The
  // reads start at 11808, then 3616, and finally 1000 for 2616 bytes, each written 500 bytes
  // higher.
  for (int i = 0; ok && i <= chunks; i++)
  {
    int length = (i < chunks) ? CHUNK : tail;
    if (i == chunks)
      readposition = position;
    if (length)
    {
      int got = length;
      ok = SetPosition(readposition) && Read(area, &got) && got == length && SetPosition(readposition + size) &&
           Write(area, length);
    }
    readposition -= CHUNK;
  }
  delete[] area;

  // The block goes into the gap at the original position, and the size is then refreshed.
  ok = ok && SetPosition(position) && Write(buffer, size);
  return ok && ActualizeSize();
}

bool XFILE::OverwriteContent(const XCHAR* target)
{
  if (!target)
    return false;
  if (!Open(target, false))
    return false;

  uint8_t zeros[1024] = {};
  int size = cachesize;
  bool ok = true;
  // Zeros are written in 1024-byte pieces; for example, 2500 bytes take two full pieces and then
  // 452.
  for (int i = 0; ok && i < size / 1024; i++)
    ok = Write(zeros, 1024);
  if (ok && size % 1024)
    ok = Write(zeros, size % 1024);
  Close();
  return ok;
}

bool XFILECONTAINER::CreatePrimaryFile()
{
  if (!xfactory)
    return false;
  file = xfactory->Create_File();
  if (!file)
    return false;
  // The flag marks the file as made here, and only such a file is given back by DeletePrimaryFile.
  eraseprimaryfile = true;
  return true;
}

bool XFILECONTAINER::DeletePrimaryFile()
{
  if (!xfactory || !file || !eraseprimaryfile)
    return false;
  xfactory->Delete_File(file);
  file = nullptr;
  eraseprimaryfile = false;
  return true;
}

XFILEOPENLIST::XFILEOPENLIST()
{
  // Duplicates are refused, so each file is listed at most once.
  files.SetAllowDuplicates(false);
  files.SetGrowStep(10);
}

XFILEOPENLIST::~XFILEOPENLIST()
{
  files.DeleteAll();
}

bool XFILEOPENLIST::Add(XFILE* file)
{
  if (!file)
    return false;
  std::lock_guard<std::recursive_mutex> guard(lock);
  return files.Add(file);
}

bool XFILEOPENLIST::Delete(XFILE* file)
{
  std::lock_guard<std::recursive_mutex> guard(lock);
  if (files.IsEmpty())
    return false;
  return files.Delete(file);
}

uint32_t XFILEOPENLIST::GetSize()
{
  std::lock_guard<std::recursive_mutex> guard(lock);
  return files.GetSize();
}

bool XFILEOPENLIST::IsListed(XFILE* file)
{
  std::lock_guard<std::recursive_mutex> guard(lock);
  return files.Find(file) >= 0;
}

void XFILEOPENLIST::Snapshot(XVECTOR<XFILE*>& out)
{
  std::lock_guard<std::recursive_mutex> guard(lock);
  out.SetAllowDuplicates(true);
  for (uint32_t i = 0; i < files.GetSize(); i++)
    out.Add(files.Get(i));
}

bool XFILEOPENLIST::CloseAll()
{
  XVECTOR<XFILE*> open;
  // Closing works on the snapshot so the live list is free to change while each file closes.
  Snapshot(open);
  if (open.IsEmpty())
    return false;
  for (uint32_t i = 0; i < open.GetSize(); i++)
  {
    XFILE* file = open.Get(i);
    // A file that fails to close is still taken off the list.
    if (!file->Close())
      Delete(file);  // a file that cannot close must not stay listed
  }
  return true;
}

void XFILEOPENLIST::ReportOpenFiles()
{
  XVECTOR<XFILE*> open;
  Snapshot(open);

  XDEBUGCTRL* trace = XDEBUGCTRL::GetInstance();
  if (trace)
  {
    if (open.IsEmpty())
      trace->PrintHeader(u"ALL FILES HAVE BEEN CLOSED");
    else
    {
      trace->PrintHeader(u"NOT ALL FILES ARE CLOSED");
      trace->Print(0, u"Number files not closed: %d", (int)open.GetSize());
      trace->Print(0, u"Path + File Name");
      for (uint32_t i = 0; i < open.GetSize(); i++)
        trace->Print(0, u"%s", open.Get(i)->GetPathName());
      trace->PrintHeader(nullptr);
    }
  }

  // The files were never given back: close them and free their objects.
  for (uint32_t i = 0; i < open.GetSize(); i++)
  {
    XFILE* file = open.Get(i);
    if (file->IsOpen())
      file->Close();
    Delete(file);
    // Files still listed at report time are closed and freed here.
    delete file;
  }

  std::lock_guard<std::recursive_mutex> guard(lock);
  // Clears anything listed while the report ran.
  files.DeleteAll();
}
