/*
 * Holds a 128-bit identifier as one 32-bit field, two 16-bit fields and one 8-byte field, and
 * prints it as uppercase hexadecimal. Copying, CopyFrom and CopyTo all go through Set. Free
 * helpers beside it swap byte order, split doubles with modf, round floats and convert packed BCD.
 */
#include "XUUID.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "XString.h"

XUUID::XUUID() { Empty(); }

XUUID::~XUUID() { Empty(); }

XUUID::XUUID(const XUUID& other) { Set(other.data1, other.data2, other.data3, other.data4); }

XUUID& XUUID::operator=(const XUUID& other)
{
  if (this != &other) Set(other.data1, other.data2, other.data3, other.data4);
  return *this;
}

void XUUID::Empty()
{
  data1 = 0;
  data2 = 0;
  data3 = 0;
  std::memset(data4, 0, sizeof(data4));
}

bool XUUID::SetData1(uint32_t value)
{
  data1 = value;
  return true;
}

bool XUUID::SetData2(uint16_t value)
{
  data2 = value;
  return true;
}

bool XUUID::SetData3(uint16_t value)
{
  data3 = value;
  return true;
}

bool XUUID::SetData4(const uint8_t* bytes)
{
  if (!bytes) return false;
  std::memmove(data4, bytes, sizeof(data4));
  return true;
}

bool XUUID::Set(uint32_t d1, uint16_t d2, uint16_t d3, const uint8_t* d4)
{
  SetData1(d1);
  SetData2(d2);
  SetData3(d3);
  // Only the byte copy can fail, so Set reports what SetData4 returns; the numeric fields are
  // written even when d4 is null.
  return SetData4(d4);
}

bool XUUID::CopyFrom(const XUUID& other) { return Set(other.data1, other.data2, other.data3, other.data4); }

bool XUUID::CopyTo(XUUID& other) const { return other.Set(data1, data2, data3, data4); }

bool XUUID::GetToString(XSTRING& out) const
{
  char text[48];
  // The fields are padded to eight, four, four and sixteen uppercase digits, 35 characters in all.
  std::snprintf(text, sizeof(text), "%08X-%04X-%04X-%02X%02X%02X%02X%02X%02X%02X%02X",
                static_cast<unsigned>(data1), static_cast<unsigned>(data2), static_cast<unsigned>(data3),
                data4[0], data4[1], data4[2], data4[3], data4[4], data4[5], data4[6], data4[7]);
  out = text;
  return true;
}

double GetIntegerPart(double value)
{
  double integer = 0;
  std::modf(value, &integer);
  return integer;
}

double GetFractionPart(double value)
{
  double integer = 0;
  return std::modf(value, &integer);
}

uint16_t SwapWORD(uint16_t value) { return static_cast<uint16_t>((value << 8) | (value >> 8)); }

uint32_t SwapDWORD(uint32_t value)
{
  return (value << 24) | ((value << 8) & 0x00FF0000u) | ((value >> 8) & 0x0000FF00u) | (value >> 24);
}

uint64_t SwapQWORD(uint64_t value)
{
  uint64_t result = 0;
  for (int c = 0; c < 8; c++)
  {
    // Moving the lowest byte in eight times reverses the byte order: 0x0102030405060708 becomes
    // 0x0807060504030201.
    result = (result << 8) | (value & 0xFF);
    value >>= 8;
  }
  return result;
}

float RoundFloat(float value)
{
  // A half is added before floor, or taken away before ceil: 2.5 gives 3 and -2.5 gives -3.
  if (value >= 0) return std::floor(value + 0.5f);
  return std::ceil(value - 0.5f);
}

uint64_t DWORDToBCD(uint32_t value)
{
  uint64_t bcd = 0;
  int shift = 0;
  while (value)
  {
    // Each digit takes the next four bits up: 1234 becomes 0x1234, and 0 gives 0.
    bcd |= static_cast<uint64_t>(value % 10) << shift;
    value /= 10;
    shift += 4;
  }
  return bcd;
}

uint32_t BCDToDWORD(uint64_t bcd)
{
  uint32_t value = 0;
  uint32_t weight = 1;
  while (bcd)
  {
    // Each nibble weighs ten times the one below it: 0x1234 reads back as 1234.
    value += static_cast<uint32_t>(bcd & 0xF) * weight;
    weight *= 10;
    bcd >>= 4;
  }
  return value;
}
