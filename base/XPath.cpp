/*
 * Splits a path text into drive, folder, file name and extension, and builds paths back from those
 * pieces. Split does the work: the getters from GetDrive to GetExt call it and join some of its
 * pieces. Each SetOnly method runs one of those getters through SetOnly and puts the answer in
 * place of the whole text. Both separators are recognised while scanning, and AddTexts and
 * Slash_Add, when it appends, turn every backslash into '/'. Methods that write into this path, or
 * into an out string that may be it, build the result in a separate string and assign it at the
 * end.
 */
#include "XPath.h"

#include <cstdarg>

#include "XPathsManager.h"

int XPATH::GetLength() const
{
  const XCHAR* text = Get();
  int size = static_cast<int>(GetSize());
  int length = 0;
  while (length < size && text[length]) length++;
  return length;
}

bool XPATH::Split(XSTRING* drive, XSTRING* folder, XSTRING* name, XSTRING* extension) const
{
  if (IsEmpty()) return false;
  // An out that is this path itself would change the text being split.
  if (drive == this || folder == this || name == this || extension == this)
  {
    XPATH copy(*this);
    return copy.Split(drive, folder, name, extension);
  }
  const XCHAR* text = Get();
  int size = GetLength();

  // Drive: up to and including the first ':'.
  int folderstart = 0;
  for (int c = 0; c < size; c++)
  {
    if (text[c] == u':')
    {
      if (drive) Copy(0, c + 1, *drive);
      folderstart = c + 1;
      break;
    }
  }

  // Extension: the last '.' after the last separator.
  int ext = -1;
  // Scanning back stops at the first separator, so a '.' in a folder name is never taken:
  // 'C:/a.d/b' has no extension.
  for (int c = size - 1; c >= 0; c--)
  {
    if (IsSeparator(text[c])) break;
    if (text[c] == u'.')
    {
      ext = c;
      break;
    }
  }
  if (ext >= 0 && extension) Copy(ext, size, *extension);

  // File name: back from the extension (or the end) to a separator or ':'.
  int nameend = (ext > 0) ? ext : size;
  // Worked through 'C:/a/b.txt': the drive is 'C:' and the folder starts at 2. The '.' at 6 gives
  // the extension '.txt' and nameend 6. namebegin stops after the '/' at 4, so the name is 'b' and
  // the folder is Copy(2, 5), '/a/'.
  int namebegin = nameend;
  while (namebegin > 0 && !IsSeparator(text[namebegin - 1]) && text[namebegin - 1] != u':') namebegin--;
  if (name) Copy(namebegin, nameend, *name);

  // Folder: keeps its trailing separator.
  if (namebegin > 0 && folder) Copy(folderstart, namebegin, *folder);
  return true;
}

bool XPATH::GetDrive(XSTRING& out) const
{
  Split(&out, nullptr, nullptr, nullptr);
  return !out.IsEmpty();
}

bool XPATH::GetPath(XSTRING& out) const
{
  XPATH folder;
  Split(nullptr, &folder, nullptr, nullptr);
  // Without a folder the out string is not touched, so it keeps whatever text it held before.
  if (folder.IsEmpty()) return false;
  folder.Slash_Add();
  out = folder;
  return !out.IsEmpty();
}

bool XPATH::GetDriveAndPath(XSTRING& out) const
{
  XSTRING drive;
  XSTRING folder;
  Split(&drive, &folder, nullptr, nullptr);
  out = drive;
  out += folder;
  return !out.IsEmpty();
}

bool XPATH::GetPathAndNamefile(XSTRING& out) const
{
  XPATH folder;
  XSTRING name;
  Split(nullptr, &folder, &name, nullptr);
  folder.Slash_Add();
  out = folder;
  out += name;
  return !out.IsEmpty();
}

bool XPATH::GetNamefile(XSTRING& out) const
{
  Split(nullptr, nullptr, &out, nullptr);
  return !out.IsEmpty();
}

bool XPATH::GetNamefileExt(XSTRING& out) const
{
  XSTRING name;
  XSTRING extension;
  Split(nullptr, nullptr, &name, &extension);
  out = name;
  out += extension;
  return !out.IsEmpty();
}

bool XPATH::GetExt(XSTRING& out) const
{
  Split(nullptr, nullptr, nullptr, &out);
  return !out.IsEmpty();
}

bool XPATH::GetPathInSequence(int index, XSTRING& out) const
{
  if (&out == this)
  {
    XPATH copy(*this);
    return copy.GetPathInSequence(index, out);
  }
  out.Empty();
  const XCHAR* text = Get();
  int size = GetLength();
  // Only text closed by a separator counts: for 'a/b/c', index 0 gives 'a', 1 gives 'b' and 2
  // gives false. For '/a/b', index 0 gives an empty segment and true.
  int count = 0;
  for (int c = 0; c < size; c++)
  {
    if (IsSeparator(text[c]))
    {
      if (count == index) return true;
      out.Empty();
      count++;
    }
    else
    {
      out += text[c];
    }
  }
  out.Empty();
  return false;
}

const XCHAR* XPATH::SetOnly(bool (XPATH::*getter)(XSTRING&) const)
{
  // piece starts empty, and a getter that finds nothing leaves it so, which empties the path.
  XSTRING piece;
  (this->*getter)(piece);
  XSTRING::operator=(piece);
  return Get();
}

const XCHAR* XPATH::SetOnlyDrive() { return SetOnly(&XPATH::GetDrive); }
const XCHAR* XPATH::SetOnlyPath() { return SetOnly(&XPATH::GetPath); }
const XCHAR* XPATH::SetOnlyDriveAndPath() { return SetOnly(&XPATH::GetDriveAndPath); }
const XCHAR* XPATH::SetOnlyPathAndNamefile() { return SetOnly(&XPATH::GetPathAndNamefile); }
const XCHAR* XPATH::SetOnlyNamefile() { return SetOnly(&XPATH::GetNamefile); }
const XCHAR* XPATH::SetOnlyNamefileExt() { return SetOnly(&XPATH::GetNamefileExt); }
const XCHAR* XPATH::SetOnlyExt() { return SetOnly(&XPATH::GetExt); }

bool XPATH::DeleteDrive()
{
  if (GetSize() <= 2 || Get()[1] != u':') return false;
  return DeleteCharacters(0, 2);
}

bool XPATH::AddToNameFile(bool atstart, const XCHAR* text)
{
  XSTRING drive;
  XPATH folder;
  XSTRING name;
  XSTRING extension;
  if (!Split(&drive, &folder, &name, &extension)) return false;
  folder.Slash_Add();

  // With 'C:/a/b.txt', atstart false and the text '_1', the result is 'C:/a/b_1.txt'.
  XSTRING newname;
  if (atstart)
  {
    if (text) newname += text;
    newname += name;
  }
  else
  {
    newname = name;
    if (text) newname += text;
  }

  XSTRING result;
  result += drive;
  result += folder;
  result += newname;
  result += extension;
  XSTRING::operator=(result);
  return true;
}

// Both forms build the path apart and set it at the end: a piece may be this
// path's own text.
bool XPATH::Create(int count, ...)
{
  XPATH result;
  va_list arg;
  va_start(arg, count);
  result.AddTexts(count, arg);
  va_end(arg);
  XSTRING::operator=(result);
  return true;
}

bool XPATH::Create(int section, int count, ...)
{
  XPATH result;
  XPATHSMANAGER::GetInstance().GetPathOfSection(section, result, true);
  va_list arg;
  va_start(arg, count);
  result.AddTexts(count, arg);
  va_end(arg);
  XSTRING::operator=(result);
  return true;
}

void XPATH::AddTexts(int count, va_list arg)
{
  // c counts argument positions, not texts added. Create(3, "dir", "file", ".txt") gives 'dir',
  // then 'dir/file', then 'dir/file.txt', because a text starting with '.' is joined without a
  // separator.
  for (int c = 0; c < count; c++)
  {
    const XCHAR* text = va_arg(arg, const XCHAR*);
    if (!text || !text[0]) continue;
    if (c != 0 && text[0] != u'.') Slash_Add();
    XSTRING::operator+=(text);
  }
  Slash_Normalize(false);
}

bool XPATH::Slash_HaveAtLast() const { return IsSeparator(GetLastCharacter()); }

bool XPATH::Slash_Add()
{
  if (Slash_HaveAtLast()) return false;
  const XCHAR* text = Get();
  int size = GetLength();
  int slashes = 0;
  int backslashes = 0;
  for (int c = 0; c < size; c++)
  {
    if (text[c] == u'/') slashes++;
    if (text[c] == u'\\') backslashes++;
  }
  // On a tie, none included, a backslash is appended, but the normalisation that follows turns
  // every backslash into '/'.
  XSTRING::operator+=(slashes > backslashes ? u'/' : u'\\');
  Slash_Normalize(false);
  return true;
}

bool XPATH::Slash_Normalize(bool tobackslash)
{
  if (IsEmpty()) return false;
  if (tobackslash)
    ReplaceCharacter(u'/', u'\\');
  else
    ReplaceCharacter(u'\\', u'/');
  return true;
}

bool XPATH::Slash_Delete()
{
  if (!Slash_HaveAtLast()) return false;
  DeleteCharacter(u'\\', 1);
  DeleteCharacter(u'/', 1);
  return true;
}
