/*
 * Copies one file to another through two files made by the global factory. The source is read in
 * 2048-byte chunks into a zeroed buffer and each chunk is written to the target. The loop stops at
 * the first short read, and the byte count is then checked against the source size. Both files are
 * closed and handed back to the factory on every path, including when only one was made.
 */
#include "XDir.h"

#include <cstring>

#include "XFactory.h"
#include "XFile.h"

bool XDIR::Copy(const XCHAR* source, const XCHAR* target)
{
  if (!xfactory || !source || !target)
    return false;
  XFILE* from = xfactory->Create_File();
  XFILE* to = xfactory->Create_File();

  bool ok = from && to && from->Open(source, true) && to->Create(target);
  if (ok)
  {
    const int AREA = 2048;
    uint8_t area[AREA];
    int copied = 0;
    int size = from->GetSize();
    for (;;)
    {
      memset(area, 0, AREA);
      int got = AREA;
      from->Read(area, &got);
      if (got > 0)
      {
        if (!to->Write(area, got))
        {
          ok = false;
          break;
        }
        copied += got;
      }
      // A full chunk means more may follow, so a file of exactly 4096 bytes takes a third read
      // that returns nothing.
      if (got < AREA)
        break;
    }
    // A short read before the end is a failed read, not the end of the file.
    if (ok && copied != size)
      ok = false;
  }

  if (from)
  {
    from->Close();
    xfactory->Delete_File(from);
  }
  if (to)
  {
    to->Close();
    xfactory->Delete_File(to);
  }
  return ok;
}
