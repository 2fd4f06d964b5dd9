#include "XFileZIP.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include <unzip.h>
#include <zip.h>
#include <zlib.h>

#include "XDateTime.h"
#include "XDir.h"
#include "XFactory.h"
#include "XFile.h"

namespace
{
// Reads blocks with read until a short one and hands each that holds bytes
// to use; false as soon as use fails.
template <class READ, class USE>
bool CopyBlocks(READ read, USE use)
{
  uint8_t block[XFILEZIP_BLOCKSIZE];
  for (;;)
  {
    int size = XFILEZIP_BLOCKSIZE;
    read(block, &size);
    if (size > 0 && !use(block, size))
      return false;
    if (size < XFILEZIP_BLOCKSIZE)
      return true;
  }
}

// Extracts an entry taken from the archive, then deletes it.
bool DecompressTaken(XFILEUNZIP& unzip, XFILECMPZIP* entry, const XCHAR* folder, const XCHAR* name,
                     const XCHAR* password)
{
  if (!entry)
    return false;
  bool ok = unzip.DecompressFile(entry, folder, name, password);
  delete entry;
  return ok;
}

// Names and passwords inside archives: the low byte of each character.
std::string Narrow(const XCHAR* text)
{
  std::string out;
  if (!text)
    return out;
  for (; *text; text++)
    out += (char)(*text & 0xFF);
  return out;
}

// Widens 8-bit text byte by byte.
void Widen(const char* bytes, XSTRING& out)
{
  out.Empty();
  int n = (int)strlen(bytes);
  if (n)
    out.Set((const unsigned char*)bytes, n);
}

// A path as the library opens it: UTF-8, with '\' taken as a separator like
// '/', as the platform's own files do.
std::string HostPath(const XCHAR* path)
{
  std::string out;
  if (!path)
    return out;
  for (; *path; path++)
  {
    XCHAR c = *path;
    if (c == u'\\')
      c = u'/';
    if (c < 0x80)
      out += (char)c;
    else if (c < 0x800)
    {
      out += (char)(0xC0 | (c >> 6));
      out += (char)(0x80 | (c & 0x3F));
    }
    else
    {
      out += (char)(0xE0 | (c >> 12));
      out += (char)(0x80 | ((c >> 6) & 0x3F));
      out += (char)(0x80 | (c & 0x3F));
    }
  }
  return out;
}

bool IsSlash(XCHAR c)
{
  return c == u'/' || c == u'\\';
}

// Splits a path after its last separator.
void SplitAtLastSlash(const XSTRING& path, XSTRING& folder, XSTRING& name)
{
  folder.Empty();
  name.Empty();
  int size = (int)XSTRING::GetSize(path.Get());
  int last = -1;
  for (int c = 0; c < size; c++)
    if (IsSlash(path.Get()[c]))
      last = c;
  if (last >= 0)
    path.Copy(0, last + 1, folder);
  if (last + 1 < size)
    path.Copy(last + 1, size, name);
}

// Makes the folders of a relative path (ending with a separator) below base,
// which ends with one.
bool MakeFolders(const XCHAR* base, const XSTRING& subfolders)
{
  XDIR* dir = xfactory ? xfactory->Create_Dir() : nullptr;
  if (!dir)
    return false;
  XSTRING path(base);
  path += subfolders;
  bool made = dir->Make(path);
  xfactory->Delete_Dir(dir);
  return made;
}

// True when a file with at least one byte is at the path.
bool HostFileHasData(const std::string& path)
{
  FILE* file = fopen(path.c_str(), "rb");
  if (!file)
    return false;
  bool data = fseek(file, 0, SEEK_END) == 0 && ftell(file) > 0;
  fclose(file);
  return data;
}

// Makes an empty file under the name, or under the name followed by ".N"
// when that is taken, and never over an existing file; out receives the
// full path made.
bool ReserveUniqueFile(const XSTRING& folder, const XSTRING& name, XSTRING& out)
{
  for (int n = 0; n < 10000; n++)
  {
    out = folder;
    out += name;
    if (n)
      out.AddFormat(u".%d", n);
    FILE* file = fopen(HostPath(out.Get()).c_str(), "wxb");
    if (file)
    {
      fclose(file);
      return true;
    }
  }
  out.Empty();
  return false;
}

// A DOS date (high 16 bits) and time (low 16 bits) of a date-time's fields.
uint32_t DosDateTimeOf(const XDATETIME& when)
{
  int year = when.GetYear() < 1980 ? 0 : when.GetYear() - 1980;
  if (year > 127)
    year = 127;
  uint32_t date = (uint32_t)((year << 9) | (when.GetMonth() << 5) | when.GetDay());
  uint32_t time = (uint32_t)((when.GetHours() << 11) | (when.GetMinutes() << 5) | (when.GetSeconds() / 2));
  return (date << 16) | (time & 0xFFFF);
}

// 1980-01-01 00:00, the earliest DOS date.
const uint32_t DOSDATETIME_ORIGIN = 0x00210000;
}  // namespace

// ---------------------------------------------------------------------------
// XFILECMPZIP

XFILECMPZIP::XFILECMPZIP(bool writing, void* archive)
    : handle(archive),
      isvalid(false),
      iswriting(writing),
      compressionmethod(0),
      uncompressedsize(0),
      compressedsize(0),
      crc(0),
      isopen(false),
      posindirectory(0),
      numoffile(0)
{
  if (!handle)
    return;
  if (iswriting)
  {
    isvalid = true;
    return;
  }

  unz_file_info info;
  char namebuffer[XFILECMPZIP_MAXNAME + 1];
  char commentbuffer[XFILECMPZIP_MAXNAME + 1];
  memset(&info, 0, sizeof(info));
  memset(namebuffer, 0, sizeof(namebuffer));
  memset(commentbuffer, 0, sizeof(commentbuffer));
  // One byte of each buffer stays zero, so a longer name is cut, not left
  // unterminated.
  if (unzGetCurrentFileInfo(handle, &info, namebuffer, XFILECMPZIP_MAXNAME, nullptr, 0, commentbuffer,
                            XFILECMPZIP_MAXNAME) != UNZ_OK)
    return;
  unz_file_pos position;
  if (unzGetFilePos(handle, &position) != UNZ_OK)
    return;

  Widen(namebuffer, name);
  Widen(commentbuffer, comment);
  compressionmethod = (uint32_t)info.compression_method;
  uncompressedsize = (uint32_t)info.uncompressed_size;
  compressedsize = (uint32_t)info.compressed_size;
  crc = (uint32_t)info.crc;
  posindirectory = position.pos_in_zip_directory;
  numoffile = position.num_of_file;
  isvalid = true;
}

XFILECMPZIP::~XFILECMPZIP()
{
  if (isopen)
    Close();
}

const XCHAR* XFILECMPZIP::GetName() const
{
  return isvalid ? name.Get() : nullptr;
}

bool XFILECMPZIP::SetName(const XCHAR* text)
{
  if (!text || !*text)
    return false;
  return name.Set(text);
}

bool XFILECMPZIP::IsDirectory() const
{
  if (!isvalid || name.IsEmpty())
    return false;
  return IsSlash(name.GetLastCharacter()) && !compressedsize && !uncompressedsize;
}

bool XFILECMPZIP::Create(uint32_t crcofdata, uint32_t dosdatetime, const XCHAR* password)
{
  if (!isvalid || !iswriting || name.IsEmpty())
    return false;

  zip_fileinfo info;
  memset(&info, 0, sizeof(info));
  info.dosDate = dosdatetime ? dosdatetime : DOSDATETIME_ORIGIN;

  // The minizip of this system writes an encryption header but cannot read
  // encrypted entries back, and other tools reject what it writes: an entry
  // with a password would be lost, so none is made.
  std::string secret = Narrow(password);
  if (!secret.empty())
    return false;
  std::string entryname = Narrow(name.Get());
  int result = zipOpenNewFileInZip3(handle, entryname.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                    nullptr, crcofdata);
  return result == ZIP_OK;
}

bool XFILECMPZIP::Write(const uint8_t* data, int size)
{
  if (!isvalid || !iswriting || size < 0 || (!data && size))
    return false;
  return zipWriteInFileInZip(handle, data, (unsigned)size) == ZIP_OK;
}

bool XFILECMPZIP::Open(const XCHAR* password)
{
  if (!isvalid || iswriting)
    return false;
  if (isopen)
    Close();

  unz_file_pos position;
  position.pos_in_zip_directory = posindirectory;
  position.num_of_file = numoffile;
  if (unzGoToFilePos(handle, &position) != UNZ_OK)
    return false;

  std::string secret = Narrow(password);
  int result = secret.empty() ? unzOpenCurrentFile(handle) : unzOpenCurrentFilePassword(handle, secret.c_str());
  if (result != UNZ_OK)
    return false;
  isopen = true;
  return true;
}

bool XFILECMPZIP::Read(uint8_t* buffer, int* size)
{
  if (!size)
    return false;
  int asked = *size;
  *size = 0;
  if (!isvalid || iswriting || !isopen || asked < 0 || (!buffer && asked))
    return false;
  if (!asked)
    return true;
  int got = unzReadCurrentFile(handle, buffer, (unsigned)asked);
  if (got < 0)
    return false;
  *size = got;
  return got == asked;
}

bool XFILECMPZIP::Read(uint8_t* buffer, int size)
{
  int got = size;
  return Read(buffer, &got) && got == size;
}

bool XFILECMPZIP::GetPosition(int& position)
{
  position = 0;
  if (!isvalid || iswriting || !isopen)
    return false;
  z_off_t at = unztell(handle);
  if (at < 0)
    return false;
  position = (int)at;
  return true;
}

bool XFILECMPZIP::IsEOF()
{
  if (!isvalid || iswriting || !isopen)
    return true;
  return unzeof(handle) == 1;
}

bool XFILECMPZIP::Close()
{
  if (!isvalid)
    return false;
  if (iswriting)
    return zipCloseFileInZip(handle) == ZIP_OK;

  if (!isopen)
    return false;
  isopen = false;
  // The data open is this entry's: the library keeps one entry's data open
  // and this entry opened it. Its CRC is checked here.
  return unzCloseCurrentFile(handle) == UNZ_OK;
}

// ---------------------------------------------------------------------------
// XFILEZIP

XFILEZIP::XFILEZIP() : datetime(nullptr), handle(nullptr)
{
  if (xfactory)
    datetime = xfactory->CreateDateTime();
}

XFILEZIP::~XFILEZIP()
{
  Close();
  if (datetime && xfactory)
    xfactory->DeleteDateTime(datetime);
  datetime = nullptr;
}

bool XFILEZIP::Create(const XCHAR* archivepath)
{
  Close();
  if (!archivepath || !*archivepath)
    return false;
  std::string host = HostPath(archivepath);
  handle = zipOpen64(host.c_str(), APPEND_STATUS_ADDINZIP);
  if (!handle)
  {
    // Only a missing or empty file becomes a new archive: anything else that
    // failed to open as an archive is somebody's data.
    if (HostFileHasData(host))
      return false;
    handle = zipOpen64(host.c_str(), APPEND_STATUS_CREATE);
  }
  if (!handle)
    return false;
  path = archivepath;
  return true;
}

XFILECMPZIP* XFILEZIP::CreateEntry(const XCHAR* name)
{
  if (!handle)
    return nullptr;
  XFILECMPZIP* entry = new (std::nothrow) XFILECMPZIP(true, handle);
  if (!entry)
    return nullptr;
  entry->SetName(name);
  return entry;
}

bool XFILEZIP::AddFile(const XCHAR* sourcepath, const XCHAR* name, const XCHAR* password)
{
  if (!handle || !sourcepath || !*sourcepath || !xfactory)
    return false;
  XFILE* file = xfactory->Create_File();
  if (!file)
    return false;
  if (!file->Open(sourcepath, true))
  {
    xfactory->Delete_File(file);
    return false;
  }

  XSTRING entryname;
  if (name && *name)
    entryname = name;
  else
  {
    XSTRING folder;
    SplitAtLastSlash(XSTRING(sourcepath), folder, entryname);
  }

  bool ok = false;
  XFILECMPZIP* entry = entryname.IsEmpty() ? nullptr : CreateEntry(entryname.Get());
  if (entry)
  {
    uint32_t crc = GetFileCRC(file);
    unsigned int dosdatetime = 0;
    if (datetime && !datetime->GetFileDateTime(sourcepath, nullptr, &dosdatetime))
      dosdatetime = datetime->Read() ? DosDateTimeOf(*datetime) : 0;

    if (entry->Create(crc, dosdatetime, password))
    {
      ok = CopyBlocks([&](uint8_t* block, int* size) { file->Read(block, size); },
                      [&](const uint8_t* block, int size) { return entry->Write(block, size); });
      if (!entry->Close())
        ok = false;
    }
    delete entry;
  }

  file->Close();
  xfactory->Delete_File(file);
  return ok;
}

uint32_t XFILEZIP::GetFileCRC(XFILE* file)
{
  if (!file || !file->IsOpen())
    return 0;
  int start = 0;
  if (!file->GetPosition(start))
    return 0;

  uLong crc = crc32(0L, Z_NULL, 0);
  CopyBlocks([&](uint8_t* block, int* size) { file->Read(block, size); },
             [&](const uint8_t* block, int size) {
               crc = crc32(crc, block, (uInt)size);
               return true;
             });
  file->SetPosition(start);
  return (uint32_t)crc;
}

bool XFILEZIP::Close()
{
  if (!handle)
    return false;
  bool ok = zipClose(handle, nullptr) == ZIP_OK;
  handle = nullptr;
  return ok;
}

// ---------------------------------------------------------------------------
// XFILEUNZIP

XFILEUNZIP::XFILEUNZIP() : handle(nullptr) {}

XFILEUNZIP::~XFILEUNZIP()
{
  Close();
}

bool XFILEUNZIP::Open(const XCHAR* archivepath)
{
  Close();
  if (!archivepath || !*archivepath)
    return false;
  handle = unzOpen64(HostPath(archivepath).c_str());
  if (!handle)
    return false;
  path = archivepath;
  return true;
}

bool XFILEUNZIP::Close()
{
  if (!handle)
    return false;
  bool ok = unzClose(handle) == UNZ_OK;
  handle = nullptr;
  return ok;
}

namespace
{
XFILECMPZIP* CurrentEntry(void* handle)
{
  XFILECMPZIP* entry = new (std::nothrow) XFILECMPZIP(false, handle);
  if (entry && !entry->IsValid())
  {
    delete entry;
    entry = nullptr;
  }
  return entry;
}
}  // namespace

XFILECMPZIP* XFILEUNZIP::GotoFile(bool first)
{
  if (!handle)
    return nullptr;
  int result = first ? unzGoToFirstFile(handle) : unzGoToNextFile(handle);
  if (result != UNZ_OK)
    return nullptr;
  return CurrentEntry(handle);
}

XFILECMPZIP* XFILEUNZIP::GotoFile(int index)
{
  if (!handle || index < 0)
    return nullptr;
  if (unzGoToFirstFile(handle) != UNZ_OK)
    return nullptr;
  for (int c = 0; c < index; c++)
    if (unzGoToNextFile(handle) != UNZ_OK)
      return nullptr;
  return CurrentEntry(handle);
}

XFILECMPZIP* XFILEUNZIP::GotoFile(const XCHAR* name)
{
  if (!handle || !name || !*name)
    return nullptr;
  std::string entryname = Narrow(name);
  if (entryname.size() > XFILECMPZIP_MAXNAME)
    return nullptr;
  // 2: letter case ignored.
  if (unzLocateFile(handle, entryname.c_str(), 2) != UNZ_OK)
    return nullptr;
  return CurrentEntry(handle);
}

int XFILEUNZIP::GetNFiles()
{
  int count = 0;
  XFILECMPZIP* entry = GotoFile(true);
  while (entry)
  {
    count++;
    delete entry;
    entry = GotoFile(false);
  }
  return count;
}

bool XFILEUNZIP::IsSafeEntryName(const XCHAR* name)
{
  if (!name || !*name)
    return false;
  if (IsSlash(name[0]))
    return false;
  // A drive: "X:" at the start.
  if (name[1] == u':')
    return false;
  // No ".." among the folders or as the name.
  const XCHAR* part = name;
  for (const XCHAR* c = name;; c++)
  {
    if (!*c || IsSlash(*c))
    {
      if (c - part == 2 && part[0] == u'.' && part[1] == u'.')
        return false;
      if (!*c)
        break;
      part = c + 1;
    }
  }
  return true;
}

bool XFILEUNZIP::DecompressFile(XFILECMPZIP* entry, const XCHAR* folder, const XCHAR* name, const XCHAR* password)
{
  if (!handle || !entry || !entry->IsValid() || entry->IsWriting() || !folder || !xfactory)
    return false;

  XSTRING targetname;
  targetname = (name && *name) ? name : entry->GetName();
  if (!IsSafeEntryName(targetname.Get()))
    return false;
  XSTRING target(folder);
  target += targetname;

  // An entry stored inside folders gets them below the target folder, as
  // every unzip tool does; the name was checked above not to leave it.
  XSTRING subfolders;
  XSTRING filename;
  SplitAtLastSlash(targetname, subfolders, filename);
  if (!subfolders.IsEmpty() && !MakeFolders(folder, subfolders))
    return false;
  // A name ending in a separator is a folder: making it is the whole work.
  if (filename.IsEmpty())
    return entry->GetUncompressedSize() == 0;

  if (!entry->Open(password))
    return false;

  bool ok = false;
  XFILE* file = xfactory->Create_File();
  if (file)
  {
    if (file->Create(target.Get()))
    {
      bool copied = CopyBlocks(
          [&](uint8_t* block, int* size) {
            memset(block, 0, XFILEZIP_BLOCKSIZE);
            entry->Read(block, size);
          },
          [&](const uint8_t* block, int size) { return file->Write(block, size); });
      file->ActualizeSize();
      ok = copied && (uint32_t)file->GetSize() == entry->GetUncompressedSize();
      file->Close();
    }
    xfactory->Delete_File(file);
  }
  // Closing checks the CRC of the data read: a mismatch is a failure even
  // when the size came out right.
  if (!entry->Close())
    ok = false;
  return ok;
}

bool XFILEUNZIP::DecompressFile(int index, const XCHAR* folder, const XCHAR* name, const XCHAR* password)
{
  return DecompressTaken(*this, GotoFile(index), folder, name, password);
}

bool XFILEUNZIP::DecompressFile(const XCHAR* entryname, const XCHAR* folder, const XCHAR* name,
                                const XCHAR* password)
{
  return DecompressTaken(*this, GotoFile(entryname), folder, name, password);
}

bool XFILEUNZIP::DelFile(int index, const XCHAR* password)
{
  int count = GetNFiles();
  if (!handle || !xfactory || index < 0 || index >= count)
    return false;
  XFILE* file = xfactory->Create_File();
  if (!file)
    return false;

  XPATH archivepath(path);
  XSTRING folder;
  XSTRING archivename;
  SplitAtLastSlash(archivepath, folder, archivename);

  // The new archive, under a name that nothing else has.
  XSTRING tempname(XFILEZIP_TEMPPREFIX);
  tempname += archivename;
  XSTRING temparchive;
  bool ok = ReserveUniqueFile(folder, tempname, temparchive);
  bool madetemparchive = ok;

  XFILEZIP rebuilt;
  if (ok)
    ok = rebuilt.Create(temparchive.Get());

  // Every other entry passes through a file of its own in the archive's
  // folder: extracted, added to the new archive under its own name, erased.
  unz_global_info global;
  if (ok && unzGetGlobalInfo(handle, &global) != UNZ_OK)
    ok = false;

  int c = 0;
  XFILECMPZIP* entry = ok ? GotoFile(true) : nullptr;
  while (entry)
  {
    // A name longer than an entry keeps would come back cut: the rebuild
    // would rename the entry, so it is refused.
    unz_file_info info;
    if (c != index &&
        (unzGetCurrentFileInfo(handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
         info.size_filename > XFILECMPZIP_MAXNAME))
      ok = false;
    else if (c != index)
    {
      XSTRING entryname(entry->GetName());
      XSTRING entryfolder;
      XSTRING entryfile;
      SplitAtLastSlash(entryname, entryfolder, entryfile);
      XSTRING extractname(entryfolder);
      extractname += XFILEZIP_TEMPPREFIX;
      extractname += entryfile;
      extractname.DeleteCharacter(u'/');
      extractname.DeleteCharacter(u'\\');
      extractname.DeleteCharacter(u':');

      XSTRING extracted;
      ok = ReserveUniqueFile(folder, extractname, extracted);
      if (ok)
      {
        XSTRING extractfile;
        SplitAtLastSlash(extracted, entryfolder, extractfile);
        ok = DecompressFile(entry, folder.Get(), extractfile.Get(), password) &&
             rebuilt.AddFile(extracted.Get(), entryname.Get(), password);
        file->Erase(extracted.Get());
      }
    }
    delete entry;
    entry = ok ? GotoFile(false) : nullptr;
    c++;
  }
  // An entry that could not be read ends the walk early: that is a failure,
  // not the end of the archive.
  if (ok && (uLong)c != global.number_entry)
    ok = false;

  if (!rebuilt.Close())
    ok = false;
  Close();

  // The complete new archive takes the old one's place in one step.
  if (ok)
    ok = std::rename(HostPath(temparchive.Get()).c_str(), HostPath(archivepath.Get()).c_str()) == 0;
  if (!ok && madetemparchive)
    file->Erase(temparchive.Get());
  xfactory->Delete_File(file);

  // The library opens no archive without entries, so after deleting the last
  // entry the archive is rebuilt but stays closed.
  bool reopened = Open(archivepath.Get());
  return ok && (reopened || count == 1);
}
