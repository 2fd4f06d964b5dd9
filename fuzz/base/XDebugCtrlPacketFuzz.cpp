// Trace packets: arbitrary bytes read as a packet buffer (one packet at the
// front) and as a received stream fed in pieces (packets found wherever
// they start). Every packet read is built again from what was read: the
// same bytes, and the same fields when read back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "base/XDateTime.h"
#include "base/XDebugCtrl.h"

namespace
{
struct FIELDS
{
  uint32_t publicip = 0;
  uint32_t localip = 0;
  uint8_t level = 0;
  uint32_t nline = 0;
  XDATETIME datetime;
  XSTRING line;
};

bool Same(FIELDS& a, FIELDS& b)
{
  return a.publicip == b.publicip && a.localip == b.localip && a.level == b.level && a.nline == b.nline &&
         a.datetime.GetYear() == b.datetime.GetYear() && a.datetime.GetMonth() == b.datetime.GetMonth() &&
         a.datetime.GetDay() == b.datetime.GetDay() && a.datetime.GetHours() == b.datetime.GetHours() &&
         a.datetime.GetMinutes() == b.datetime.GetMinutes() && a.datetime.GetSeconds() == b.datetime.GetSeconds() &&
         a.datetime.GetMilliSeconds() == b.datetime.GetMilliSeconds() &&
         XSTRING::GetSize(a.line.Get()) == XSTRING::GetSize(b.line.Get()) &&
         !std::memcmp(a.line.Get(), b.line.Get(), 2 * (size_t)XSTRING::GetSize(a.line.Get()));
}

// packet holds the bytes read as fields.
void CheckRebuild(FIELDS& fields, const std::string& packet)
{
  XBUFFER built;
  FUZZ_CHECK(XDEBUGCTRL::BuildPacket(fields.publicip, fields.localip, fields.level, fields.nline, &fields.datetime,
                                     fields.line.Get(), built));
  // A line with a zero inside is cut there when built again.
  if (XSTRING::GetSize(fields.line.Get()) == (int)fields.line.GetSize())
    FUZZ_CHECK(built.GetSize() == packet.size() && built.Compare((const unsigned char*)packet.data(),
                                                                 (unsigned)packet.size()));
  FIELDS again;
  FUZZ_CHECK(XDEBUGCTRL::ParsePacket(built, again.publicip, again.localip, again.level, again.nline, &again.datetime,
                                     again.line));
  FUZZ_CHECK(built.IsEmpty());
  FUZZ_CHECK(Same(fields, again));
}
}  // namespace

FUZZ_USE_PLATFORM()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1 || size > (1 << 18))
    return 0;
  unsigned piece = 1 + data[0];
  std::string bytes((const char*)data + 1, size - 1);

  // Buffer form: the packet at the front.
  XBUFFER buffer;
  if (!bytes.empty())
    buffer.Add((const unsigned char*)bytes.data(), (unsigned)bytes.size());
  FIELDS fields;
  if (XDEBUGCTRL::ParsePacket(buffer, fields.publicip, fields.localip, fields.level, fields.nline, &fields.datetime,
                              fields.line))
    CheckRebuild(fields, bytes.substr(0, bytes.size() - buffer.GetSize()));
  else
    FUZZ_CHECK(buffer.GetSize() == bytes.size());

  // Stream form: bytes arrive in pieces; each call reads at most one packet,
  // and one without a packet to read only ever drops bytes.
  XBUFFER stream;
  size_t fed = 0;
  while (fed < bytes.size() || stream.GetSize() > 50)
  {
    if (fed < bytes.size())
    {
      size_t n = bytes.size() - fed < piece ? bytes.size() - fed : piece;
      stream.Add((const unsigned char*)bytes.data() + fed, (unsigned)n);
      fed += n;
    }
    unsigned before = stream.GetSize();
    std::string held((const char*)stream.Get(), before);
    FIELDS found;
    if (XDEBUGCTRL::ParsePacketStream(stream, found.publicip, found.localip, found.level, found.nline,
                                      &found.datetime, found.line))
    {
      // The packet read is the last bytes removed.
      size_t end = held.size() - stream.GetSize();
      XBUFFER built;
      XDEBUGCTRL::BuildPacket(found.publicip, found.localip, found.level, found.nline, &found.datetime,
                              found.line.Get(), built);
      if (built.GetSize() <= end)
        CheckRebuild(found, held.substr(end - built.GetSize(), built.GetSize()));
    }
    else if (fed >= bytes.size() && stream.GetSize() == before)
      break;
    FUZZ_CHECK(stream.GetSize() <= before + piece);
  }
  return 0;
}
