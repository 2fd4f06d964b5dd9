// Image files: the contract every format class implements over one platform
// file (GRPFILEBITMAPBASE), and the front end that picks the format class by
// the file's extension and loads numbered series as bitmap sequences.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "XFile.h"
#include "XPath.h"

class GRPBITMAP;
class GRPBITMAPSEQUENCE;

class GRPFILEBITMAPBASE : public XFILECONTAINER
{
 public:
  // Takes a platform file from the base factory (none without a factory).
  GRPFILEBITMAPBASE();
  ~GRPFILEBITMAPBASE() override;

  // A new bitmap owned by the caller, or null.
  virtual GRPBITMAP* CreateBitmapFromFile(XPATH& path) { return nullptr; }
  virtual bool CreateFileFromBitmap(XPATH& path, GRPBITMAP* bitmap) { return false; }

  // Opens the file; true when it opened and its C stream was obtained.
  bool Open(XPATH& path, bool readonly = true);
  // Creates (or empties) the file.
  bool Create(XPATH& path);
  bool Close();

 protected:
  // The C stream of the open file (from Open), or null.
  FILE* GetStream() const { return stream; }
  // The open file's size in bytes, -1 without an open file.
  int GetFileSize();

  // The bitmap's pixels read through GetPixel, bottom row first, each pixel
  // as the channels order names ("BGRA", "RGB"): a block from malloc of
  // size bytes, or null.
  static uint8_t* MakePixelBlock(GRPBITMAP* bitmap, const char* order, size_t& size);
  // Creates the file and writes the header, then the pixel block of
  // MakePixelBlock; closes the file. False when any step fails.
  bool WriteHeaderAndPixels(XPATH& path, const uint8_t* header, int headersize, GRPBITMAP* bitmap, const char* order);

 private:
  FILE* stream;
};

class GRPFILEBITMAP
{
 public:
  GRPFILEBITMAP() {}
  explicit GRPFILEBITMAP(const XCHAR* path) { SetPath(path); }
  explicit GRPFILEBITMAP(XPATH& path) : path(path) {}
  virtual ~GRPFILEBITMAP() {}

  void SetPath(const XCHAR* text)
  {
    if (text)
      path.Set(text);
    else
      path.Empty();
  }

  // A new bitmap owned by the caller, or null: the format class is chosen by
  // the extension (".jpg", ".jpeg", ".png", ".bmp", ".tga", any case).
  GRPBITMAP* Load(const XCHAR* path);
  GRPBITMAP* Load(XPATH& path);
  // Loads the stored path; null when it is empty.
  GRPBITMAP* Load();

  // Writes the bitmap by extension (".jpg", ".png", ".bmp", ".tga").
  bool Save(const XCHAR* path, GRPBITMAP* bitmap);
  bool Save(XPATH& path, GRPBITMAP* bitmap);
  bool Save(GRPBITMAP* bitmap);

  // Frames from the numbered files of the stored folder: mask is a name with
  // one integer conversion ("frame%02d.png"), tried from first up to end - 1
  // (without end when end is negative), stopping at the first missing or
  // unreadable file. Null for an empty stored path or a mask with any other
  // conversion; an empty sequence when the stored path names a file.
  GRPBITMAPSEQUENCE* LoadSequence(const XCHAR* mask, int first, int end);

 private:
  // A new format object for the path's extension, or null.
  static GRPFILEBITMAPBASE* CreateFormat(XPATH& path, bool forsaving);

  XPATH path;
};
