// XDEBUGCTRL: the trace packet, built and read byte by byte, most
// significant byte first.
#include <cstring>
#include <vector>

#include "XBuffer.h"
#include "XDateTime.h"
#include "XDebugCtrl.h"

namespace
{

// Offsets of the packet's fields.
constexpr uint32_t kOffsetSize = 4;
constexpr uint32_t kOffsetPublicIP = 8;
constexpr uint32_t kOffsetLocalIP = 12;
constexpr uint32_t kOffsetLevel = 16;
constexpr uint32_t kOffsetLine = 17;
constexpr uint32_t kOffsetDateTime = 21;  // seven 32-bit fields
constexpr uint32_t kOffsetText = XDEBUGCTRL_PACKETHEADERSIZE;

void Put16(uint8_t* at, uint16_t value)
{
  at[0] = (uint8_t)(value >> 8);
  at[1] = (uint8_t)value;
}

void Put32(uint8_t* at, uint32_t value)
{
  at[0] = (uint8_t)(value >> 24);
  at[1] = (uint8_t)(value >> 16);
  at[2] = (uint8_t)(value >> 8);
  at[3] = (uint8_t)value;
}

uint16_t Get16(const uint8_t* at)
{
  return (uint16_t)((at[0] << 8) | at[1]);
}

uint32_t Get32(const uint8_t* at)
{
  return ((uint32_t)at[0] << 24) | ((uint32_t)at[1] << 16) | ((uint32_t)at[2] << 8) | at[3];
}

enum class PacketCheck
{
  Valid,       // a whole, sound packet of size bytes is at the front
  Incomplete,  // could become valid when more bytes come
  Invalid      // can never be valid
};

// Checks the packet at the front of available bytes without reading past
// them.
PacketCheck CheckPacket(const uint8_t* data, uint32_t available, uint32_t& size)
{
  size = 0;
  if(available < 4) return PacketCheck::Incomplete;
  if(Get32(data) != XDEBUGCTRL_PACKETMAGIC) return PacketCheck::Invalid;
  if(available < 8) return PacketCheck::Incomplete;

  size = Get32(data + kOffsetSize);
  // 2n + 53: odd, at least 53, at most the longest line's packet.
  if(size < XDEBUGCTRL_PACKETMINSIZE || !(size & 1) || size > XDEBUGCTRL_PACKETMAXSIZE) return PacketCheck::Invalid;
  if(available < size) return PacketCheck::Incomplete;

  if(Get16(data + size - 4) != 0) return PacketCheck::Invalid;
  if(XDEBUGCTRL::CRC16(data, size - 2) != Get16(data + size - 2)) return PacketCheck::Invalid;
  return PacketCheck::Valid;
}

// Reads the fields of a checked packet.
void ReadPacket(const uint8_t* data, uint32_t size, uint32_t& publicip, uint32_t& localip, uint8_t& level,
                uint32_t& nline, XDATETIME* datetime, XSTRING& line)
{
  publicip = Get32(data + kOffsetPublicIP);
  localip = Get32(data + kOffsetLocalIP);
  level = data[kOffsetLevel];
  nline = Get32(data + kOffsetLine);

  const uint8_t* field = data + kOffsetDateTime;
  datetime->SetYear((int)Get32(field));
  datetime->SetMonth((int)Get32(field + 4));
  datetime->SetDay((int)Get32(field + 8));
  datetime->SetHours((int)Get32(field + 12));
  datetime->SetMinutes((int)Get32(field + 16));
  datetime->SetSeconds((int)Get32(field + 20));
  datetime->SetMilliSeconds((int)Get32(field + 24));

  uint32_t n = (size - XDEBUGCTRL_PACKETMINSIZE) / 2;
  std::vector<XCHAR> text(n + 1, 0);
  for(uint32_t i = 0; i < n; i++) text[i] = (XCHAR)Get16(data + kOffsetText + 2 * i);
  line.Empty();
  line.Set(text.data(), (int)n);
}

}  // namespace

bool XDEBUGCTRL::BuildPacket(uint32_t publicip, uint32_t localip, uint8_t level, uint32_t nline, XDATETIME* datetime,
                             const XCHAR* line, XBUFFER& packet)
{
  if(!datetime || !line) return false;

  uint32_t n = 0;
  while(n < XDEBUGCTRL_PACKETMAXCHARS && line[n]) n++;
  uint32_t size = 2 * n + XDEBUGCTRL_PACKETMINSIZE;

  std::vector<uint8_t> bytes(size, 0);
  uint8_t* data = bytes.data();
  Put32(data, XDEBUGCTRL_PACKETMAGIC);
  Put32(data + kOffsetSize, size);
  Put32(data + kOffsetPublicIP, publicip);
  Put32(data + kOffsetLocalIP, localip);
  data[kOffsetLevel] = level;
  Put32(data + kOffsetLine, nline);

  uint8_t* field = data + kOffsetDateTime;
  Put32(field, (uint32_t)datetime->GetYear());
  Put32(field + 4, (uint32_t)datetime->GetMonth());
  Put32(field + 8, (uint32_t)datetime->GetDay());
  Put32(field + 12, (uint32_t)datetime->GetHours());
  Put32(field + 16, (uint32_t)datetime->GetMinutes());
  Put32(field + 20, (uint32_t)datetime->GetSeconds());
  Put32(field + 24, (uint32_t)datetime->GetMilliSeconds());

  for(uint32_t i = 0; i < n; i++) Put16(data + kOffsetText + 2 * i, line[i]);
  // The 16-bit terminator is already zero.
  Put16(data + size - 2, CRC16(data, size - 2));

  packet.Empty();
  return packet.Add(data, size);
}

bool XDEBUGCTRL::ParsePacket(XBUFFER& packet, uint32_t& publicip, uint32_t& localip, uint8_t& level, uint32_t& nline,
                             XDATETIME* datetime, XSTRING& line)
{
  if(!datetime) return false;

  // A shared buffer may be filled by another thread: its lock is held from
  // the first look at its bytes until the packet is removed.
  bool locked = packet.SetBlocked(true);

  bool found = false;
  uint32_t available = packet.GetSize();
  const uint8_t* data = packet.Get();
  uint32_t size = 0;
  if(available && data && CheckPacket(data, available, size) == PacketCheck::Valid)
  {
    ReadPacket(data, size, publicip, localip, level, nline, datetime, line);
    packet.Extract(nullptr, 0, size);
    found = true;
  }

  if(locked) packet.SetBlocked(false);
  return found;
}

bool XDEBUGCTRL::ParsePacketStream(XBUFFER& input, uint32_t& publicip, uint32_t& localip, uint8_t& level,
                                   uint32_t& nline, XDATETIME* datetime, XSTRING& line)
{
  if(!datetime) return false;

  // A stream's buffer is filled by its worker: hold its lock while reading.
  bool locked = input.SetBlocked(true);

  bool found = false;
  while(input.GetSize() > 50)
  {
    const uint8_t* data = input.Get();
    uint32_t available = input.GetSize();

    // Drop everything before the first magic (keep the last four bytes,
    // which may be the start of one).
    uint32_t start = 0;
    while(start + 4 < available && Get32(data + start) != XDEBUGCTRL_PACKETMAGIC) start++;
    if(start)
    {
      input.Extract(nullptr, 0, start);
      continue;
    }

    uint32_t size = 0;
    PacketCheck check = CheckPacket(data, available, size);
    if(check == PacketCheck::Incomplete) break;
    if(check == PacketCheck::Invalid)
    {
      // Not a packet after all: step past this magic and look further.
      input.Extract(nullptr, 0, 1);
      continue;
    }

    ReadPacket(data, size, publicip, localip, level, nline, datetime, line);
    input.Extract(nullptr, 0, size);
    found = true;
    break;
  }

  if(locked) input.SetBlocked(false);
  return found;
}

bool XDEBUGCTRL::PrintDataBlock(uint8_t level, XBUFFER& data, uint32_t margin, uint32_t bytesperline,
                                bool showoffsets, bool showchars)
{
  // A shared buffer must not change between taking its bytes and dumping
  // them: its lock is held for the whole dump.
  bool locked = data.SetBlocked(true);
  bool status = PrintDataBlock(level, data.Get(), data.GetSize(), margin, bytesperline, showoffsets, showchars);
  if(locked) data.SetBlocked(false);
  return status;
}
