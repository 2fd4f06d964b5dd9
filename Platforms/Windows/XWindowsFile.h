// Files over the host's descriptors. One file open at a time, in one of three
// modes (read-only, read-write, created); the size is cached; every open file
// is listed in the open-file registry.
#pragma once

#include <vector>

#include "base/XFile.h"
#include "host/HostFile.h"

class XWINDOWSFILE : public XFILE
{
 public:
  XWINDOWSFILE();
  // Closes an open file.
  ~XWINDOWSFILE() override;

  using XFILE::Create;
  using XFILE::Open;
  using XFILE::Read;
  using XFILE::Write;

  // Whether the path can be opened for reading; the object's own open file
  // is left as it is.
  bool Exist(const XCHAR* path) override;
  bool Open(const XCHAR* path, bool readonly = true) override;
  // Refused while another file object holds the same file open read-only: a
  // read-only open shares the file for reading only, so it is never emptied
  // under its reader (a copy onto itself would lose the file).
  bool Create(const XCHAR* path) override;
  // Cuts the file; a size beyond the end is refused.
  bool SetSize(int size) override;
  bool GetPosition(int& position) override;
  bool SetPosition(int position) override;
  // With a cipher the bytes read are deciphered in place.
  bool Read(uint8_t* buffer, int* size, CIPHER* cipher = nullptr) override;
  bool Read(uint8_t* buffer, int size, CIPHER* cipher = nullptr) override;
  // With a cipher the bytes are enciphered before writing; a cipher whose
  // result is not exactly size bytes (padding) is refused.
  bool Write(const uint8_t* buffer, int size, CIPHER* cipher = nullptr) override;
  bool Flush() override;
  bool Close() override;
  bool Erase(const XCHAR* path, bool overwrite = false) override;
  bool Rename(const XCHAR* oldpath, const XCHAR* newpath) override;
  // A new stream on a duplicate descriptor sharing the file's position. The
  // file owns it: Close (or DeleteStructHandle) flushes and closes it, so
  // callers never close it themselves.
  FILE* CreateStructHandle() override;
  bool DeleteStructHandle(FILE* stream) override;
  bool ActualizeSize() override;

  int GetMode() const { return mode; }

 private:
  bool OpenMode(const XCHAR* path, int openmode);
  // Replaces the size bytes of buffer with their deciphered form.
  static bool Decipher(CIPHER* cipher, uint8_t* buffer, int size);

  void CloseStreams();
  void ReleaseReadShare();

  host::File file;
  int mode;
  std::vector<FILE*> streams;
  // Set while this object is listed among the read-only holders.
  bool readshare;
  uint64_t sharedevice;
  uint64_t shareinode;
};
