// File services: the abstract file XFILE (every primitive is the platform's),
// the file holder XFILECONTAINER and the registry of open files
// XFILEOPENLIST. Files come only from XFACTORY::Create_File.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>

#include "XPath.h"
#include "XString.h"
#include "XVector.h"

class CIPHER;
class XBUFFER;

// Open modes of a platform file.
enum XFILEMODE
{
  XFILEMODE_READONLY = 0,
  XFILEMODE_READWRITE = 1,
  XFILEMODE_CREATE = 2
};

class XFILE
{
 public:
  XFILE();
  virtual ~XFILE();

  // True when the path can be opened (the platform opens and closes it).
  virtual bool Exist(const XCHAR* path) = 0;
  // Opens an existing file for reading, or for reading and writing.
  virtual bool Open(const XCHAR* path, bool readonly = true) = 0;
  // Creates the file (emptying an existing one), open for reading and writing.
  virtual bool Create(const XCHAR* path) = 0;
  // Cuts the open file to size bytes.
  virtual bool SetSize(int size) = 0;
  virtual bool GetPosition(int& position) = 0;
  // -1 is the end (the cached size); beyond the cached size fails.
  virtual bool SetPosition(int position) = 0;
  // Reads up to *size bytes; *size receives the count read. True only when
  // the full count came.
  virtual bool Read(uint8_t* buffer, int* size, CIPHER* cipher = nullptr) = 0;
  // True only when exactly size bytes were read.
  virtual bool Read(uint8_t* buffer, int size, CIPHER* cipher = nullptr) = 0;
  // True only when every byte was written.
  virtual bool Write(const uint8_t* buffer, int size, CIPHER* cipher = nullptr) = 0;
  virtual bool Flush() = 0;
  // Closes the open file and takes it out of the open-file registry.
  virtual bool Close() { return false; }
  // Deletes a file by path; with overwrite its content first becomes zeros.
  virtual bool Erase(const XCHAR* path, bool overwrite = false) = 0;
  // Moves a file; never replaces an existing target.
  virtual bool Rename(const XCHAR* oldpath, const XCHAR* newpath) = 0;
  // A buffered C stream on the open file ("rb", "r+b" or "w+b" by open
  // mode) for libraries that read through such streams. Give it back through
  // DeleteStructHandle.
  virtual FILE* CreateStructHandle() = 0;
  virtual bool DeleteStructHandle(FILE* stream) { return false; }
  // Re-reads the size into the cached size.
  virtual bool ActualizeSize() = 0;

  int GetSize() const { return cachesize; }
  bool IsOpen() const { return isopen; }
  bool IsReadOnly() const { return isreadonly; }
  const XCHAR* GetPathName() const { return path.Get(); }

  bool Open(const XSTRING& path, bool readonly = true) { return Open(path.Get(), readonly); }
  bool Create(const XSTRING& path) { return Create(path.Get()); }
  // Writes every byte of the buffer, without a cipher.
  bool Write(XBUFFER& buffer);

  // Removes size bytes at the current position, moving the rest down. Stops
  // and answers false at the first failed read or write, leaving the size.
  bool EraseBlock(int size);
  // Inserts size bytes at the current position, moving the rest up. Stops
  // and answers false at the first failed read or write.
  bool InsertBlock(const uint8_t* buffer, int size);
  // Opens the path and writes zeros over its whole size, then closes it.
  bool OverwriteContent(const XCHAR* path);

 protected:
  XPATH path;
  bool isopen;
  bool isreadonly;
  int cachesize;
};

// Base of the classes that hold one primary file.
class XFILECONTAINER
{
 public:
  XFILECONTAINER() { Clean(); }
  virtual ~XFILECONTAINER() { Clean(); }

  // A file from the factory; false without a factory or a file.
  bool CreatePrimaryFile();
  XFILE* GetPrimaryFile() { return file; }
  // Gives back a file this container created.
  bool DeletePrimaryFile();

 protected:
  void Clean()
  {
    file = nullptr;
    eraseprimaryfile = false;
  }

  XFILE* file;
  bool eraseprimaryfile;
};

// Every file open now. Files add themselves on open and remove themselves on
// close, from any thread; the list does not own them while the program runs.
class XFILEOPENLIST
{
 public:
  XFILEOPENLIST();
  ~XFILEOPENLIST();

  bool Add(XFILE* file);
  bool Delete(XFILE* file);
  // Closes every listed file; false when none is listed.
  bool CloseAll();
  uint32_t GetSize();
  bool IsListed(XFILE* file);

  // Once, at the very end of shut-down: traces which files were left open,
  // closes them and deletes their objects, then frees the list.
  void ReportOpenFiles();

 private:
  // Takes a snapshot so Close can remove entries while we walk them.
  void Snapshot(XVECTOR<XFILE*>& out);

  std::recursive_mutex lock;
  XVECTOR<XFILE*> files;
};

extern XFILEOPENLIST xfileopenlist;
