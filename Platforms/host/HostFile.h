// Host files over POSIX descriptors: three open modes, positioned reads and
// writes, size, truncation, and file-level operations by path.
#pragma once

#include <cstdint>
#include <cstdio>

namespace host
{

enum class FileMode
{
  ReadOnly = 0,   // existing file, read
  ReadWrite = 1,  // existing file, read and write
  Create = 2      // created anew (emptied when present), read and write
};

class File
{
 public:
  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool Open(const char* path, FileMode mode);
  bool IsOpen() const { return fd >= 0; }
  bool Close();

  // Reads up to n bytes; got receives the count read. False on an error.
  bool Read(void* buffer, size_t n, size_t& got);
  // Writes n bytes; wrote receives the count written. False on an error.
  bool Write(const void* buffer, size_t n, size_t& wrote);

  bool Seek(int64_t offset);
  bool Tell(int64_t& offset) const;
  bool Size(int64_t& size) const;
  bool Truncate(int64_t size);
  // The device and inode of the open file: equal pairs are the same file,
  // whatever names led to it.
  bool Identity(uint64_t& device, uint64_t& inode) const;
  // Pushes the file's data to the device.
  bool Sync();

  // A buffered C stream on a duplicate of the descriptor (sharing its
  // position); the caller closes it with fclose, which leaves this file open.
  FILE* OpenStream(const char* mode);

 private:
  int fd = -1;
};

// True when the path names an existing file or folder (no access needed).
bool PathExists(const char* path);

// The device and inode of the file a path names (links followed); false
// when nothing is there.
bool PathIdentity(const char* path, uint64_t& device, uint64_t& inode);

// Removes a file (not a folder).
bool RemoveFile(const char* path);

// Moves a file; fails when the target already exists. Between file systems
// a file (not a folder) is copied and the old name removed.
bool RenameNoReplace(const char* oldPath, const char* newPath);

}  // namespace host
