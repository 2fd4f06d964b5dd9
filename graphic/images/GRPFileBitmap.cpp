/*
 * Reads and writes bitmap files by choosing a format object from the file's extension and passing
 * it the path. The shared base opens and creates the primary file, packs a bitmap into a pixel
 * block in a given channel order, and writes a header followed by those pixels. Load and Save pass
 * a copy of the path and delete the format object after its one call. LoadSequence formats frame
 * names from a mask with one integer conversion and appends frames. It stops when a name cannot be
 * made, a file is missing, loading fails or end is reached.
 */
#include "GRPFileBitmap.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "GRPBitmap.h"
#include "GRPBitmapSequence.h"
#include "GRPFileBitmapBMP.h"
#include "GRPFileBitmapJPG.h"
#include "GRPFileBitmapPNG.h"
#include "GRPFileBitmapTGA.h"
#include "XFactory.h"

GRPFILEBITMAPBASE::GRPFILEBITMAPBASE() : stream(nullptr)
{
  CreatePrimaryFile();
}

GRPFILEBITMAPBASE::~GRPFILEBITMAPBASE()
{
  if (file && file->IsOpen())
    Close();
  DeletePrimaryFile();
}

bool GRPFILEBITMAPBASE::Open(XPATH& path, bool readonly)
{
  if (!file)
    return false;
  if (!file->Open(path, readonly))
    return false;
  // Open succeeds only when the opened file hands out a stream.
  stream = file->CreateStructHandle();
  return stream != nullptr;
}

bool GRPFILEBITMAPBASE::Create(XPATH& path)
{
  if (!file)
    return false;
  return file->Create(path);
}

bool GRPFILEBITMAPBASE::Close()
{
  // Closing the file also closes the streams it handed out.
  stream = nullptr;
  if (!file)
    return false;
  return file->Close();
}

int GRPFILEBITMAPBASE::GetFileSize()
{
  if (!file || !file->IsOpen() || !file->ActualizeSize())
    return -1;
  return file->GetSize();
}

uint8_t* GRPFILEBITMAPBASE::MakePixelBlock(GRPBITMAP* bitmap, const char* order, size_t& size)
{
  size = 0;
  uint64_t total;
  // The order string gives both the channel count and the source of each byte: 'R', 'G' and 'B'
  // pick those channels and any other letter picks alpha. "BGRA" on a 2 x 2 bitmap gives 16 bytes.
  int channels = (int)strlen(order);
  if (!bitmap || !GRPBITMAP::GetSafeSize(bitmap->GetWidth(), bitmap->GetHeight(), channels, total))
    return nullptr;
  // A zero-sized bitmap still gets a one-byte block with size 0, so null means only failure.
  uint8_t* block = (uint8_t*)malloc(total ? (size_t)total : 1);
  if (!block)
    return nullptr;
  uint8_t* p = block;
  // Rows go from the bottom row up, the same order the bitmap itself stores.
  for (int y = bitmap->GetHeight() - 1; y >= 0; y--)
    for (int x = 0; x < bitmap->GetWidth(); x++)
    {
      const GRPBUFFERCOLORRGBA8* colour = bitmap->GetPixel(x, y);
      for (int c = 0; c < channels; c++)
        *p++ = order[c] == 'R' ? colour->r : order[c] == 'G' ? colour->g : order[c] == 'B' ? colour->b : colour->a;
    }
  size = (size_t)total;
  return block;
}

bool GRPFILEBITMAPBASE::WriteHeaderAndPixels(XPATH& path, const uint8_t* header, int headersize, GRPBITMAP* bitmap, const char* order)
{
  if (!Create(path))
    return false;
  bool done = file->Write(header, headersize);
  if (done)
  {
    size_t size;
    uint8_t* block = MakePixelBlock(bitmap, order, size);
    done = block && file->Write(block, (int)size);
    free(block);
  }
  // Once Create succeeds, the file is closed on every path.
  Close();
  return done;
}

namespace
{

enum FORMAT
{
  FORMAT_NONE,
  FORMAT_JPG,
  FORMAT_PNG,
  FORMAT_BMP,
  FORMAT_TGA
};

FORMAT FormatOf(XPATH& path, bool forsaving)
{
  XSTRING ext;
  if (!path.GetExt(ext) || ext.IsEmpty())
    return FORMAT_NONE;
  // A zero result of Compare is a match.
  if (!ext.Compare(u".jpg", true)) return FORMAT_JPG;
  // ".jpeg" is read but never written.
  if (!forsaving && !ext.Compare(u".jpeg", true)) return FORMAT_JPG;
  if (!ext.Compare(u".png", true)) return FORMAT_PNG;
  if (!ext.Compare(u".bmp", true)) return FORMAT_BMP;
  if (!ext.Compare(u".tga", true)) return FORMAT_TGA;
  return FORMAT_NONE;
}

// True when the mask holds exactly one integer conversion and no other
// (a literal "%%" aside), so formatting it with one int reads nothing else.
bool IsSequenceMask(const XCHAR* mask)
{
  int conversions = 0;
  // "frame%04d" passes with flag 0, width 4 and conversion d. "%s%d" fails at s, "%d_%d" counts
  // two conversions and a mask with none counts zero. A '%' at the very end meets the terminator,
  // fails the letter test and returns, so the scan never steps past the end.
  for (const XCHAR* c = mask; *c; c++)
  {
    if (*c != u'%')
      continue;
    c++;
    if (*c == u'%')
      continue;
    while (*c == u'-' || *c == u'+' || *c == u' ' || *c == u'0' || *c == u'#')
      c++;
    while (*c >= u'0' && *c <= u'9')
      c++;
    if (*c != u'd' && *c != u'i' && *c != u'u' && *c != u'x' && *c != u'X' && *c != u'o')
      return false;
    conversions++;
  }
  return conversions == 1;
}

}  // namespace

GRPFILEBITMAPBASE* GRPFILEBITMAP::CreateFormat(XPATH& path, bool forsaving)
{
  switch (FormatOf(path, forsaving))
  {
    case FORMAT_JPG: return new (std::nothrow) GRPFILEBITMAPJPG();
    case FORMAT_PNG: return new (std::nothrow) GRPFILEBITMAPPNG();
    case FORMAT_BMP: return new (std::nothrow) GRPFILEBITMAPBMP();
    case FORMAT_TGA: return new (std::nothrow) GRPFILEBITMAPTGA();
    default: return nullptr;
  }
}

GRPBITMAP* GRPFILEBITMAP::Load(const XCHAR* text)
{
  if (!text)
    return nullptr;
  XPATH local(text);
  return Load(local);
}

GRPBITMAP* GRPFILEBITMAP::Load(XPATH& target)
{
  XPATH local(target);
  GRPFILEBITMAPBASE* format = CreateFormat(local, false);
  if (!format)
    return nullptr;
  // The format object is deleted whether or not a bitmap came back; the bitmap belongs to the
  // caller.
  GRPBITMAP* bitmap = format->CreateBitmapFromFile(local);
  delete format;
  return bitmap;
}

GRPBITMAP* GRPFILEBITMAP::Load()
{
  if (path.IsEmpty())
    return nullptr;
  return Load(path);
}

bool GRPFILEBITMAP::Save(const XCHAR* text, GRPBITMAP* bitmap)
{
  if (!text)
    return false;
  XPATH local(text);
  return Save(local, bitmap);
}

bool GRPFILEBITMAP::Save(XPATH& target, GRPBITMAP* bitmap)
{
  XPATH local(target);
  GRPFILEBITMAPBASE* format = CreateFormat(local, true);
  if (!format)
    return false;
  bool done = format->CreateFileFromBitmap(local, bitmap);
  delete format;
  return done;
}

bool GRPFILEBITMAP::Save(GRPBITMAP* bitmap)
{
  if (path.IsEmpty())
    return false;
  return Save(path, bitmap);
}

GRPBITMAPSEQUENCE* GRPFILEBITMAP::LoadSequence(const XCHAR* mask, int first, int end)
{
  if (path.IsEmpty() || !mask || !IsSequenceMask(mask))
    return nullptr;
  GRPBITMAPSEQUENCE* sequence = new (std::nothrow) GRPBITMAPSEQUENCE();
  if (!sequence)
    return nullptr;

  XSTRING namefile;
  if (path.GetNamefileExt(namefile))
    return sequence;

  // A negative end reads until a file is missing; otherwise the indices run from first to end - 1.
  for (int index = first; index < end || end < 0; index++)
  {
    XSTRING name;
    XPATH target;
    // Each name is the stored path followed by the mask formatted with the index.
    if (!name.Format(mask, index) || !target.Create(2, path.Get(), name.Get()))
      break;

    bool exists = false;
    // Without a base factory or a file object the file counts as missing, which ends the sequence.
    if (xfactory)
    {
      XFILE* probe = xfactory->Create_File();
      if (probe)
      {
        exists = probe->Exist(target.Get());
        xfactory->Delete_File(probe);
      }
    }
    if (!exists)
      break;

    GRPBITMAP* bitmap = Load(target);
    if (!bitmap)
      break;
    // On a failed append AddFrame leaves the bitmap with this caller, so it is deleted here.
    if (!sequence->AddFrame(bitmap, 0, 0))
    {
      delete bitmap;
      break;
    }
    // With a negative end this stops before the index++ would pass INT32_MAX.
    if (index == INT32_MAX)
      break;
  }
  // The sequence is returned even when it holds fewer frames than asked for, or none.
  return sequence;
}
