// Shared by the image-file fuzz targets: the platform and graphics
// factories, a per-process scratch file, and one load (and, for small
// results, one save and reload) of the input through the front end.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Platforms/Windows/XWindowsFactory.h"
#include "base/XFactory.h"
#include "graphic/images/GRPBitmap.h"
#include "graphic/images/GRPFactory.h"
#include "graphic/images/GRPFileBitmap.h"

namespace imagefuzz
{

inline void Setup()
{
  static bool done = false;
  if (done)
    return;
  done = true;
  xfactory = new XWINDOWSFACTORY();
  grpfactory = new GRPFACTORY();
  // Keeps each input cheap: a header may declare any size.
  GRPBITMAP::SetMaxBufferSize(16u * 1024 * 1024);
}

inline std::string Scratch(const char* extension)
{
  return "/tmp/qorimagefuzz-" + std::to_string(getpid()) + extension;
}

// Loads the bytes as a file of the extension; a bitmap that comes back is
// read whole and, when small, written in the same format and read again.
inline void LoadAndSave(const uint8_t* data, size_t size, const char* extension)
{
  Setup();
  std::string name = Scratch(extension);
  FILE* out = std::fopen(name.c_str(), "wb");
  if (!out)
    return;
  if (size)
    std::fwrite(data, 1, size, out);
  std::fclose(out);

  GRPFILEBITMAP front;
  XPATH path(name.c_str());
  GRPBITMAP* bitmap = front.Load(path);
  if (bitmap)
  {
    unsigned sum = 0;
    for (int y = 0; y < bitmap->GetHeight(); y += 7)
      for (int x = 0; x < bitmap->GetWidth(); x += 7)
        sum += bitmap->GetPixel(x, y)->r;
    (void)sum;
    if ((int64_t)bitmap->GetWidth() * bitmap->GetHeight() <= 4096 && front.Save(path, bitmap))
    {
      GRPBITMAP* again = front.Load(path);
      delete again;
    }
    delete bitmap;
  }
  std::remove(name.c_str());
}

}  // namespace imagefuzz
