#include "XWindowsFile.h"

#include <climits>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "XWindowsPath.h"
#include "dataio/Cipher.h"

namespace
{
// Device and inode of every file open read-only in this process, once per
// holder. The lock is held while a file is created, so no reader can slip in
// between the check and the emptying. Both are never destroyed: files closed
// by static destructors still find them.
struct READSHARES
{
  std::mutex lock;
  std::vector<std::pair<uint64_t, uint64_t>> files;
};

READSHARES& ReadShares()
{
  static READSHARES* shares = new READSHARES();
  return *shares;
}

bool IsSharedForReadingOnly(uint64_t device, uint64_t inode)
{
  for (const auto& share : ReadShares().files)
    if (share.first == device && share.second == inode)
      return true;
  return false;
}
}  // namespace

XWINDOWSFILE::XWINDOWSFILE() : mode(XFILEMODE_READONLY), readshare(false), sharedevice(0), shareinode(0)
{
}

XWINDOWSFILE::~XWINDOWSFILE()
{
  if (isopen)
    Close();
}

bool XWINDOWSFILE::OpenMode(const XCHAR* newpath, int openmode)
{
  if (!newpath || !*newpath)
    return false;
  if (isopen)
    Close();

  path.Set(newpath);
  mode = openmode;
  host::FileMode hostmode = openmode == XFILEMODE_READONLY    ? host::FileMode::ReadOnly
                            : openmode == XFILEMODE_READWRITE ? host::FileMode::ReadWrite
                                                              : host::FileMode::Create;
  std::string hostpath = XWINDOWSHOSTPATH(newpath);
  {
    std::lock_guard<std::mutex> guard(ReadShares().lock);
    uint64_t device, inode;
    if (openmode == XFILEMODE_CREATE && host::PathIdentity(hostpath.c_str(), device, inode) &&
        IsSharedForReadingOnly(device, inode))
      return false;
    if (!file.Open(hostpath.c_str(), hostmode))
      return false;
    if (openmode == XFILEMODE_READONLY && file.Identity(sharedevice, shareinode))
    {
      ReadShares().files.emplace_back(sharedevice, shareinode);
      readshare = true;
    }
  }

  isopen = true;
  ActualizeSize();
  xfileopenlist.Add(this);
  return true;
}

bool XWINDOWSFILE::Exist(const XCHAR* target)
{
  if (!target || !*target)
    return false;
  // Installed resources are read-only, so the check asks for reading only,
  // and on a file of its own so an open file of this object stays open.
  host::File probe;
  return probe.Open(XWINDOWSHOSTPATH(target).c_str(), host::FileMode::ReadOnly);
}

bool XWINDOWSFILE::Open(const XCHAR* target, bool readonly)
{
  if (!target || !*target)
    return false;
  if (isopen)
    Close();
  isreadonly = readonly;
  return OpenMode(target, readonly ? XFILEMODE_READONLY : XFILEMODE_READWRITE);
}

bool XWINDOWSFILE::Create(const XCHAR* target)
{
  if (!target || !*target)
    return false;
  if (isopen)
    Close();
  isreadonly = false;
  return OpenMode(target, XFILEMODE_CREATE);
}

bool XWINDOWSFILE::SetSize(int size)
{
  if (!isopen || !SetPosition(size))
    return false;
  if (!file.Truncate(size))
    return false;
  return ActualizeSize();
}

bool XWINDOWSFILE::GetPosition(int& position)
{
  if (!isopen)
    return false;
  int64_t offset;
  if (!file.Tell(offset) || offset > INT_MAX)
    return false;
  position = (int)offset;
  return true;
}

bool XWINDOWSFILE::SetPosition(int position)
{
  if (!isopen)
    return false;
  if (position == -1)
    position = cachesize;
  if (position < 0 || position > cachesize)
    return false;
  return file.Seek(position);
}

bool XWINDOWSFILE::Read(uint8_t* buffer, int* size, CIPHER* cipher)
{
  if (!isopen || !size || *size < 0 || (!buffer && *size))
    return false;
  size_t got = 0;
  bool ok = file.Read(buffer, (size_t)*size, got);
  bool full = got == (size_t)*size;
  *size = (int)got;
  // The bytes that came are delivered deciphered even when fewer came.
  if (cipher && got && !Decipher(cipher, buffer, (int)got))
    return false;
  return ok && full;
}

bool XWINDOWSFILE::Read(uint8_t* buffer, int size, CIPHER* cipher)
{
  if (!isopen || size < 0 || (!buffer && size))
    return false;
  size_t got = 0;
  if (!file.Read(buffer, (size_t)size, got) || got != (size_t)size)
    return false;
  return !cipher || !size || Decipher(cipher, buffer, size);
}

bool XWINDOWSFILE::Write(const uint8_t* buffer, int size, CIPHER* cipher)
{
  if (!isopen || size < 0 || (!buffer && size))
    return false;
  const uint8_t* bytes = buffer;
  if (cipher && size)
  {
    // Only a cipher that keeps the length can stand in for the bytes: the
    // file holds exactly size bytes per write, and a padded result cut to
    // that size could never be read back. Such writes are refused.
    if (!cipher->Cipher(buffer, size))
      return false;
    int enciphered = 0;
    bytes = cipher->GetResult(&enciphered);
    if (!bytes || enciphered != size)
      return false;
  }
  size_t wrote = 0;
  bool ok = file.Write(bytes, (size_t)size, wrote) && wrote == (size_t)size;
  ActualizeSize();
  return ok;
}

bool XWINDOWSFILE::Decipher(CIPHER* cipher, uint8_t* buffer, int size)
{
  if (!cipher->Uncipher(buffer, size))
    return false;
  int deciphered = 0;
  const unsigned char* plain = cipher->GetResult(&deciphered);
  if (!plain || deciphered != size)
    return false;
  memcpy(buffer, plain, (size_t)size);
  return true;
}

bool XWINDOWSFILE::Flush()
{
  if (!isopen)
    return false;
  return file.Sync();
}

bool XWINDOWSFILE::Close()
{
  if (!isopen)
    return false;
  // Streams handed out may hold buffered writes: they go first. Our own
  // writes go straight to the system, so nothing else needs flushing.
  CloseStreams();
  file.Close();
  ReleaseReadShare();
  xfileopenlist.Delete(this);
  isopen = false;
  return true;
}

bool XWINDOWSFILE::Erase(const XCHAR* target, bool overwrite)
{
  if (!Exist(target))
    return false;
  if (overwrite && !OverwriteContent(target))
    return false;
  return host::RemoveFile(XWINDOWSHOSTPATH(target).c_str());
}

bool XWINDOWSFILE::Rename(const XCHAR* oldpath, const XCHAR* newpath)
{
  if (!oldpath || !newpath)
    return false;
  return host::RenameNoReplace(XWINDOWSHOSTPATH(oldpath).c_str(), XWINDOWSHOSTPATH(newpath).c_str());
}

FILE* XWINDOWSFILE::CreateStructHandle()
{
  if (!isopen)
    return nullptr;
  FILE* stream = nullptr;
  switch (mode)
  {
    case XFILEMODE_READONLY: stream = file.OpenStream("rb"); break;
    case XFILEMODE_READWRITE: stream = file.OpenStream("r+b"); break;
    case XFILEMODE_CREATE: stream = file.OpenStream("w+b"); break;
    default: break;
  }
  if (stream)
    streams.push_back(stream);
  return stream;
}

bool XWINDOWSFILE::DeleteStructHandle(FILE* stream)
{
  for (size_t i = 0; i < streams.size(); i++)
  {
    if (streams[i] == stream)
    {
      streams.erase(streams.begin() + (long)i);
      return fclose(stream) == 0;
    }
  }
  return false;
}

void XWINDOWSFILE::ReleaseReadShare()
{
  if (!readshare)
    return;
  std::vector<std::pair<uint64_t, uint64_t>>& files = ReadShares().files;
  std::lock_guard<std::mutex> guard(ReadShares().lock);
  for (size_t i = 0; i < files.size(); i++)
  {
    if (files[i].first == sharedevice && files[i].second == shareinode)
    {
      files.erase(files.begin() + (long)i);
      break;
    }
  }
  readshare = false;
}

void XWINDOWSFILE::CloseStreams()
{
  for (FILE* stream : streams)
    fclose(stream);
  streams.clear();
}

bool XWINDOWSFILE::ActualizeSize()
{
  if (!isopen)
    return false;
  int64_t size;
  if (!file.Size(size))
    return false;
  // Sizes are 32-bit signed here; larger files are outside what a file
  // object handles.
  cachesize = size > INT_MAX ? INT_MAX : (int)size;
  return true;
}
