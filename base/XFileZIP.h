// Zip archives over the minizip library: XFILEZIP creates or extends an
// archive and adds files, XFILEUNZIP walks, extracts and deletes entries,
// XFILECMPZIP is one entry of either. Names and passwords inside archives
// are 8-bit (the low byte of each character); file-system paths are handed
// to the library as UTF-8.
#pragma once

#include <cstdint>

#include "XPath.h"
#include "XString.h"

class XDATETIME;
class XFILE;

// Longest entry name or comment kept, in bytes (a 256-byte buffer).
#define XFILECMPZIP_MAXNAME 255
// Block size of every copy between files and entries.
#define XFILEZIP_BLOCKSIZE 1024
// Put before the names of the temporary files of a rebuild.
#define XFILEZIP_TEMPPREFIX u"#TEMPO#_"

class XFILECMPZIP
{
 public:
  // A writing entry is valid at once; a reading entry takes the library's
  // current entry and is valid only when its information could be read.
  XFILECMPZIP(bool writing, void* handle);
  // Closes data left open for reading.
  virtual ~XFILECMPZIP();

  bool IsValid() const { return isvalid; }
  bool IsWriting() const { return iswriting; }
  // Null when the entry is not valid.
  const XCHAR* GetName() const;
  // An empty text is ignored.
  bool SetName(const XCHAR* text);
  const XCHAR* GetComment() const { return comment.Get(); }

  uint32_t GetCompressionMethod() const { return isvalid ? compressionmethod : 0; }
  uint32_t GetCompressedSize() const { return isvalid ? compressedsize : 0; }
  uint32_t GetUncompressedSize() const { return isvalid ? uncompressedsize : 0; }
  uint32_t GetCRC() const { return isvalid ? crc : 0; }

  // A name ending with a separator and no data.
  bool IsDirectory() const;

  // Writing: opens the entry in the archive, deflated at the default level,
  // with the file's DOS date-time. A password is refused (false): the minizip
  // of this system cannot read back the encrypted entries it writes.
  bool Create(uint32_t crcofdata, uint32_t dosdatetime, const XCHAR* password = nullptr);
  // Writing: true when the library takes every byte.
  bool Write(const uint8_t* data, int size);

  // Reading: goes back to this entry and opens its data.
  bool Open(const XCHAR* password = nullptr);
  // Reads up to *size bytes; *size receives the count. True when all came.
  bool Read(uint8_t* buffer, int* size);
  // True only when exactly size bytes came.
  bool Read(uint8_t* buffer, int size);
  bool GetPosition(int& position);
  bool IsEOF();

  // Writing: closes the entry in the archive. Reading: closes the data;
  // false when the library reports an error, such as a CRC mismatch.
  bool Close();

  bool IsOpen() const { return isopen; }

 private:
  void* handle;
  bool isvalid;
  bool iswriting;
  XSTRING name;
  XSTRING comment;
  uint32_t compressionmethod;
  uint32_t uncompressedsize;
  uint32_t compressedsize;
  uint32_t crc;
  bool isopen;
  // Where the entry sits in the archive's directory, so that it is found
  // again exactly even when other entries share its name.
  uint64_t posindirectory;
  uint64_t numoffile;
};

class XFILEZIP
{
 public:
  XFILEZIP();
  virtual ~XFILEZIP();

  // Opens the archive to add entries to it, or creates it when there is no
  // file at the path (or an empty one). An existing file that is not an
  // archive is left alone and the answer is false.
  bool Create(const XCHAR* path);
  bool IsOpen() const { return handle != nullptr; }
  const XCHAR* GetPath() const { return path.Get(); }

  // A writing entry on this archive with the name set; null when closed.
  XFILECMPZIP* CreateEntry(const XCHAR* name);

  // Adds a file. Without a name the entry takes the source's file name (the
  // folders of the source path are not stored).
  bool AddFile(const XCHAR* sourcepath, const XCHAR* name = nullptr, const XCHAR* password = nullptr);

  // CRC-32 of an open file from its position to its end; the position is put
  // back. 0 for a file that is not open.
  uint32_t GetFileCRC(XFILE* file);

  // Closes the archive, writing its directory; false when none is open.
  bool Close();

 private:
  XDATETIME* datetime;
  void* handle;
  XPATH path;
};

// Entries taken from an archive use its library handle: delete them before
// the archive closes.
class XFILEUNZIP
{
 public:
  XFILEUNZIP();
  virtual ~XFILEUNZIP();

  bool Open(const XCHAR* path);
  bool IsOpen() const { return handle != nullptr; }
  const XCHAR* GetPath() const { return path.Get(); }
  bool Close();

  // The first entry, or the one after the library's current entry; null at
  // the end. The caller deletes the entry.
  XFILECMPZIP* GotoFile(bool first);
  // The entry at a 0-based index.
  XFILECMPZIP* GotoFile(int index);
  // The entry of that name, letter case ignored.
  XFILECMPZIP* GotoFile(const XCHAR* name);

  int GetNFiles();

  // Extracts an entry to the folder (which ends with a separator) under the
  // name, or under the entry's own name when none is given. Names that
  // would leave the folder ("..", a leading separator, a drive) are refused.
  // True when the whole data came out intact.
  bool DecompressFile(XFILECMPZIP* entry, const XCHAR* folder, const XCHAR* name = nullptr,
                      const XCHAR* password = nullptr);
  bool DecompressFile(int index, const XCHAR* folder, const XCHAR* name = nullptr,
                      const XCHAR* password = nullptr);
  bool DecompressFile(const XCHAR* entryname, const XCHAR* folder, const XCHAR* name = nullptr,
                      const XCHAR* password = nullptr);

  // Rebuilds the archive without the entry at index. The new archive is
  // written beside the old one and moved over it only once complete; the
  // archive stays open afterwards. False for an index that names no entry or
  // when the rebuild fails, in which case the archive is unchanged.
  bool DelFile(int index, const XCHAR* password = nullptr);

  // Whether extracting under this name stays inside the target folder.
  static bool IsSafeEntryName(const XCHAR* name);

 private:
  void* handle;
  XPATH path;
};
