// XDEBUGCTRL: the debug trace, the program's one diagnostic channel.
//
// Every part of the program writes its messages with XDEBUGCTRL::Print, which
// builds one text line (a fixed-width prefix of application name and version,
// then the formatted message) and hands it to up to five targets: a viewer
// (type 1), a text file (type 2) or a UDP peer (type 3) that receives each
// line as a packet with a CRC. The base class builds lines and packets; a
// platform subclass supplies the five output operations and the lock that
// serialises them, and makes itself the global instance.
//
// Callers trace through the macro
//
//   XTRACE_PRINTCOLOR(level, format, ...)
//
// which does nothing when no global trace instance exists (test programs run
// without one). The level byte: bits 0-3 a level or colour number, 0x20 asks
// for a numeric prefix "NN: ", 0x40 for an indentation of two blanks per
// level unit, 0x80 for no prefix at all; errors use 0x84. Formats are XCHAR
// texts for XSTRING's formatter ("%s" takes a const XCHAR*).
//
// Network targets: the host of a type-3 aim "host:port" is resolved, and the
// machine's local and public addresses are found, through the data-I/O layer,
// which sits above this library. It is reached through the small interface
// XDEBUGCTRLNETLOOKUP, installed with XDEBUGCTRL::SetNetLookup by the layer
// that owns the data-I/O factory; without one (no data-I/O factory) no look-up
// runs, a host stays unresolved and its target is not opened.
//
// No trace traffic leaves the machine by default: a network target whose
// address is not a loopback address (127.x.y.z) is not opened, and the public
// address is not looked up, unless SetAllowRemoteTargets(true) was called.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "XBase.h"
#include "XString.h"

class XBUFFER;
class XDATETIME;

enum XDEBUGCTRLTYPE : uint32_t
{
  XDEBUGCTRLTYPE_NONE = 0,
  XDEBUGCTRLTYPE_SPECIAL = 1,  // viewer; without one the text goes to standard error
  XDEBUGCTRLTYPE_FILE = 2,     // text file, restarted beyond XDEBUGCTRL_MAXSIZEFILE
  XDEBUGCTRLTYPE_NET = 3       // UDP peer, one packet per line
};

#define XDEBUGCTRL_MAXNTARGETS 5
#define XDEBUGCTRL_MAXSIZEFILE 0x10000
#define XDEBUGCTRL_MAXSIZETEXT 256  // aim and IP text, terminator included
#define XDEBUGCTRL_SIZEAPPLICATIONNAME 20
#define XDEBUGCTRL_SIZEAPPLICATIONVERSION 10
#define XDEBUGCTRL_MAXDATABLOCKSHOWN 10240

// Trace packet: magic, size, two addresses, level, line number, seven
// date-time fields, the line as 16-bit characters with a 16-bit zero, and a
// CRC-16 over everything before it; every field most significant byte first.
#define XDEBUGCTRL_PACKETMAGIC 0xAADEB055u
#define XDEBUGCTRL_PACKETHEADERSIZE 49   // bytes before the text
#define XDEBUGCTRL_PACKETMINSIZE 53      // a packet of an empty line
// Longest line a packet carries; longer lines are cut so that every packet
// fits one UDP datagram.
#define XDEBUGCTRL_PACKETMAXCHARS 32000
#define XDEBUGCTRL_PACKETMAXSIZE (XDEBUGCTRL_PACKETMINSIZE + 2 * XDEBUGCTRL_PACKETMAXCHARS)

// The address look-ups the network targets need from the data-I/O layer.
// The implementation goes through the global data-I/O factory: a URL object
// for the host name, the local IP enumerator for the first active adapter, and
// the public-address web scraper.
class XDEBUGCTRLNETLOOKUP
{
 public:
  virtual ~XDEBUGCTRLNETLOOKUP() {}
  // Dotted IPv4 text of a host; false (ip empty) when it cannot be resolved.
  virtual bool ResolveURL(const XCHAR* host, XSTRING& ip) = 0;
  // Address of the first active Ethernet or wireless adapter, a.b.c.d as
  // a<<24 | b<<16 | c<<8 | d; false when there is none.
  virtual bool GetLocalIP(uint32_t& ip) = 0;
  // The machine's public address in the same form (5-second time-out, cached
  // result allowed); false when it cannot be found.
  virtual bool GetPublicIP(uint32_t& ip) = 0;
};

// One output of the trace.
class XDEBUGCTRLTARGET
{
 public:
  // Value of a closed network handle (0 is a valid descriptor).
  static constexpr int64_t NOHANDLE = -1;

  XDEBUGCTRLTARGET();

  XDEBUGCTRLTYPE GetType() const { return type; }
  void SetType(XDEBUGCTRLTYPE newtype) { type = newtype; }

  // Viewer title, file path or host name; at most 255 characters are kept.
  const XCHAR* GetAim() const { return aim; }
  bool SetAim(const XCHAR* text);

  // Resolved dotted address of a network target; empty while unresolved.
  const char* GetIP() const { return ip; }
  bool SetIP(const char* text);

  uint16_t GetPort() const { return port; }
  void SetPort(uint16_t newport) { port = newport; }

  int64_t GetNetHandle() const { return nethandle; }
  void SetNetHandle(int64_t handle) { nethandle = handle; }
  bool IsNetOpen() const { return nethandle != NOHANDLE; }

  // Lines delivered to this target (counted by the platform outputs under
  // the controller's lock).
  uint32_t GetNSendings() const { return nsendings; }
  void AddNSendings() { nsendings++; }

  // Resolves the aim of a network target into its IP text through the
  // look-up; without a look-up, or for other types, nothing changes (false).
  // A host that does not resolve leaves the IP text empty.
  bool ResolveIP(XDEBUGCTRLNETLOOKUP* lookup);

 private:
  XDEBUGCTRLTYPE type;
  XCHAR aim[XDEBUGCTRL_MAXSIZETEXT];
  uint16_t port;
  char ip[XDEBUGCTRL_MAXSIZETEXT];
  uint32_t nsendings;
  int64_t nethandle;
};

class XDEBUGCTRL
{
 public:
  XDEBUGCTRL();
  virtual ~XDEBUGCTRL();

  XDEBUGCTRL(const XDEBUGCTRL&) = delete;
  XDEBUGCTRL& operator=(const XDEBUGCTRL&) = delete;

  // The process-wide trace object, null while there is none.
  static XDEBUGCTRL* GetInstance() { return instance.load(std::memory_order_acquire); }

  // Formats one line and sends it to every target; always true.
  bool Print(uint8_t level, const XCHAR* mask, ...);
  bool PrintArg(uint8_t level, const XCHAR* mask, va_list arg);

  // "---", then " text " when a text is given, then "-" up to 64 characters,
  // printed at level 0. The text is not taken as a format.
  bool PrintHeader(const XCHAR* header);

  // Hex dump, one Print per group of bytesperline bytes: margin blanks, the
  // offset "%04X" and three blanks (showoffsets), "%02X " per byte with
  // "   " for missing ones, and (showchars) a blank and the bytes as
  // characters ('.' for bytes below 32, above 128, '%' and '\'). Stops after
  // the line that passes 10240 bytes shown. False for no data.
  bool PrintDataBlock(uint8_t level, const uint8_t* data, size_t size, uint32_t margin = 1,
                      uint32_t bytesperline = 16, bool showoffsets = true, bool showchars = true);
  bool PrintDataBlock(uint8_t level, XBUFFER& data, uint32_t margin = 1, uint32_t bytesperline = 16,
                      bool showoffsets = true, bool showchars = true);

  bool SetApplicationName(const XSTRING& name);
  bool SetApplicationName(const XCHAR* name, int size);
  const XCHAR* GetApplicationName() const { return applicationname; }

  void SetApplicationVersion(int major, int minor, int build);
  void GetApplicationVersion(int& major, int& minor, int& build) const;

  uint32_t GetPublicIP() const { return publicip; }
  void SetPublicIP(uint32_t ip) { publicip = ip; }
  uint32_t GetLocalIP() const { return localip; }
  void SetLocalIP(uint32_t ip) { localip = ip; }

  // Lines printed so far.
  uint32_t GetNLines() const { return nlines.load(std::memory_order_relaxed); }
  uint32_t GetMaxSizeFile() const { return maxsizefile; }

  // Target at index 0 to 4, null beyond.
  XDEBUGCTRLTARGET* GetTarget(int index);

  // Sets target index to type and aim. A network aim is "host:port": the host
  // is resolved, an open socket closed and the target opened again; then the
  // local and public addresses are looked up while unknown. True unless the
  // index is beyond 4, the aim is null or a network aim is not "host:port".
  bool SetTarget(int index, XDEBUGCTRLTYPE type, const XCHAR* aim);
  // SetTarget on the first unused target; false when all five are in use.
  bool AddTarget(XDEBUGCTRLTYPE type, const XCHAR* aim);

  // Resolves every network host again; changed tells whether any address
  // text differs from before. Always true.
  bool ResolveAllNetTargets(bool& changed);
  // Closes every open network target and opens it again. Always true.
  bool ReopenAllNetTargets();

  bool ObtainLocalIP();
  bool ObtainPublicIP();

  // The data-I/O look-ups; null (the default) when there is no data-I/O
  // factory. Not owned.
  void SetNetLookup(XDEBUGCTRLNETLOOKUP* lookup) { netlookup = lookup; }
  XDEBUGCTRLNETLOOKUP* GetNetLookup() const { return netlookup; }

  // Whether network targets off this machine and the public-address look-up
  // may be used; false by default.
  void SetAllowRemoteTargets(bool allow) { allowremote = allow; }
  bool GetAllowRemoteTargets() const { return allowremote; }
  // A network target may be opened: its IP text is set and is a loopback
  // address, or remote targets are allowed.
  bool IsNetTargetAllowed(const XDEBUGCTRLTARGET* target) const;

  // ntab times two blanks.
  static bool GenerateTab(int ntab, XSTRING& tab);
  // The prefix of a text output for a level byte: nothing for 0 or with 0x80;
  // with 0x40 the indentation of the low four bits; else with 0x20 "%02d: "
  // of them; else nothing.
  static bool GeneratePrefix(uint8_t level, XSTRING& prefix);

  // CRC-16/CCITT-FALSE (polynomial 0x1021, start 0xFFFF, no reflection).
  static uint16_t CRC16(const uint8_t* data, size_t size);

  // Builds one packet into packet (emptied first). False without a date-time
  // or a line. Lines longer than XDEBUGCTRL_PACKETMAXCHARS are cut.
  static bool BuildPacket(uint32_t publicip, uint32_t localip, uint8_t level, uint32_t nline,
                          XDATETIME* datetime, const XCHAR* line, XBUFFER& packet);

  // Reads the packet at the front of the buffer and removes it. False, and
  // nothing removed, for a missing date-time, a wrong magic, a size below 53,
  // even or above XDEBUGCTRL_PACKETMAXSIZE, a packet not wholly in the
  // buffer, a missing terminator or a wrong CRC.
  static bool ParsePacket(XBUFFER& packet, uint32_t& publicip, uint32_t& localip, uint8_t& level,
                          uint32_t& nline, XDATETIME* datetime, XSTRING& line);

  // The same on a stream's input buffer (any stream class with
  // XBUFFER* GetInXBuffer()): see ParsePacketStream.
  template <class STREAM>
  static bool ParsePacket(STREAM* stream, uint32_t& publicip, uint32_t& localip, uint8_t& level,
                          uint32_t& nline, XDATETIME* datetime, XSTRING& line)
  {
    if(!stream) return false;
    XBUFFER* input = stream->GetInXBuffer();
    if(!input) return false;
    return ParsePacketStream(*input, publicip, localip, level, nline, datetime, line);
  }

  // Reads one packet from a buffer that receives a byte stream: with 50 bytes
  // or fewer nothing happens; otherwise bytes are dropped from the front until
  // it starts with the magic. A complete packet is read and removed. A packet
  // that cannot be valid (bad size, terminator or CRC) loses its first byte so
  // the next call finds the next magic; a valid but incomplete one is left
  // until more bytes come.
  static bool ParsePacketStream(XBUFFER& input, uint32_t& publicip, uint32_t& localip, uint8_t& level,
                                uint32_t& nline, XDATETIME* datetime, XSTRING& line);

  // Outputs of the platform class; the base versions do nothing.
  virtual void PrintSpecial(XDEBUGCTRLTARGET* target, uint8_t level, const XCHAR* line);
  virtual void PrintFile(XDEBUGCTRLTARGET* target, uint8_t level, const XCHAR* line);
  virtual void PrintNet(XDEBUGCTRLTARGET* target, uint8_t level, const XCHAR* line);
  virtual bool OpenNet(XDEBUGCTRLTARGET* target);
  virtual bool CloseNet(XDEBUGCTRLTARGET* target);

 protected:
  // Makes this object the process-wide instance (platform constructor).
  void SetInstance();
  // Clears the process-wide instance if it is this object (platform
  // destructor).
  void ClearInstance();

  XDEBUGCTRLTARGET targets[XDEBUGCTRL_MAXNTARGETS];
  uint32_t maxsizefile;
  XCHAR applicationname[XDEBUGCTRL_MAXSIZETEXT];
  int applicationversion;
  int applicationsubversion;
  int applicationsubversionerr;
  uint32_t publicip;
  uint32_t localip;
  std::atomic<uint32_t> nlines;
  XDEBUGCTRLNETLOOKUP* netlookup;
  bool allowremote;

 private:
  static std::atomic<XDEBUGCTRL*> instance;
};

// Traces one line through the global trace instance; nothing when there is
// none. Example: XTRACE_PRINTCOLOR(0x84, u"Cannot open %s", path.Get());
#define XTRACE_PRINTCOLOR(level, mask, ...)                               \
  do                                                                      \
  {                                                                       \
    XDEBUGCTRL* xtrace_instance_ = XDEBUGCTRL::GetInstance();             \
    if(xtrace_instance_) xtrace_instance_->Print((uint8_t)(level), mask __VA_OPT__(, ) __VA_ARGS__); \
  } while(0)
