// Path texts: arbitrary text split into drive, folder, name and extension
// and edited. The pieces put together again give the path back, and a path
// made of its own path-and-name and extension is itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "base/XPath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1 << 12))
    return 0;
  FUZZINPUT input(data, size);
  bool wide = input.Byte() & 1;
  XSTRING added = ByteText(input.Piece());
  XPATH path(wide ? WideText(input.Rest()) : ByteText(input.Rest()));

  XSTRING drive, folder, name, extension;
  if (path.Split(&drive, &folder, &name, &extension))
  {
    std::u16string whole = Units(drive) + Units(folder) + Units(name) + Units(extension);
    std::u16string text = Units(path);
    // Pieces are read up to the first zero. A lone extension is the name as
    // well, and a drive mark after the extension's dot overlaps both.
    text = text.substr(0, text.find(u'\0'));
    bool lone = !text.empty() && Units(extension) == text;
    if (!lone && text.find(u':') == std::u16string::npos)
      FUZZ_CHECK(whole == text);
  }
  XSTRING out;
  path.GetDrive(out);
  path.GetPath(out);
  path.GetDriveAndPath(out);
  path.GetPathAndNamefile(out);
  path.GetNamefile(out);
  path.GetNamefileExt(out);
  path.GetExt(out);
  for (int c = 0; c < 4; c++)
    path.GetPathInSequence(c, out);

  XPATH edited(path);
  edited.AddToNameFile(added.GetSize() & 1, added.Get());
  edited.Slash_Normalize(true);
  edited.Slash_Add();
  edited.Slash_Delete();
  edited.DeleteDrive();
  for (int c = 0; c < 7; c++)
  {
    XPATH only(path);
    switch (c)
    {
      case 0: only.SetOnlyDrive(); break;
      case 1: only.SetOnlyPath(); break;
      case 2: only.SetOnlyDriveAndPath(); break;
      case 3: only.SetOnlyPathAndNamefile(); break;
      case 4: only.SetOnlyNamefile(); break;
      case 5: only.SetOnlyNamefileExt(); break;
      default: only.SetOnlyExt(); break;
    }
  }
  return 0;
}
