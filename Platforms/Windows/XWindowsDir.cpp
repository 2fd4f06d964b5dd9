/*
 * Folder operations turn each path into host text through XWINDOWSHOSTPATH and call the host
 * directory layer. Exist and Delete first strip trailing separators. Exist then splits the path
 * into a folder and a last name and searches that folder for the name. A search keeps its host
 * state in find data owned by the XDIRELEMENT. While the search runs, the element's handle holds
 * that data's address; once the search ends, the handle is -1. FirstSearch must come before
 * NextSearch.
 */
#include "XWindowsDir.h"

#include <new>
#include <string>

#include "XWindowsPath.h"
#include "host/HostDir.h"
#include "host/HostFile.h"

namespace
{
// The host search behind one element.
class XWINDOWSDIRFINDDATA : public XDIRFINDDATA
{
 public:
  host::DirSearch search;
};

void FillElement(XDIRELEMENT* element, const host::DirEntry& entry)
{
  // The host name is UTF-8; any entry that is not a directory is typed as a file.
  element->GetFileName()->Set(host::FromUTF8(entry.name.c_str()).c_str());
  element->SetType(entry.isDirectory ? XDIRELEMENTTYPE_DIR : XDIRELEMENTTYPE_FILE);
}

bool DeleteTree(const std::string& folder, bool all)
{
  // A link is removed as a link: its target lies outside this tree.
  if (host::PathKind(folder.c_str()) == host::EntryKind::Link)
    return host::RemoveFile(folder.c_str());

  if (all)
  {
    host::DirSearch search;
    host::DirEntry entry;
    // Each entry is deleted before its folder. Failures inside are ignored, and only the removal
    // of the folder itself decides the result.
    for (bool found = search.First(folder.c_str(), "*", entry); found; found = search.Next(entry))
    {
      std::string full = folder + "/" + entry.name;
      if (entry.kind == host::EntryKind::Directory)
        DeleteTree(full, true);
      else
        host::RemoveFile(full.c_str());
    }
  }
  return host::RemoveDirectory(folder.c_str());
}
}  // namespace

bool XWINDOWSDIR::Exist(const XCHAR* path)
{
  if (!path || !*path)
    return false;
  std::string full = XWINDOWSHOSTPATH(path);
  // Trailing separators are dropped but a lone "/" is kept, so "a/b/" becomes "a/b".
  while (full.size() > 1 && full.back() == '/')
    full.pop_back();
  if (full == "/")
    return host::PathExists("/");

  std::string folder, name;
  size_t cut = full.rfind('/');
  // Worked splits: "b" searches "." for "b", "/x" searches "/" for "x", and "a/b" searches "a" for
  // "b".
  if (cut == std::string::npos)
  {
    folder = ".";
    name = full;
  }
  else
  {
    folder = cut == 0 ? "/" : full.substr(0, cut);
    name = full.substr(cut + 1);
  }

  // "." and ".." name the folders they lead to, which a search of their
  // folder never returns.
  if (name == "." || name == "..")
    return host::PathExists(full.c_str());

  host::DirSearch search;
  host::DirEntry entry;
  return search.First(folder.c_str(), name.c_str(), entry);
}

bool XWINDOWSDIR::Make(const XCHAR* path)
{
  if (!path || !*path)
    return false;
  if (Exist(path))
    return true;

  std::string full = XWINDOWSHOSTPATH(path);
  std::string chain;
  size_t start = 0;
  bool ok = true;
  for (size_t sep = full.find('/'); sep != std::string::npos; sep = full.find('/', start))
  {
    std::string part = full.substr(start, sep - start);
    start = sep + 1;
    chain += part;
    chain += '/';
    // The root, repeated separators and drive names are only passed through.
    if (part.empty() || part.back() == ':' || part == ".")
      continue;
    // A folder that fails does not stop the loop: later parts are still tried, and the result is
    // false.
    if (!host::PathExists(chain.c_str()) && !host::MakeDirectory(chain.c_str()))
      ok = false;
  }
  return ok;
}

bool XWINDOWSDIR::ChangeTo(const XCHAR* path)
{
  if (!path || !*path)
    return false;
  return host::ChangeDirectory(XWINDOWSHOSTPATH(path).c_str());
}

bool XWINDOWSDIR::Delete(const XCHAR* path, bool all)
{
  if (!path || !*path)
    return false;
  std::string full = XWINDOWSHOSTPATH(path);
  // With the separators stripped, "a/b/" and "a/b" delete the same tree.
  while (full.size() > 1 && full.back() == '/')
    full.pop_back();
  return DeleteTree(full, all);
}

bool XWINDOWSDIR::FirstSearch(const XCHAR* folder, const XCHAR* pattern, XDIRELEMENT* element)
{
  if (!folder || !pattern || !element)
    return false;
  XWINDOWSDIRFINDDATA* data = new (std::nothrow) XWINDOWSDIRFINDDATA();
  if (!data)
    return false;
  element->SetFindData(data);
  element->GetSearchPath()->Set(folder);

  host::DirEntry entry;
  if (!data->search.First(XWINDOWSHOSTPATH(folder).c_str(), XWINDOWSHOSTPATH(pattern).c_str(), entry))
  {
    // When nothing matches, the find data is released at once, so the element holds no search.
    element->SetHandle(-1);
    element->DeleteFindData();
    return false;
  }
  element->SetHandle((intptr_t)data);
  FillElement(element, entry);
  return true;
}

bool XWINDOWSDIR::NextSearch(XDIRELEMENT* element)
{
  if (!element)
    return false;
  // Find data of another kind, or a search that has ended, makes NextSearch return false.
  XWINDOWSDIRFINDDATA* data = dynamic_cast<XWINDOWSDIRFINDDATA*>(element->GetFindData());
  if (!data || element->GetHandle() == -1)
    return false;
  host::DirEntry entry;
  if (!data->search.Next(entry))
  {
    element->SetHandle(-1);
    element->DeleteFindData();
    return false;
  }
  FillElement(element, entry);
  return true;
}
