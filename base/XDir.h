// Folder services: the abstract XDIR (existence, creation, current folder,
// deletion, searches) and the search record XDIRELEMENT. Made through
// XFACTORY::Create_Dir.
#pragma once

#include <cstdint>

#include "XPath.h"
#include "XString.h"

enum XDIRELEMENTTYPE
{
  XDIRELEMENTTYPE_NONE = 0,
  XDIRELEMENTTYPE_FILE = 1,
  XDIRELEMENTTYPE_DIR = 2
};

// The platform's state of one running search; owned by the element.
class XDIRFINDDATA
{
 public:
  virtual ~XDIRFINDDATA() {}
};

// One entry of a folder search, filled by the platform.
class XDIRELEMENT
{
 public:
  XDIRELEMENT()
  {
    finddata = nullptr;
    Clean();
  }
  virtual ~XDIRELEMENT() { DeleteFindData(); }

  int GetType() const { return type; }
  void SetType(int value) { type = value; }
  // The folder given to the search.
  XPATH* GetSearchPath() { return &searchpath; }
  // The entry's name, without folder.
  XPATH* GetFileName() { return &filename; }
  // -1 while no search is open.
  intptr_t GetHandle() const { return handle; }
  void SetHandle(intptr_t value) { handle = value; }
  XDIRFINDDATA* GetFindData() { return finddata; }
  void SetFindData(XDIRFINDDATA* data)
  {
    if (data != finddata)
      DeleteFindData();
    finddata = data;
  }
  bool DeleteFindData()
  {
    if (!finddata)
      return false;
    delete finddata;
    finddata = nullptr;
    return true;
  }
  void Clean()
  {
    type = XDIRELEMENTTYPE_NONE;
    handle = -1;
    DeleteFindData();
  }

 protected:
  int type;
  XPATH searchpath;
  XSTRING text;  // not filled by any search
  XPATH filename;
  intptr_t handle;
  XDIRFINDDATA* finddata;
};

class XDIR
{
 public:
  XDIR() {}
  virtual ~XDIR() {}

  // True when the folder or file named by path exists.
  virtual bool Exist(const XCHAR* path) = 0;
  // Creates every missing folder of the path that a separator follows.
  virtual bool Make(const XCHAR* path) = 0;
  virtual bool ChangeTo(const XCHAR* path) = 0;
  // Removes the folder; with contents, first everything inside it.
  virtual bool Delete(const XCHAR* path, bool all) = 0;
  // First entry of folder matching pattern ("*" for any run of
  // characters), skipping "." and "..".
  virtual bool FirstSearch(const XCHAR* folder, const XCHAR* pattern, XDIRELEMENT* element) = 0;
  // The next match; at the end the search is closed and false returned.
  virtual bool NextSearch(XDIRELEMENT* element) = 0;

  bool Exist(const XSTRING& path) { return Exist(path.Get()); }
  // The same question under its other name.
  bool GetActual(const XCHAR* path) { return Exist(path); }
  bool GetActual(const XSTRING& path) { return Exist(path.Get()); }
  bool Make(const XSTRING& path) { return Make(path.Get()); }
  bool ChangeTo(const XSTRING& path) { return ChangeTo(path.Get()); }
  bool Delete(const XSTRING& path, bool all) { return Delete(path.Get(), all); }
  bool FirstSearch(const XSTRING& folder, const XSTRING& pattern, XDIRELEMENT* element)
  {
    return FirstSearch(folder.Get(), pattern.Get(), element);
  }
  bool FirstSearch(const XSTRING& folder, const XCHAR* pattern, XDIRELEMENT* element)
  {
    return FirstSearch(folder.Get(), pattern, element);
  }
  bool FirstSearch(const XCHAR* folder, const XSTRING& pattern, XDIRELEMENT* element)
  {
    return FirstSearch(folder, pattern.Get(), element);
  }

  // Copies a file through two factory files. False when either cannot be
  // opened, or at the first failed read or write.
  bool Copy(const XCHAR* source, const XCHAR* target);
  bool Copy(const XSTRING& source, const XSTRING& target) { return Copy(source.Get(), target.Get()); }
  bool Copy(const XCHAR* source, const XSTRING& target) { return Copy(source, target.Get()); }
  bool Copy(const XSTRING& source, const XCHAR* target) { return Copy(source.Get(), target); }
};
