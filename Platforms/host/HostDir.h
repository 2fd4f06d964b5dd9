// Host folders over POSIX: searches with shell-style wildcards, folder
// creation, removal and the current folder.
#pragma once

#include <string>

namespace host
{

enum class EntryKind
{
  None = 0,
  File = 1,
  Directory = 2,
  Link = 3  // a symbolic link, whatever it points to
};

struct DirEntry
{
  std::string name;  // without folder
  EntryKind kind = EntryKind::None;
  bool isDirectory = false;  // the entry, or what a link points to, is a folder
};

// One running search of a folder. "*" matches any run of characters and "?"
// one character; "*.*" is taken as "*". "." and ".." are never returned.
class DirSearch
{
 public:
  DirSearch() = default;
  ~DirSearch();
  DirSearch(const DirSearch&) = delete;
  DirSearch& operator=(const DirSearch&) = delete;

  // Opens the folder and returns its first match; false (and nothing open)
  // when there is none.
  bool First(const char* folder, const char* pattern, DirEntry& entry);
  // The next match; false at the end, which closes the search.
  bool Next(DirEntry& entry);
  void Close();
  bool IsOpen() const { return dir != nullptr; }

 private:
  void* dir = nullptr;  // DIR*
  std::string folder;
  std::string pattern;
};

// Kind of the path itself (a link is reported as a link, not followed).
EntryKind PathKind(const char* path);

bool MakeDirectory(const char* path);
bool RemoveDirectory(const char* path);  // empty folders only
bool ChangeDirectory(const char* path);
bool CurrentDirectory(std::string& out);

}  // namespace host
