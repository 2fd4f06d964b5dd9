/*
 * Searches a folder through opendir and readdir, keeping the open DIR handle, the folder and the
 * rewritten pattern in a DirSearch between calls, so First must run before Next. The search closes
 * itself at the end of the listing or when First starts again. Names are matched with fnmatch
 * after the pattern's brackets are made literal. Each hit is examined twice: with lstat for its
 * own kind and with stat for whether it leads to a folder. The free functions wrap single POSIX
 * calls and refuse null or empty paths.
 */
#include "host/HostDir.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace host
{

// Only "*" and "?" are wildcards: every other character, '[' and '\\'
// included, stands for itself.
static std::string LiteralBrackets(const std::string& pattern)
{
  // Each '[' becomes the one-character set "[[]", so "a[1]" turns into "a[[]1]", which fnmatch
  // reads as the literal text a[1]; a ']' outside a set needs no change.
  std::string out;
  for (char c : pattern)
  {
    if (c == '[')
      out += "[[]";
    else
      out += c;
  }
  return out;
}

DirSearch::~DirSearch()
{
  Close();
}

void DirSearch::Close()
{
  if (dir)
    closedir((DIR*)dir);
  dir = nullptr;
}

bool DirSearch::First(const char* folderPath, const char* pat, DirEntry& entry)
{
  Close();
  if (!folderPath || !pat)
    return false;
  // An empty folder means the current one, so folder is never empty, which Next relies on when it
  // calls back().
  folder = *folderPath ? folderPath : ".";
  pattern = pat;
  if (pattern == "*.*")
    pattern = "*";
  pattern = LiteralBrackets(pattern);
  DIR* d = opendir(folder.c_str());
  if (!d)
    return false;
  dir = d;
  return Next(entry);
}

bool DirSearch::Next(DirEntry& entry)
{
  if (!dir)
    return false;
  while (dirent* e = readdir((DIR*)dir))
  {
    const char* n = e->d_name;
    if ((n[0] == '.' && n[1] == 0) || (n[0] == '.' && n[1] == '.' && n[2] == 0))
      continue;
    if (fnmatch(pattern.c_str(), n, FNM_NOESCAPE) != 0)
      continue;
    std::string full = folder;
    // Adds a separator unless the folder already ends with one: "/tmp/" plus "x" gives "/tmp/x".
    if (full.back() != '/')
      full += '/';
    full += n;
    entry.name = n;
    entry.kind = PathKind(full.c_str());
    struct stat st;
    // stat follows links, so a link to a folder gives kind Link with isDirectory true, and a
    // broken link gives isDirectory false.
    entry.isDirectory = stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    return true;
  }
  Close();
  return false;
}

EntryKind PathKind(const char* path)
{
  struct stat st;
  if (!path || !*path || lstat(path, &st) != 0)
    return EntryKind::None;
  if (S_ISLNK(st.st_mode))
    return EntryKind::Link;
  if (S_ISDIR(st.st_mode))
    return EntryKind::Directory;
  return EntryKind::File;
}

bool MakeDirectory(const char* path)
{
  return path && *path && mkdir(path, 0755) == 0;
}

bool RemoveDirectory(const char* path)
{
  return path && *path && rmdir(path) == 0;
}

bool ChangeDirectory(const char* path)
{
  return path && *path && chdir(path) == 0;
}

bool CurrentDirectory(std::string& out)
{
  char buffer[PATH_MAX];
  if (!getcwd(buffer, sizeof(buffer)))
    return false;
  out = buffer;
  return true;
}

}  // namespace host
