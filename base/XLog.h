// XLOG: the program's log file. One text line per entry: the date-time, a
// level word, a section name and the formatted message, optionally echoed to
// the trace. An index of the entries already in the file lets the log hold
// the file under a limit of entries or bytes, either by cutting the oldest
// entries or by moving the whole file aside as a time-stamped backup, which
// may be collected in a zip archive holding a bounded number of backups.
//
// Line layout: 20 characters of date-time ("dd/mm/yyyy hh:mm:ss"), the level
// word in 8, the section in 10, a blank and the message, which therefore
// always starts at the 40th character. An entry without a section is a
// continuation line: 38 blanks, a blank and the message.
//
// Any thread may log: each entry, limit and rotation included, runs under
// the log's re-entrant lock.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <type_traits>

#include "XFileTXT.h"
#include "XPath.h"
#include "XString.h"
#include "XVector.h"

class XBUFFER;
class XDATETIME;
class XMUTEX;

enum XLOGLEVEL
{
  XLOGLEVEL_INFO = 0x01,
  XLOGLEVEL_WARNING = 0x02,
  XLOGLEVEL_ERROR = 0x04
};
#define XLOGLEVEL_ALL 0x0F

enum XLOGLIMIT
{
  XLOGLIMIT_NONE = 0,
  XLOGLIMIT_ENTRIES = 1,  // by number of entries
  XLOGLIMIT_SIZE = 2      // by bytes
};

#define XLOG_SIZEDATETIME 20
#define XLOG_SIZELEVEL 8
#define XLOG_SIZESECTION 10
#define XLOG_MAXBUFFER 0x40000  // bytes read per block when indexing
#define XLOG_BACKUPPREFIX u"[LOG]_"
#define XLOG_BACKUPMASK u"[LOG]_%04d_%02d_%02d-%02d_%02d_%02d_"

// One entry of the file: where its first line starts and the bytes of all
// its lines, line ends included.
class XLOGENTRY
{
 public:
  XLOGENTRY() : position(0), size(0) {}
  uint32_t position;
  uint32_t size;
};

class XLOG
{
 public:
  // The singleton, created on first use without a lock (the main thread is
  // the first user).
  static XLOG& GetInstance();
  // False when there was none. Lines still held in memory are written.
  static bool DelInstance();

  // Opens (or creates, 8-bit text with CR LF) the log file and indexes what
  // it already holds. False when already active (the first file stays) or
  // when the file can be neither opened nor created.
  bool Ini(const XCHAR* path, const XCHAR* applicationname, bool echotrace);
  bool Ini(const XPATH& path, const XSTRING& applicationname, bool echotrace);

  bool SetLimit(uint32_t kind, uint32_t limit, uint32_t keptpercent);
  bool SetBackup(bool on, uint32_t maxbackups, bool zip);
  // A null text leaves the section filter as it was.
  bool SetFilters(const XCHAR* sections, uint32_t levelmask);

  bool IsActive();

  // One entry; with keepinmemory the line waits in memory until the next
  // flush or the next entry written directly. False when inactive, when the
  // filters reject it or when it cannot be written.
  template <typename... A>
  bool AddEntry(uint32_t level, const XCHAR* section, bool keepinmemory, const XCHAR* mask, A... args)
  {
    static_assert(((std::is_arithmetic_v<A> || std::is_enum_v<A> || std::is_pointer_v<A> ||
                    std::is_null_pointer_v<A>) && ...),
                  "AddEntry takes numbers, characters and XCHAR texts; pass an XSTRING as Get()");
    return AddEntryList(level, section, keepinmemory, mask, args...);
  }
  bool AddEntryArg(uint32_t level, const XCHAR* section, bool keepinmemory, const XCHAR* mask, va_list arg);

  // A hex dump as one entry: the first line carries the section, the others
  // are continuation lines. Each line: "%04X" offset and three blanks, "%02X "
  // per byte ("   " per missing one), a blank and the bytes as characters.
  bool AddEntryDataBlock(uint32_t level, const XCHAR* section, bool keepinmemory, const uint8_t* data,
                         uint32_t size, uint32_t bytesperline = 16, bool showoffsets = true,
                         bool showchars = true);
  bool AddEntryDataBlock(uint32_t level, const XCHAR* section, bool keepinmemory, XBUFFER& data,
                         uint32_t bytesperline = 16, bool showoffsets = true, bool showchars = true);

  // Writes the lines waiting in memory.
  bool Flush();
  // Closes the log. Lines waiting in memory are always written first: with
  // flush false they are not dropped either (they would have no file left).
  bool End(bool flush = true);

  // The level's word, padded with blanks to width when width is positive;
  // false (text empty) for anything but one of the three levels.
  static bool GetLevelName(uint32_t level, XSTRING& out, int width = 0);

  uint32_t GetNEntries() const { return nentries; }
  uint32_t GetNLines() const { return nlines; }
  uint32_t GetTotalBytes() const { return totalbytes; }
  const XPATH& GetLogPath() const { return logpath; }
  // The last backup made.
  const XPATH& GetBackupPath() const { return backuppath; }
  // The zip archive of the backups for a log path.
  static bool GetArchivePath(const XPATH& logpath, XPATH& archive);
  const XSTRING& GetLastSection() const { return lastsection; }
  // The result of the last limit step that did any work (cut or rotation);
  // a failed rename, zip or rebuild shows here.
  bool GetLastLimitStatus() const { return lastlimitstatus; }

 private:
  XLOG();
  ~XLOG();
  XLOG(const XLOG&) = delete;
  XLOG& operator=(const XLOG&) = delete;

  bool AddEntryList(uint32_t level, const XCHAR* section, bool keepinmemory, const XCHAR* mask, ...);

  bool Lock();
  bool UnLock();
  bool Filter(uint32_t level, const XCHAR* section);
  bool CheckLimit();
  bool ReduceFile();
  bool MakeBackup();
  bool StoreBackupZip();
  bool StoreBackupFiles();
  bool RebuildIndex();
  bool DeleteIndex();
  // Writes one line at the end of the file and counts it (a line that does
  // not start with a blank opens an entry).
  bool WriteLineToFile(const XSTRING& line);
  bool WriteLinesInMemory();
  // Appends an entry at the byte position and makes it the last entry.
  bool AddIndexEntry(uint32_t position);
  void BuildLine(uint32_t level, const XCHAR* section, const XSTRING& message, XSTRING& line);

  static XLOG* instance;

  XDATETIME* datetime;
  XMUTEX* mutex;
  XFILETXT* filelog;
  XPATH logpath;
  XSTRING applicationname;
  bool echotrace;
  bool active;
  uint32_t limitkind;
  bool backupon;
  uint32_t maxbackups;
  bool backupzip;
  XPATH backuppath;
  uint32_t limit;
  uint32_t keptpercent;
  XSTRING lastsection;
  XSTRING sectionfilter;
  uint32_t levelmask;
  uint32_t nentries;
  uint32_t nlines;
  uint32_t totalbytes;
  XVECTOR<XLOGENTRY*> index;
  XLOGENTRY* lastentry;
  bool lastlimitstatus;
};
