#include "XLog.h"

#include <new>

#include "XBuffer.h"
#include "XDateTime.h"
#include "XDebugCtrl.h"
#include "XDir.h"
#include "XFactory.h"
#include "XFileZIP.h"
#include "XMutex.h"

XLOG* XLOG::instance = nullptr;

namespace
{

// Cuts the text to n characters or pads it with blanks at the end.
void PadOrCut(XSTRING& text, int n)
{
  int size = (int)text.GetSize();
  if (size > n)
  {
    XSTRING cut;
    text.Copy(0, n, cut);
    text = cut;
    return;
  }
  for (int c = size; c < n; c++)
    text.Add(u' ');
}

void Blanks(XSTRING& text, int n)
{
  for (int c = 0; c < n; c++)
    text.Add(u' ');
}

bool IsLineEnd(unsigned unit) { return unit == 0x0D || unit == 0x0A; }

}  // namespace

// ---- Singleton ------------------------------------------------------------

XLOG& XLOG::GetInstance()
{
  if (!instance)
    instance = new XLOG();
  return *instance;
}

bool XLOG::DelInstance()
{
  if (!instance)
    return false;
  delete instance;
  instance = nullptr;
  return true;
}

XLOG::XLOG()
    : datetime(nullptr),
      mutex(nullptr),
      filelog(nullptr),
      echotrace(false),
      active(false),
      limitkind(XLOGLIMIT_NONE),
      backupon(false),
      maxbackups(0),
      backupzip(false),
      limit(0),
      keptpercent(50),
      levelmask(XLOGLEVEL_ALL),
      nentries(0),
      nlines(0),
      totalbytes(0),
      lastentry(nullptr),
      lastlimitstatus(true)
{
  if (xfactory)
  {
    datetime = xfactory->CreateDateTime();
    mutex = xfactory->Create_Mutex();
  }
  filelog = new (std::nothrow) XFILETXT();
  index.SetGrowStep(256);
}

XLOG::~XLOG()
{
  // Lines still waiting in memory go to the file before it closes.
  End(true);

  delete filelog;
  filelog = nullptr;

  if (xfactory)
  {
    if (mutex)
      xfactory->Delete_Mutex(mutex);
    if (datetime)
      xfactory->DeleteDateTime(datetime);
  }
  mutex = nullptr;
  datetime = nullptr;

  DeleteIndex();
}

// ---- Set-up ---------------------------------------------------------------

bool XLOG::Ini(const XCHAR* path, const XCHAR* name, bool echo)
{
  Lock();
  if (active)
  {
    UnLock();
    return false;
  }

  logpath = path ? path : u"";
  echotrace = echo;
  if (name)
    applicationname = name;

  bool status = false;
  if (filelog && !logpath.IsEmpty())
  {
    // An existing file is written in the encoding its mark tells, whatever
    // file this object made or opened before.
    filelog->SetFormat(XFILETXTFORMAT_UNKNOWN);
    status = filelog->Open(logpath, false);
    if (!status)
      status = filelog->Create(logpath, XFILETXTFORMAT_ASCII, XFILETXTTYPELF_0D0A);
  }
  if (status)
  {
    RebuildIndex();
    active = true;
  }
  UnLock();
  return status;
}

bool XLOG::Ini(const XPATH& path, const XSTRING& name, bool echo)
{
  return Ini(path.Get(), name.Get(), echo);
}

// The settings are changed under the lock: other threads may be logging
// and read them inside their entries.
bool XLOG::SetLimit(uint32_t kind, uint32_t newlimit, uint32_t kept)
{
  Lock();
  limitkind = kind;
  limit = newlimit;
  keptpercent = kept;
  UnLock();
  return true;
}

bool XLOG::SetBackup(bool on, uint32_t maximum, bool zip)
{
  Lock();
  backupon = on;
  maxbackups = maximum;
  backupzip = zip;
  UnLock();
  return true;
}

bool XLOG::SetFilters(const XCHAR* sections, uint32_t mask)
{
  Lock();
  if (sections)
    sectionfilter = sections;
  levelmask = mask;
  UnLock();
  return true;
}

bool XLOG::IsActive()
{
  Lock();
  bool status = filelog && filelog->IsOpen() && active;
  UnLock();
  return status;
}

bool XLOG::GetLevelName(uint32_t level, XSTRING& out, int width)
{
  out.Empty();
  switch (level)
  {
    case XLOGLEVEL_INFO: out = u"INFO"; break;
    case XLOGLEVEL_WARNING: out = u"WARNING"; break;
    case XLOGLEVEL_ERROR: out = u"ERROR"; break;
    default: return false;
  }
  for (int c = (int)out.GetSize(); c < width; c++)
    out.Add(u' ');
  return true;
}

bool XLOG::GetArchivePath(const XPATH& path, XPATH& archive)
{
  archive.Empty();
  XSTRING folder;
  XSTRING name;
  path.GetDriveAndPath(folder);
  if (!path.GetNamefile(name))
    return false;
  archive = folder;
  if (!archive.IsEmpty())
    archive.Slash_Add();
  archive += XLOG_BACKUPPREFIX;
  archive += name;
  archive += u".zip";
  return true;
}

// ---- Entries --------------------------------------------------------------

bool XLOG::Lock()
{
  return mutex ? mutex->Lock() : false;
}

bool XLOG::UnLock()
{
  return mutex ? mutex->UnLock() : false;
}

bool XLOG::Filter(uint32_t level, const XCHAR* section)
{
  if (!(level & levelmask))
    return false;
  lastsection = section;
  if (sectionfilter.IsEmpty())
    return true;
  return sectionfilter.Find(section, true) != -1;
}

bool XLOG::AddEntryList(uint32_t level, const XCHAR* section, bool keepinmemory, const XCHAR* mask, ...)
{
  va_list arg;
  va_start(arg, mask);
  bool status = AddEntryArg(level, section, keepinmemory, mask, arg);
  va_end(arg);
  return status;
}

void XLOG::BuildLine(uint32_t level, const XCHAR* section, const XSTRING& message, XSTRING& line)
{
  line.Empty();
  if (section)
  {
    XSTRING text;
    if (datetime)
    {
      datetime->Read();
      datetime->GetDateTimeToString(XDATETIME_FORMAT_STANDARD, text);
    }
    PadOrCut(text, XLOG_SIZEDATETIME);
    line += text;

    if (GetLevelName(level, text, XLOG_SIZELEVEL - 1))
      PadOrCut(text, XLOG_SIZELEVEL);
    else
    {
      text.Empty();
      Blanks(text, XLOG_SIZELEVEL);
    }
    line += text;

    text = section;
    PadOrCut(text, XLOG_SIZESECTION);
    line += text;
  }
  else
    Blanks(line, XLOG_SIZEDATETIME + XLOG_SIZELEVEL + XLOG_SIZESECTION);

  line.Add(u' ');
  line += message;
}

bool XLOG::AddEntryArg(uint32_t level, const XCHAR* section, bool keepinmemory, const XCHAR* mask, va_list arg)
{
  if (!mask || !mutex)
    return false;

  // Active is read under the lock: another thread's rotation closes and
  // reopens the file while holding it.
  Lock();

  if (!active || (section && !Filter(level, section)))
  {
    UnLock();
    return false;
  }

  // Its result tells of the cut or the rotation; the entry is written to
  // whatever file is open afterwards either way. A rotation that could make
  // no new file leaves the log inactive: the entry is refused then, rather
  // than kept in memory where nothing would ever write it.
  CheckLimit();
  if (!active)
  {
    UnLock();
    return false;
  }

  XSTRING message;
  message.FormatArg(mask, arg);
  XSTRING line;
  BuildLine(level, section, message, line);

  if (echotrace)
  {
    uint8_t tracelevel = 0x80;
    if (level == XLOGLEVEL_WARNING)
      tracelevel |= 3;
    else if (level == XLOGLEVEL_ERROR)
      tracelevel |= 4;
    XTRACE_PRINTCOLOR(tracelevel, u"[Log] %s ", line.Get());
  }

  bool status;
  if (keepinmemory)
    status = filelog->AddLine(line);
  else
  {
    WriteLinesInMemory();
    status = WriteLineToFile(line);
  }

  UnLock();
  return status;
}

bool XLOG::AddEntryDataBlock(uint32_t level, const XCHAR* section, bool keepinmemory, const uint8_t* data,
                             uint32_t size, uint32_t bytesperline, bool showoffsets, bool showchars)
{
  if (!mutex)
    return false;
  Lock();
  bool pass = active && (!section || Filter(level, section));
  UnLock();
  if (!pass)
    return false;
  if (!data || !size || !bytesperline)
    return false;

  bool status = true;
  uint32_t offset = 0;
  bool first = true;
  while (offset < size)
  {
    uint32_t count = size - offset;
    if (count > bytesperline)
      count = bytesperline;

    XSTRING line;
    XSTRING piece;
    if (showoffsets)
    {
      piece.Format(u"%04X   ", (unsigned int)offset);
      line += piece;
    }
    for (uint32_t c = 0; c < count; c++)
    {
      piece.Format(u"%02X ", (unsigned int)data[offset + c]);
      line += piece;
    }
    for (uint32_t c = count; c < bytesperline; c++)
      line += u"   ";
    if (showchars)
    {
      line.Add(u' ');
      for (uint32_t c = 0; c < count; c++)
      {
        uint8_t byte = data[offset + c];
        XCHAR character = byte;
        if (byte < 32 || byte > 128 || byte == '%' || byte == '\\')
          character = u'.';
        line.Add(character);
      }
    }

    // Each line is an entry call of its own: another thread's entry may
    // fall between two lines of the block.
    if (!AddEntry(level, first ? section : nullptr, keepinmemory, u"%s", line.Get()))
      status = false;
    first = false;
    offset += count;
  }
  return status;
}

bool XLOG::AddEntryDataBlock(uint32_t level, const XCHAR* section, bool keepinmemory, XBUFFER& data,
                             uint32_t bytesperline, bool showoffsets, bool showchars)
{
  // A shared buffer must not change between taking its bytes and dumping
  // them: its lock is held for the whole dump.
  bool locked = data.SetBlocked(true);
  bool status = AddEntryDataBlock(level, section, keepinmemory, data.Get(), data.GetSize(), bytesperline,
                                  showoffsets, showchars);
  if (locked)
    data.SetBlocked(false);
  return status;
}

bool XLOG::WriteLineToFile(const XSTRING& line)
{
  if (!filelog || !filelog->IsOpen())
    return false;
  XFILE* file = filelog->GetPrimaryFile();
  uint32_t position = (uint32_t)file->GetSize();

  int textsize = 0;
  int lineendsize = 0;
  if (!filelog->WriteLine(line, &textsize, &lineendsize))
    return false;

  if (line.GetFirstCharacter() != u' ')
  {
    AddIndexEntry(position);
  }

  uint32_t bytes = (uint32_t)(textsize + lineendsize);
  if (lastentry)
    lastentry->size += bytes;
  totalbytes += bytes;
  nlines++;
  return true;
}

bool XLOG::AddIndexEntry(uint32_t position)
{
  XLOGENTRY* entry = new (std::nothrow) XLOGENTRY();
  if (!entry)
    return false;
  entry->position = position;
  // A full log holds a great many entries.
  if (!XADDTOLONGLIST(index, entry))
    return false;
  nentries++;
  lastentry = entry;
  return true;
}

bool XLOG::WriteLinesInMemory()
{
  if (!filelog)
    return false;
  int n = filelog->GetNLines();
  int written = 0;
  bool status = true;
  for (; written < n; written++)
  {
    XSTRING* line = filelog->GetLine(written);
    if (line && !WriteLineToFile(*line))
    {
      status = false;
      break;
    }
  }
  // Only what reached the file leaves memory.
  if (written == n)
    filelog->DeleteAllLines();
  else
    for (int c = 0; c < written; c++)
      filelog->DeleteLine(0);
  return status;
}

bool XLOG::Flush()
{
  if (!mutex)
    return false;
  Lock();
  bool status = active;
  if (status)
    WriteLinesInMemory();
  UnLock();
  return status;
}

bool XLOG::End(bool flush)
{
  Lock();
  if (!active)
  {
    UnLock();
    return false;
  }
  // Waiting lines are written whatever the flag says: with the file closed
  // nothing else would ever write them.
  WriteLinesInMemory();
  if (filelog)
    filelog->Close();
  active = false;
  nentries = 0;
  nlines = 0;
  totalbytes = 0;
  DeleteIndex();
  lastentry = nullptr;
  UnLock();
  return true;
}

// ---- Index ----------------------------------------------------------------

bool XLOG::DeleteIndex()
{
  lastentry = nullptr;
  if (index.IsEmpty())
    return false;
  index.DeleteContents();
  index.DeleteAll();
  index.SetGrowStep(256);
  return true;
}

bool XLOG::RebuildIndex()
{
  DeleteIndex();
  nentries = 0;
  nlines = 0;
  totalbytes = 0;

  if (!filelog || !filelog->IsOpen())
    return false;
  XFILE* file = filelog->GetPrimaryFile();
  file->ActualizeSize();
  int filesize = file->GetSize();
  totalbytes = (uint32_t)filesize;

  int marklength = 0;
  int format = filelog->DetectFormat(marklength);
  int unitsize = XFILETXT::SizeOfCharacter(format);
  if (unitsize <= 0)
    unitsize = 1;
  bool bigendian = (format == XFILETXTFORMAT_UTF16_BE);

  uint8_t* block = new (std::nothrow) uint8_t[XLOG_MAXBUFFER];
  if (!block)
    return false;

  // The lines are found unit by unit across the blocks: a line end of two
  // units may straddle two blocks.
  uint32_t linestart = (uint32_t)marklength;
  bool inline_ = false;        // units of the current line seen
  bool blankstart = false;     // the current line starts with a blank
  unsigned pendingend = 0;     // first unit of a line end still open
  uint32_t offset = (uint32_t)marklength;

  auto finishline = [&](uint32_t end, bool startsblank) {
    if (!startsblank)
    {
      AddIndexEntry(linestart);
    }
    if (lastentry)
      lastentry->size += end - linestart;
    nlines++;
    linestart = end;
  };

  bool status = true;
  while (offset + unitsize <= (uint32_t)filesize)
  {
    int want = filesize - (int)offset;
    if (want > XLOG_MAXBUFFER)
      want = XLOG_MAXBUFFER;
    want -= want % unitsize;
    int got = want;
    if (!file->SetPosition((int)offset))
    {
      status = false;
      break;
    }
    file->Read(block, &got);
    got -= got % unitsize;
    if (got <= 0)
    {
      status = false;
      break;
    }

    for (int c = 0; c < got; c += unitsize)
    {
      unsigned unit = block[c];
      if (unitsize == 2)
        unit = bigendian ? ((unsigned)block[c] << 8 | block[c + 1]) : (block[c] | (unsigned)block[c + 1] << 8);
      uint32_t here = offset + (uint32_t)c;

      if (pendingend)
      {
        unsigned pair = (pendingend == 0x0D) ? 0x0A : 0x0D;
        pendingend = 0;
        if (unit == pair)
        {
          finishline(here + unitsize, blankstart);
          inline_ = false;
          continue;
        }
        finishline(here, blankstart);
        inline_ = false;
      }

      if (!inline_)
      {
        inline_ = true;
        blankstart = (unit == 0x20);
      }
      if (IsLineEnd(unit))
        pendingend = unit;
    }
    offset += (uint32_t)got;
  }
  delete[] block;

  // A last line without its line end counts the same.
  if (inline_)
    finishline(offset, blankstart);

  file->SetPosition(-1);
  return status;
}

// ---- Limit ----------------------------------------------------------------

bool XLOG::CheckLimit()
{
  switch (limitkind)
  {
    case XLOGLIMIT_ENTRIES:
      if (nentries < limit)
        return true;
      break;
    case XLOGLIMIT_SIZE:
      if (totalbytes < limit)
        return true;
      break;
    default: return true;
  }

  WriteLinesInMemory();
  lastlimitstatus = backupon ? MakeBackup() : ReduceFile();
  return lastlimitstatus;
}

bool XLOG::ReduceFile()
{
  if (keptpercent >= 100 || !nentries)
    return true;
  uint32_t drop = nentries - (uint32_t)((uint64_t)nentries * keptpercent / 100);
  if (drop > index.GetSize())
    drop = index.GetSize();

  uint64_t sum = 0;
  for (uint32_t c = 0; c < drop; c++)
    sum += index.Get(c)->size;
  if (!sum)
    return true;

  XFILE* file = filelog->GetPrimaryFile();
  int marklength = 0;
  filelog->DetectFormat(marklength);
  // Everything before the end of the last dropped entry goes, back to the
  // byte-order mark (the same bytes as the dropped entries when the file
  // starts with an entry, as a log file does).
  XLOGENTRY* last = index.Get(drop - 1);
  uint32_t end = last->position + last->size;
  bool status = end > (uint32_t)marklength && file->SetPosition(marklength) &&
                file->EraseBlock((int)(end - (uint32_t)marklength));
  RebuildIndex();
  return status;
}

bool XLOG::MakeBackup()
{
  if (!datetime || !xfactory)
    return false;

  datetime->Read();
  XSTRING prefix;
  prefix.Format(XLOG_BACKUPMASK, datetime->GetYear(), datetime->GetMonth(), datetime->GetDay(),
                datetime->GetHours(), datetime->GetMinutes(), datetime->GetSeconds());
  // The backup lies beside the log: a log named without a folder keeps it
  // in the same (working) folder, never at the top of the file system.
  XSTRING folder;
  XSTRING name;
  logpath.GetDriveAndPath(folder);
  logpath.GetNamefileExt(name);
  backuppath = folder;
  if (!backuppath.IsEmpty())
    backuppath.Slash_Add();
  backuppath += prefix;
  backuppath += name;

  XPATH path(logpath);
  XSTRING appname(applicationname);
  bool echo = echotrace;

  End(false);

  bool renamed = false;
  XFILE* file = xfactory->Create_File();
  if (file)
  {
    renamed = file->Rename(path.Get(), backuppath.Get());
    xfactory->Delete_File(file);
  }

  bool restarted = Ini(path.Get(), appname.Get(), echo);

  bool stored = false;
  if (renamed)
    stored = backupzip ? StoreBackupZip() : StoreBackupFiles();
  if (!renamed || !stored)
    XTRACE_PRINTCOLOR(0x84, u"Log backup not stored: %s", backuppath.Get());

  RebuildIndex();
  return renamed && restarted && stored;
}

bool XLOG::StoreBackupZip()
{
  XPATH archive;
  if (!GetArchivePath(logpath, archive))
    return false;

  // Make room first: the archive never holds more than the maximum once
  // the new backup is in. A rebuild that fails leaves the backup outside
  // the archive rather than letting the archive grow past the maximum.
  XFILEUNZIP unzip;
  if (unzip.Open(archive.Get()))
  {
    int n = unzip.GetNFiles();
    while (n > 0 && (uint32_t)n >= maxbackups)
    {
      if (!unzip.DelFile(0))
      {
        unzip.Close();
        return false;
      }
      int after = unzip.GetNFiles();
      if (after >= n)
      {
        unzip.Close();
        return false;
      }
      n = after;
    }
    unzip.Close();
  }

  XSTRING entryname;
  backuppath.GetNamefileExt(entryname);

  XFILEZIP zip;
  bool added = zip.Create(archive.Get()) && zip.AddFile(backuppath.Get(), entryname.Get(), nullptr);
  if (zip.IsOpen() && !zip.Close())
    added = false;
  if (!added)
    return false;

  XFILE* file = xfactory->Create_File();
  if (!file)
    return false;
  bool erased = file->Erase(backuppath.Get());
  xfactory->Delete_File(file);
  return erased;
}

bool XLOG::StoreBackupFiles()
{
  XDIR* dir = xfactory->Create_Dir();
  if (!dir)
    return false;

  XSTRING folder;
  logpath.GetDriveAndPath(folder);

  // Every backup of any log in the folder: "[LOG]_" and a '-' after it.
  // The names are matched here rather than by the search pattern, since
  // '[' means nothing special to the log.
  uint32_t count = 0;
  XDATETIME oldest;
  XSTRING oldestname;
  XDIRELEMENT element;
  for (bool found = dir->FirstSearch(folder.Get(), u"*", &element); found; found = dir->NextSearch(&element))
  {
    if (element.GetType() != XDIRELEMENTTYPE_FILE)
      continue;
    XSTRING name(*element.GetFileName());
    if (name.Find(XLOG_BACKUPPREFIX, false) != 0)
      continue;
    if (name.FindCharacter(u'-', (int)XSTRING::GetSize(XLOG_BACKUPPREFIX)) < 0)
      continue;

    // A name without a time stamp is some other file that happens to fit
    // the pattern: it is neither counted nor ever deleted.
    int year = 0, month = 0, day = 0, hours = -1, minutes = -1, seconds = -1;
    name.UnFormat(XLOG_BACKUPMASK, &year, &month, &day, &hours, &minutes, &seconds);
    XDATETIME stamp;
    stamp.SetYear(year).SetMonth(month).SetDay(day).SetHours(hours).SetMinutes(minutes).SetSeconds(seconds);
    if (!stamp.IsValidDate() || hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 ||
        seconds > 59)
      continue;
    count++;

    if (oldestname.IsEmpty() || stamp < oldest)
    {
      oldest = stamp;
      oldestname = name;
    }
  }

  bool status = true;
  if (count > maxbackups && !oldestname.IsEmpty())
  {
    XPATH path(folder);
    if (!path.IsEmpty())
      path.Slash_Add();
    path += oldestname;
    XFILE* file = xfactory->Create_File();
    status = file && file->Erase(path.Get());
    if (file)
      xfactory->Delete_File(file);
  }

  xfactory->Delete_Dir(dir);
  return status;
}
