// XDEBUGCTRL: line building, targets and the data-block dump.
#include "XDebugCtrl.h"

#include <cstring>

// Null until a platform object calls SetInstance; atomic so that GetInstance, used by
// XTRACE_PRINTCOLOR from any thread, sees either null or a fully published object.
std::atomic<XDEBUGCTRL*> XDEBUGCTRL::instance{nullptr};

namespace
{

// Copies a zero-terminated text into a fixed array of capacity characters,
// cutting it to capacity - 1 characters.
template <typename CHAR>
void CopyCut(CHAR* target, int capacity, const CHAR* source)
{
  // For capacity 256 and a 300-character source, 255 characters are copied and the rest of the
  // array is zeroed; a null source leaves the whole array zero.
  int n = 0;
  if(source)
  {
    while(n < capacity - 1 && source[n]) n++;
    std::memcpy(target, source, n * sizeof(CHAR));
  }
  // Zeroing the whole tail, not just one terminator, leaves no stale characters behind, so
  // ResolveAllNetTargets can copy the full ip array and compare it as text.
  std::memset(target + n, 0, (capacity - n) * sizeof(CHAR));
}

// Appends text cut or padded with blanks to exactly width characters.
void AddFixed(XSTRING& line, const XCHAR* text, int width)
{
  // 64 characters hold the widest field passed here (the name width of 20) plus the terminator.
  XCHAR field[64];
  int n = 0;
  while(n < width && text && text[n])
  {
    field[n] = text[n];
    n++;
  }
  while(n < width) field[n++] = u' ';
  field[n] = 0;
  line.Add(field);
}

// Reads the first number of a dotted IPv4 text; -1 when there is none.
int FirstDottedNumber(const char* ip)
{
  if(!ip || ip[0] < '0' || ip[0] > '9') return -1;
  int value = 0;
  for(int i = 0; ip[i] >= '0' && ip[i] <= '9'; i++)
  {
    value = value * 10 + (ip[i] - '0');
    if(value > 255) return -1;
  }
  return value;
}

}  // namespace

// ---- XDEBUGCTRLTARGET ----------------------------------------------------

XDEBUGCTRLTARGET::XDEBUGCTRLTARGET()
  : type(XDEBUGCTRLTYPE_NONE), port(0), nsendings(0), nethandle(NOHANDLE)
{
  std::memset(aim, 0, sizeof(aim));
  std::memset(ip, 0, sizeof(ip));
}

bool XDEBUGCTRLTARGET::SetAim(const XCHAR* text)
{
  if(!text) return false;
  CopyCut(aim, XDEBUGCTRL_MAXSIZETEXT, text);
  return true;
}

bool XDEBUGCTRLTARGET::SetIP(const char* text)
{
  // A null text clears the address rather than keeping the old one.
  CopyCut(ip, XDEBUGCTRL_MAXSIZETEXT, text ? text : "");
  return true;
}

bool XDEBUGCTRLTARGET::ResolveIP(XDEBUGCTRLNETLOOKUP* lookup)
{
  // Without a look-up the address text is left as it was.
  if(type != XDEBUGCTRLTYPE_NET || !lookup) return false;

  XSTRING resolved;
  bool ok = lookup->ResolveURL(aim, resolved);

  char text[XDEBUGCTRL_MAXSIZETEXT] = {0};
  if(ok)
  {
    const XCHAR* characters = resolved.Get();
    // Only the low byte of each character is kept; a dotted address is plain ASCII.
    for(int i = 0; i < XDEBUGCTRL_MAXSIZETEXT - 1 && characters[i]; i++) text[i] = (char)(characters[i] & 0xFF);
  }
  // Written even on failure, so an unresolved host leaves the IP text empty, and a network target
  // with an empty IP is never allowed.
  SetIP(text);
  return ok && text[0];
}

// ---- XDEBUGCTRL ----------------------------------------------------------

XDEBUGCTRL::XDEBUGCTRL()
  : maxsizefile(XDEBUGCTRL_MAXSIZEFILE),
    applicationversion(0),
    applicationsubversion(0),
    applicationsubversionerr(0),
    publicip(0),
    localip(0),
    nlines(0),
    netlookup(nullptr),
    allowremote(false)
{
  std::memset(applicationname, 0, sizeof(applicationname));
}

XDEBUGCTRL::~XDEBUGCTRL()
{
  // Drops the global pointer only if it still names this object, so the trace macro stops reaching
  // it.
  ClearInstance();
}

void XDEBUGCTRL::SetInstance()
{
  instance.store(this, std::memory_order_release);
}

void XDEBUGCTRL::ClearInstance()
{
  XDEBUGCTRL* self = this;
  // On a mismatch compare_exchange only reloads self; another object that has become the instance
  // stays in place.
  instance.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

bool XDEBUGCTRL::Print(uint8_t level, const XCHAR* mask, ...)
{
  va_list arg;
  va_start(arg, mask);
  // The result of PrintArg is not passed on; Print always answers true.
  PrintArg(level, mask, arg);
  va_end(arg);
  return true;
}

bool XDEBUGCTRL::PrintArg(uint8_t level, const XCHAR* mask, va_list arg)
{
  XSTRING line;

  // Without a name there is no name column; the version column is always present, e.g. "1.2.3"
  // padded to ten characters.
  if(applicationname[0]) AddFixed(line, applicationname, XDEBUGCTRL_SIZEAPPLICATIONNAME);

  XSTRING version;
  version.Format(u"%d.%d.%d", applicationversion, applicationsubversion, applicationsubversionerr);
  AddFixed(line, version.Get(), XDEBUGCTRL_SIZEAPPLICATIONVERSION);

  if(mask)
  {
    XSTRING message;
    va_list copy;
    // The formatter works on a copy, so the caller's va_list is not consumed.
    va_copy(copy, arg);
    message.FormatArg(mask, copy);
    va_end(copy);
    line.Add(message);
  }

  // Counted even when no target is set.
  nlines.fetch_add(1, std::memory_order_relaxed);

  for(int index = 0; index < XDEBUGCTRL_MAXNTARGETS; index++)
  {
    XDEBUGCTRLTARGET* target = &targets[index];
    switch(target->GetType())
    {
      case XDEBUGCTRLTYPE_SPECIAL: PrintSpecial(target, level, line.Get()); break;
      case XDEBUGCTRLTYPE_FILE: PrintFile(target, level, line.Get()); break;
      case XDEBUGCTRLTYPE_NET: PrintNet(target, level, line.Get()); break;
      default: break;
    }
  }

  return true;
}

bool XDEBUGCTRL::PrintHeader(const XCHAR* header)
{
  XSTRING line(u"---");
  if(header)
  {
    line.Add(u" ");
    line.Add(header);
    line.Add(u" ");
  }
  while(XSTRING::GetSize(line.Get()) < 64) line.Add(u'-');
  // The header goes in as an argument of "%s", so a '%' in it is printed as it is. For "Start",
  // "--- Start " is 10 characters, followed by 54 dashes.
  return Print(0, u"%s", line.Get());
}

bool XDEBUGCTRL::PrintDataBlock(uint8_t level, const uint8_t* data, size_t size, uint32_t margin,
                                uint32_t bytesperline, bool showoffsets, bool showchars)
{
  if(!data || !size || !bytesperline) return false;

  XSTRING marginText;
  for(uint32_t i = 0; i < margin; i++) marginText.Add(u' ');

  size_t shown = 0;
  size_t offset = 0;
  while(offset < size)
  {
    size_t count = size - offset;
    // For 20 bytes at 16 per line, the second line holds 4 bytes at offset 0010 and gets 12 blank
    // groups, so its character column lines up with the first line's.
    if(count > bytesperline) count = bytesperline;

    XSTRING line(marginText);
    XSTRING piece;
    if(showoffsets)
    {
      piece.Format(u"%04X   ", (unsigned int)offset);
      line.Add(piece);
    }
    for(size_t i = 0; i < count; i++)
    {
      piece.Format(u"%02X ", (unsigned int)data[offset + i]);
      line.Add(piece);
    }
    for(size_t i = count; i < bytesperline; i++) line.Add(u"   ");
    if(showchars)
    {
      line.Add(u" ");
      for(size_t i = 0; i < count; i++)
      {
        uint8_t byte = data[offset + i];
        XCHAR character = byte;
        if(byte < 32 || byte > 128 || byte == '%' || byte == '\\') character = u'.';
        line.Add(character);
      }
    }

    Print(level, u"%s", line.Get());

    offset += count;
    shown += count;
    // The test comes after the line is printed: at 16 per line, 640 lines reach exactly 10240, a
    // 641st still prints (10256 bytes), and then the dump stops.
    if(shown > XDEBUGCTRL_MAXDATABLOCKSHOWN) break;
  }

  return true;
}

bool XDEBUGCTRL::SetApplicationName(const XSTRING& name)
{
  return SetApplicationName(name.Get(), (int)name.GetSize());
}

bool XDEBUGCTRL::SetApplicationName(const XCHAR* name, int size)
{
  // Cleared first, so a failing call leaves an empty name.
  std::memset(applicationname, 0, sizeof(applicationname));
  if(!name || size <= 0) return false;
  if(size > XDEBUGCTRL_MAXSIZETEXT - 1) size = XDEBUGCTRL_MAXSIZETEXT - 1;
  for(int i = 0; i < size && name[i]; i++) applicationname[i] = name[i];
  return true;
}

void XDEBUGCTRL::SetApplicationVersion(int major, int minor, int build)
{
  applicationversion = major;
  applicationsubversion = minor;
  applicationsubversionerr = build;
}

void XDEBUGCTRL::GetApplicationVersion(int& major, int& minor, int& build) const
{
  major = applicationversion;
  minor = applicationsubversion;
  build = applicationsubversionerr;
}

XDEBUGCTRLTARGET* XDEBUGCTRL::GetTarget(int index)
{
  // Index 0 to 4.
  if(index < 0 || index >= XDEBUGCTRL_MAXNTARGETS) return nullptr;
  return &targets[index];
}

bool XDEBUGCTRL::SetTarget(int index, XDEBUGCTRLTYPE type, const XCHAR* aim)
{
  if(index < 0 || index >= XDEBUGCTRL_MAXNTARGETS || !aim) return false;

  XDEBUGCTRLTARGET& target = targets[index];

  if(type != XDEBUGCTRLTYPE_NET)
  {
    // A target that was a network peer gives its socket back.
    if(target.IsNetOpen()) CloseNet(&target);
    target.SetType(type);
    target.SetAim(aim);
    return true;
  }

  // "host:port": host before the last colon, a decimal port after it.
  int length = XSTRING::GetSize(aim);
  // Searching from the end takes the last colon, so a host part may itself contain colons.
  int colon = length - 1;
  while(colon >= 0 && aim[colon] != u':') colon--;
  // Rejects an empty aim or one without a colon (colon -1), an empty host (colon 0) and an empty
  // port (a trailing colon).
  if(colon <= 0 || colon == length - 1) return false;
  uint32_t port = 0;
  for(int i = colon + 1; i < length; i++)
  {
    if(aim[i] < u'0' || aim[i] > u'9') return false;
    port = port * 10 + (aim[i] - u'0');
    // Checked on every digit, so a long run of digits cannot overflow before it is rejected.
    if(port > 0xFFFF) return false;
  }

  XSTRING host(aim, colon);
  target.SetType(type);
  target.SetAim(host.Get());
  target.SetPort((uint16_t)port);
  // Cleared before resolving, so a failed look-up cannot leave the address of the previous host.
  target.SetIP("");
  target.ResolveIP(netlookup);

  // The socket is closed and opened again so it uses the new host and port.
  if(target.IsNetOpen()) CloseNet(&target);
  OpenNet(&target);

  if(!localip) ObtainLocalIP();
  // Only while unknown (zero); ObtainPublicIP also needs remote targets to be allowed.
  if(!publicip) ObtainPublicIP();

  return true;
}

bool XDEBUGCTRL::AddTarget(XDEBUGCTRLTYPE type, const XCHAR* aim)
{
  for(int index = 0; index < XDEBUGCTRL_MAXNTARGETS; index++)
  {
    // If SetTarget rejects the aim, the slot stays of type none.
    if(targets[index].GetType() == XDEBUGCTRLTYPE_NONE) return SetTarget(index, type, aim);
  }
  return false;
}

bool XDEBUGCTRL::ResolveAllNetTargets(bool& changed)
{
  changed = false;
  for(int index = 0; index < XDEBUGCTRL_MAXNTARGETS; index++)
  {
    XDEBUGCTRLTARGET& target = targets[index];
    if(target.GetType() != XDEBUGCTRLTYPE_NET) continue;

    char before[XDEBUGCTRL_MAXSIZETEXT];
    // The whole array is copied because ResolveIP rewrites the IP text in place.
    std::memcpy(before, target.GetIP(), sizeof(before));
    target.ResolveIP(netlookup);
    if(std::strcmp(before, target.GetIP()) != 0) changed = true;
  }
  return true;
}

bool XDEBUGCTRL::ReopenAllNetTargets()
{
  for(int index = 0; index < XDEBUGCTRL_MAXNTARGETS; index++)
  {
    XDEBUGCTRLTARGET& target = targets[index];
    // Closed targets stay closed; only open sockets are renewed.
    if(!target.IsNetOpen()) continue;
    CloseNet(&target);
    OpenNet(&target);
  }
  return true;
}

bool XDEBUGCTRL::ObtainLocalIP()
{
  if(!netlookup) return false;
  uint32_t ip = 0;
  // An answer of 0 counts as failure, so the field stays unknown and SetTarget tries again later.
  if(!netlookup->GetLocalIP(ip) || !ip) return false;
  localip = ip;
  return true;
}

bool XDEBUGCTRL::ObtainPublicIP()
{
  // Asking an outside service for the address is traffic off this machine.
  if(!allowremote || !netlookup) return false;
  uint32_t ip = 0;
  if(!netlookup->GetPublicIP(ip) || !ip) return false;
  publicip = ip;
  return true;
}

bool XDEBUGCTRL::IsNetTargetAllowed(const XDEBUGCTRLTARGET* target) const
{
  if(!target || !target->GetIP()[0]) return false;
  if(allowremote) return true;
  // Without permission, only an address whose first number is 127 may be opened.
  return FirstDottedNumber(target->GetIP()) == 127;
}

bool XDEBUGCTRL::GenerateTab(int ntab, XSTRING& tab)
{
  tab.Empty();
  for(int i = 0; i < ntab; i++) tab.Add(u"  ");
  return true;
}

bool XDEBUGCTRL::GeneratePrefix(uint8_t level, XSTRING& prefix)
{
  prefix.Empty();
  // Level 0x84 gives no prefix; 0x43 gives six blanks; 0x25 gives "05: "; with both 0x40 and 0x20
  // set, the indentation wins.
  if(!level || (level & 0x80)) return false;
  if(level & 0x40) return GenerateTab(level & 0x0F, prefix);
  if(level & 0x20) return prefix.Format(u"%02d: ", level & 0x0F);
  return false;
}

uint16_t XDEBUGCTRL::CRC16(const uint8_t* data, size_t size)
{
  // The table-free form of the 0x1021 polynomial; the text "123456789" gives 0x29B1.
  uint16_t crc = 0xFFFF;
  if(!data) return crc;
  for(size_t i = 0; i < size; i++)
  {
    uint8_t x = (uint8_t)((crc >> 8) ^ data[i]);
    x ^= (uint8_t)(x >> 4);
    crc = (uint16_t)((crc << 8) ^ ((uint16_t)x << 12) ^ ((uint16_t)x << 5) ^ (uint16_t)x);
  }
  return crc;
}

// The base outputs do nothing and open nothing; a platform subclass overrides them.
void XDEBUGCTRL::PrintSpecial(XDEBUGCTRLTARGET* target, uint8_t level, const XCHAR* line) {}
void XDEBUGCTRL::PrintFile(XDEBUGCTRLTARGET* target, uint8_t level, const XCHAR* line) {}
void XDEBUGCTRL::PrintNet(XDEBUGCTRLTARGET* target, uint8_t level, const XCHAR* line) {}
bool XDEBUGCTRL::OpenNet(XDEBUGCTRLTARGET* target) { return false; }
bool XDEBUGCTRL::CloseNet(XDEBUGCTRLTARGET* target) { return false; }
