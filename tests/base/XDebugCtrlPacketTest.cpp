// Trace packets: layout, round trip, refusal of damaged packets and the
// stream reader's resynchronisation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/XBuffer.h"
#include "base/XDateTime.h"
#include "base/XDebugCtrl.h"

namespace
{

// Gathers every out-value of a parse, so one helper call fills them all and the checks read them
// back.
struct FIELDS
{
  uint32_t publicip = 0;
  uint32_t localip = 0;
  uint8_t level = 0;
  uint32_t nline = 0;
  XDATETIME datetime;
  XSTRING line;
};

// The same moment goes into every built packet. The layout check expects year 2024 as bytes 0x07E8
// and 321 ms as 0x0141, with each field taking four bytes.
void SampleDateTime(XDATETIME& datetime)
{
  datetime.SetYear(2024).SetMonth(3).SetDay(15).SetHours(14).SetMinutes(5).SetSeconds(9).SetMilliSeconds(321);
}

// Copies the buffer's current content, so later parses that remove bytes from the buffer leave the
// copy as it was.
std::vector<uint8_t> Bytes(XBUFFER& buffer)
{
  return std::vector<uint8_t>(buffer.Get(), buffer.Get() + buffer.GetSize());
}

void SetBytes(XBUFFER& buffer, const std::vector<uint8_t>& bytes)
{
  // Emptying first makes the buffer hold exactly the given bytes. Add is skipped for an empty
  // vector, which leaves the buffer empty.
  buffer.Empty();
  if(!bytes.empty()) buffer.Add(bytes.data(), (unsigned int)bytes.size());
}

std::vector<uint8_t> Packet(const XCHAR* line, uint32_t nline = 7)
{
  XDATETIME datetime;
  SampleDateTime(datetime);
  XBUFFER packet;
  // Every packet gets the same public and local addresses and level 0x23; only the text and line
  // number vary. EXPECT_TRUE records a failed build, but the bytes are still returned.
  EXPECT_TRUE(XDEBUGCTRL::BuildPacket(0xC0A80001, 0x0A000002, 0x23, nline, &datetime, line, packet));
  return Bytes(packet);
}

bool Parse(XBUFFER& buffer, FIELDS& fields)
{
  // Reads one packet from the front of buffer. On success the checks expect that packet's bytes to
  // be removed; on failure, the buffer untouched.
  return XDEBUGCTRL::ParsePacket(buffer, fields.publicip, fields.localip, fields.level, fields.nline, &fields.datetime,
                                 fields.line);
}

bool ParseStream(XBUFFER& buffer, FIELDS& fields)
{
  // Unlike Parse, the stream form skips bytes that do not start a valid packet and waits while a
  // packet is incomplete.
  return XDEBUGCTRL::ParsePacketStream(buffer, fields.publicip, fields.localip, fields.level, fields.nline,
                                       &fields.datetime, fields.line);
}

// Stands in for a data-I/O stream: the stream form only needs its input
// buffer.
struct FAKESTREAM
{
  XBUFFER* GetInXBuffer() { return &input; }
  XBUFFER input;
};

}  // namespace

TEST(XDebugCtrlPacket, LayoutIsBigEndianWithCRCAtTheEnd)
{
  std::vector<uint8_t> bytes = Packet(u"AB\u20AC");
  // A packet is 53 fixed bytes plus two per UTF-16 unit: magic 4, size 4, two addresses 8, level
  // 1, line number 4, date and time 7 × 4 = 28, terminator 2 and CRC 2. Here that is 53 + 3 × 2 =
  // 59, the value also stored in the size field.
  ASSERT_EQ(bytes.size(), 2u * 3 + 53);
  const std::vector<uint8_t> head = {
    0xAA, 0xDE, 0xB0, 0x55,  // magic
    0x00, 0x00, 0x00, 59,    // size
    0xC0, 0xA8, 0x00, 0x01,  // public IP
    0x0A, 0x00, 0x00, 0x02,  // local IP
    0x23,                    // level
    0x00, 0x00, 0x00, 0x07,  // line number
    0x00, 0x00, 0x07, 0xE8, 0, 0, 0, 3, 0, 0, 0, 15, 0, 0, 0, 14, 0, 0, 0, 5, 0, 0, 0, 9, 0, 0, 0x01, 0x41,
    0x00, 0x41, 0x00, 0x42, 0x20, 0xAC,  // text
    0x00, 0x00,                          // terminator
  };
  // Only the bytes before the CRC are compared, because the CRC depends on all of them and is
  // checked on its own.
  ASSERT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + head.size()), head);
  // The CRC covers everything but its own two bytes and is stored high byte first.
  uint16_t crc = XDEBUGCTRL::CRC16(bytes.data(), bytes.size() - 2);
  EXPECT_EQ(bytes[bytes.size() - 2], crc >> 8);
  EXPECT_EQ(bytes[bytes.size() - 1], crc & 0xFF);

  // An empty line still carries its two-byte terminator, which gives the 53-byte minimum.
  EXPECT_EQ(Packet(u"").size(), 53u);

  XBUFFER packet;
  XDATETIME datetime;
  // BuildPacket fails when given a null date/time or null text.
  EXPECT_FALSE(XDEBUGCTRL::BuildPacket(0, 0, 0, 0, nullptr, u"x", packet));
  EXPECT_FALSE(XDEBUGCTRL::BuildPacket(0, 0, 0, 0, &datetime, nullptr, packet));
}

TEST(XDebugCtrlPacket, RoundTripGivesTheSameFieldsAndConsumesThePacket)
{
  XBUFFER buffer;
  std::vector<uint8_t> first = Packet(u"first line", 41);
  std::vector<uint8_t> second = Packet(u"", 42);
  first.insert(first.end(), second.begin(), second.end());
  SetBytes(buffer, first);

  FIELDS fields;
  ASSERT_TRUE(Parse(buffer, fields));
  EXPECT_EQ(fields.publicip, 0xC0A80001u);
  EXPECT_EQ(fields.localip, 0x0A000002u);
  EXPECT_EQ(fields.level, 0x23);
  EXPECT_EQ(fields.nline, 41u);
  EXPECT_EQ(fields.datetime.GetYear(), 2024);
  EXPECT_EQ(fields.datetime.GetMonth(), 3);
  EXPECT_EQ(fields.datetime.GetDay(), 15);
  EXPECT_EQ(fields.datetime.GetHours(), 14);
  EXPECT_EQ(fields.datetime.GetMinutes(), 5);
  EXPECT_EQ(fields.datetime.GetSeconds(), 9);
  EXPECT_EQ(fields.datetime.GetMilliSeconds(), 321);
  EXPECT_EQ(std::u16string(fields.line.Get()), u"first line");
  // Only the second packet's 53 bytes remain, so parsing removed exactly one packet from the
  // front.
  EXPECT_EQ(buffer.GetSize(), 53u);

  ASSERT_TRUE(Parse(buffer, fields));
  EXPECT_EQ(fields.nline, 42u);
  EXPECT_TRUE(fields.line.IsEmpty());
  EXPECT_EQ(buffer.GetSize(), 0u);
  EXPECT_FALSE(Parse(buffer, fields));
}

TEST(XDebugCtrlPacket, LongLinesAreCutToOneDatagram)
{
  std::u16string line(XDEBUGCTRL_PACKETMAXCHARS + 100, u'z');
  std::vector<uint8_t> bytes = Packet(line.c_str());
  // Cut to XDEBUGCTRL_PACKETMAXCHARS units, the packet is exactly the maximum size. That size must
  // fit one UDP datagram over IPv4: 65535 minus 8 UDP and 20 IPv4 header bytes is 65507.
  EXPECT_EQ(bytes.size(), (size_t)XDEBUGCTRL_PACKETMAXSIZE);
  EXPECT_LE(bytes.size(), 65507u);

  XBUFFER buffer;
  SetBytes(buffer, bytes);
  FIELDS fields;
  ASSERT_TRUE(Parse(buffer, fields));
  EXPECT_EQ(fields.line.GetSize(), (uint32_t)XDEBUGCTRL_PACKETMAXCHARS);
}

TEST(XDebugCtrlPacket, EveryFlippedByteIsRefusedAndNothingIsRemoved)
{
  std::vector<uint8_t> good = Packet(u"check me");
  // The "check me" packet has 53 + 16 = 69 bytes. Each position is damaged once by flipping its
  // lowest bit, so magic, size, fields, terminator and CRC are all covered.
  for(size_t index = 0; index < good.size(); index++)
  {
    std::vector<uint8_t> bad = good;
    bad[index] ^= 0x01;
    XBUFFER buffer;
    SetBytes(buffer, bad);
    FIELDS fields;
    EXPECT_FALSE(Parse(buffer, fields)) << "byte " << index;
    // A refused packet must leave the buffer byte for byte as it was.
    EXPECT_EQ(Bytes(buffer), bad) << "byte " << index;
  }
}

TEST(XDebugCtrlPacket, BadSizesAndTruncationsAreRefused)
{
  std::vector<uint8_t> good = Packet(u"abc");

  // Rewrites the big-endian size field at bytes 4 to 7 and leaves the CRC unchanged.
  auto withSize = [&](uint32_t size) {
    std::vector<uint8_t> bytes = good;
    bytes[4] = (uint8_t)(size >> 24);
    bytes[5] = (uint8_t)(size >> 16);
    bytes[6] = (uint8_t)(size >> 8);
    bytes[7] = (uint8_t)size;
    return bytes;
  };
  // Below the smallest packet, even, larger than the buffer, beyond the bound.
  for(uint32_t size : {0u, 51u, 52u, 54u, 58u, 61u, 0x7FFFFFFFu, 0xFFFFFFFFu})
  {
    XBUFFER buffer;
    SetBytes(buffer, withSize(size));
    FIELDS fields;
    EXPECT_FALSE(Parse(buffer, fields)) << size;
    EXPECT_EQ(buffer.GetSize(), good.size());
  }

  // A packet whose size and CRC agree but whose terminator is missing.
  std::vector<uint8_t> noterminator = good;
  // The terminator's second byte is at size − 3. With the CRC recomputed over the changed bytes,
  // only the terminator check is left to refuse the packet.
  noterminator[noterminator.size() - 3] = 'x';
  uint16_t crc = XDEBUGCTRL::CRC16(noterminator.data(), noterminator.size() - 2);
  noterminator[noterminator.size() - 2] = crc >> 8;
  noterminator[noterminator.size() - 1] = crc & 0xFF;
  XBUFFER buffer;
  SetBytes(buffer, noterminator);
  FIELDS fields;
  EXPECT_FALSE(Parse(buffer, fields));

  // Every prefix, from empty up to one byte short of the full packet, must be refused.
  for(size_t length = 0; length < good.size(); length++)
  {
    SetBytes(buffer, std::vector<uint8_t>(good.begin(), good.begin() + length));
    EXPECT_FALSE(Parse(buffer, fields)) << length;
  }
  EXPECT_FALSE(XDEBUGCTRL::ParsePacket(buffer, fields.publicip, fields.localip, fields.level, fields.nline, nullptr,
                                       fields.line));
}

TEST(XDebugCtrlPacket, StreamReaderResynchronisesOnTheMagic)
{
  std::vector<uint8_t> one = Packet(u"one", 1);
  std::vector<uint8_t> two = Packet(u"two", 2);
  std::vector<uint8_t> damaged = Packet(u"damaged", 3);
  // Byte 30 lies inside the date/time fields (bytes 21 to 48), so this packet's CRC no longer
  // matches.
  damaged[30] ^= 0xFF;

  // Noise (with a false magic start), a damaged packet, two good ones.
  std::vector<uint8_t> stream = {0x01, 0xAA, 0xDE, 0xB0, 0x02, 0xAA};
  stream.insert(stream.end(), damaged.begin(), damaged.end());
  stream.insert(stream.end(), one.begin(), one.end());
  stream.insert(stream.end(), {0x55, 0x55});
  stream.insert(stream.end(), two.begin(), two.end());

  FAKESTREAM source;
  SetBytes(source.input, stream);
  FIELDS fields;
  // Given the stream object, the reader skips the noise and the damaged packet and returns the
  // first good one.
  ASSERT_TRUE(XDEBUGCTRL::ParsePacket(&source, fields.publicip, fields.localip, fields.level, fields.nline,
                                      &fields.datetime, fields.line));
  EXPECT_EQ(std::u16string(fields.line.Get()), u"one");
  // The two 0x55 bytes between the packets are skipped before "two" is found.
  ASSERT_TRUE(ParseStream(source.input, fields));
  EXPECT_EQ(std::u16string(fields.line.Get()), u"two");
  EXPECT_EQ(source.input.GetSize(), 0u);
  EXPECT_FALSE(ParseStream(source.input, fields));
  FAKESTREAM* none = nullptr;
  EXPECT_FALSE(XDEBUGCTRL::ParsePacket(none, fields.publicip, fields.localip, fields.level, fields.nline,
                                       &fields.datetime, fields.line));
}

TEST(XDebugCtrlPacket, StreamReaderWaitsForTheRestOfAPacket)
{
  // "arriving in pieces" has 18 units, so the packet is 53 + 36 = 89 bytes.
  std::vector<uint8_t> packet = Packet(u"arriving in pieces");
  XBUFFER input;
  FIELDS fields;

  // 50 bytes or fewer: nothing happens.
  SetBytes(input, std::vector<uint8_t>(packet.begin(), packet.begin() + 50));
  EXPECT_FALSE(ParseStream(input, fields));
  EXPECT_EQ(input.GetSize(), 50u);

  // The 60 bytes now include the size field, which announces 89 bytes; the reader keeps all 60 and
  // waits.
  input.Add(packet.data() + 50, 10);
  EXPECT_FALSE(ParseStream(input, fields));
  EXPECT_EQ(input.GetSize(), 60u);

  input.Add(packet.data() + 60, (unsigned int)packet.size() - 60);
  ASSERT_TRUE(ParseStream(input, fields));
  EXPECT_EQ(std::u16string(fields.line.Get()), u"arriving in pieces");

  // Pure noise is dropped down to the last four bytes.
  SetBytes(input, std::vector<uint8_t>(100, 0x11));
  EXPECT_FALSE(ParseStream(input, fields));
  EXPECT_EQ(input.GetSize(), 4u);
}
