/*
 * Wraps one POSIX descriptor per File object, opened close-on-exec, with -1 meaning closed; each
 * member checks it first and returns false on a closed file. Read and Write loop over short
 * transfers and EINTR, and Seek, Tell and Size work on the one file offset. OpenStream hands out a
 * duplicate descriptor with its own lifetime. The path functions stand alone; RenameNoReplace
 * falls back to a link-then-unlink step, or to a copy through MoveAcross between file systems.
 */
#include "host/HostFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace host
{

File::~File()
{
  Close();
}

bool File::Open(const char* path, FileMode mode)
{
  if (!path || !*path)
    return false;
  // A file already open is closed only after the path check passes; any later failure leaves the
  // object closed.
  Close();
  int flags = O_CLOEXEC;
  switch (mode)
  {
    case FileMode::ReadOnly: flags |= O_RDONLY; break;
    case FileMode::ReadWrite: flags |= O_RDWR; break;
    case FileMode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
  }
  // Opened without blocking: a named pipe would otherwise hold the caller
  // until a peer turns up. Reads and writes block as usual afterwards.
  int f;
  do
  {
    f = open(path, flags | O_NONBLOCK, 0644);
  } while (f < 0 && errno == EINTR);
  if (f < 0)
    return false;
  // Folders open read-only on POSIX; a file object never holds one.
  struct stat st;
  int status = fcntl(f, F_GETFL);
  // The non-blocking flag is cleared again here; failing to read or clear it, or finding a folder,
  // closes the new descriptor.
  if (fstat(f, &st) != 0 || S_ISDIR(st.st_mode) || status < 0 || fcntl(f, F_SETFL, status & ~O_NONBLOCK) != 0)
  {
    close(f);
    return false;
  }
  fd = f;
  return true;
}

bool File::Close()
{
  if (fd < 0)
    return false;
  int rc = close(fd);
  // The descriptor is dropped even when close reports an error, so a second Close returns false
  // instead of closing a reused number.
  fd = -1;
  return rc == 0;
}

bool File::Read(void* buffer, size_t n, size_t& got)
{
  got = 0;
  if (fd < 0 || (!buffer && n))
    return false;
  char* p = (char*)buffer;
  while (got < n)
  {
    ssize_t r = read(fd, p + got, n - got);
    if (r < 0)
    {
      if (errno == EINTR)
        continue;
      return false;
    }
    // End of file stops the loop with true and got below n; only an error other than EINTR gives
    // false, with got keeping the bytes already read.
    if (r == 0)
      break;
    got += (size_t)r;
  }
  return true;
}

bool File::Write(const void* buffer, size_t n, size_t& wrote)
{
  wrote = 0;
  if (fd < 0 || (!buffer && n))
    return false;
  const char* p = (const char*)buffer;
  while (wrote < n)
  {
    ssize_t w = write(fd, p + wrote, n - wrote);
    if (w < 0)
    {
      if (errno == EINTR)
        continue;
      return false;
    }
    // A write that moves zero bytes ends the loop with true and wrote below n.
    if (w == 0)
      break;
    wrote += (size_t)w;
  }
  return true;
}

bool File::Seek(int64_t offset)
{
  if (fd < 0 || offset < 0)
    return false;
  // True only when lseek lands exactly on the offset; a negative offset is refused before the
  // call.
  return lseek(fd, (off_t)offset, SEEK_SET) == (off_t)offset;
}

bool File::Tell(int64_t& offset) const
{
  if (fd < 0)
    return false;
  off_t o = lseek(fd, 0, SEEK_CUR);
  if (o < 0)
    return false;
  offset = (int64_t)o;
  return true;
}

bool File::Size(int64_t& size) const
{
  if (fd < 0)
    return false;
  struct stat st;
  if (fstat(fd, &st) != 0)
    return false;
  size = (int64_t)st.st_size;
  return true;
}

bool File::Truncate(int64_t size)
{
  if (fd < 0 || size < 0)
    return false;
  return ftruncate(fd, (off_t)size) == 0;
}

bool File::Identity(uint64_t& device, uint64_t& inode) const
{
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0)
    return false;
  device = (uint64_t)st.st_dev;
  inode = (uint64_t)st.st_ino;
  return true;
}

bool File::Sync()
{
  if (fd < 0)
    return false;
  // EINVAL and EROFS count as success, covering descriptors such as pipes or files on read-only
  // file systems that cannot be synced.
  return fdatasync(fd) == 0 || errno == EINVAL || errno == EROFS;
}

FILE* File::OpenStream(const char* mode)
{
  if (fd < 0 || !mode)
    return nullptr;
  // The duplicate gets its own close-on-exec flag; fclose on the stream closes only the duplicate,
  // while both keep sharing one file offset.
  int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0)
    return nullptr;
  FILE* stream = fdopen(copy, mode);
  if (!stream)
    close(copy);
  return stream;
}

bool PathExists(const char* path)
{
  struct stat st;
  return path && *path && stat(path, &st) == 0;
}

bool PathIdentity(const char* path, uint64_t& device, uint64_t& inode)
{
  struct stat st;
  if (!path || !*path || stat(path, &st) != 0)
    return false;
  device = (uint64_t)st.st_dev;
  inode = (uint64_t)st.st_ino;
  return true;
}

bool RemoveFile(const char* path)
{
  if (!path || !*path)
    return false;
  return unlink(path) == 0;
}

// Moves a file to another file system: copies it (mode and times kept) to
// a target made exclusively, then removes the old name. Any failure removes
// the partial copy and leaves the old file as it was.
static bool MoveAcross(const char* oldPath, const char* newPath)
{
  struct stat st;
  // Only regular files are moved; lstat makes a symbolic link count as itself, so it is refused
  // rather than copied.
  if (lstat(oldPath, &st) != 0 || !S_ISREG(st.st_mode))
    return false;
  int in = open(oldPath, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0)
    return false;
  // O_EXCL makes creation fail when anything already has that name, which keeps the no-replace
  // rule; the permission bits come from the source.
  int out = open(newPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0)
  {
    close(in);
    return false;
  }

  bool ok = true;
  char buffer[65536];
  for (;;)
  {
    ssize_t r = read(in, buffer, sizeof(buffer));
    if (r < 0 && errno == EINTR)
      continue;
    if (r <= 0)
    {
      ok = r == 0;
      break;
    }
    // Writes until the whole chunk is out; a zero or failed write marks the copy as failed.
    for (ssize_t done = 0; ok && done < r;)
    {
      ssize_t w = write(out, buffer + done, (size_t)(r - done));
      if (w < 0 && errno == EINTR)
        continue;
      if (w <= 0)
        ok = false;
      else
        done += w;
    }
    if (!ok)
      break;
  }
  close(in);
  if (ok)
  {
    const timespec times[2] = {st.st_atim, st.st_mtim};
    // Times are set after the data because the writes would change them; a failure of futimens is
    // ignored.
    futimens(out, times);
  }
  // A failing close counts as a copy failure, since delayed write errors can show up there.
  if (close(out) != 0)
    ok = false;
  // If the old name cannot be removed, the copy is removed too, so one file remains.
  if (!ok || unlink(oldPath) != 0)
  {
    unlink(newPath);
    return false;
  }
  return true;
}

bool RenameNoReplace(const char* oldPath, const char* newPath)
{
  if (!oldPath || !*oldPath || !newPath || !*newPath)
    return false;
  if (renameat2(AT_FDCWD, oldPath, AT_FDCWD, newPath, RENAME_NOREPLACE) == 0)
    return true;
  if (errno == EXDEV)
    return MoveAcross(oldPath, newPath);
  // Other errors, such as EEXIST for an existing target, are final.
  if (errno != EINVAL && errno != ENOSYS)
    return false;
  // File systems without the no-replace flag: a hard link fails on an
  // existing target, then the old name goes.
  if (link(oldPath, newPath) != 0)
    return errno == EXDEV && MoveAcross(oldPath, newPath);
  if (unlink(oldPath) != 0)
  {
    unlink(newPath);
    return false;
  }
  return true;
}

}  // namespace host
