// Bit reader and writer over a byte buffer.
#include "XBufferBits.h"

#include <array>

namespace
{
// Number of significant bits of every byte value.
constexpr std::array<unsigned char, 256> MakeBitLengths()
{
  // Index 0 stays 0 because the loop starts at 1, so a zero value has no significant bits; for
  // example, 5 (binary 101) counts 3.
  std::array<unsigned char, 256> table{};
  for(int c = 1; c < 256; c++)
  {
    int n = 0;
    for(int v = c; v; v >>= 1) n++;
    table[c] = static_cast<unsigned char>(n);
  }
  return table;
}

constexpr std::array<unsigned char, 256> bitlengths = MakeBitLengths();

// Shifts the value right by whole bytes, adding 8 for each shift, until it fits in one table
// entry; for example, 0x1234 becomes 0x12 (5 bits) plus 8, giving 13.
unsigned int SignificantBits(unsigned long long value)
{
  unsigned int extra = 0;
  while(value > 0xFF)
  {
    value >>= 8;
    extra += 8;
  }
  return bitlengths[value] + extra;
}
}  // namespace

XBUFFERBITS::XBUFFERBITS(XBUFFER* buffer) : buffer(buffer), byteindex(0), bitsleft(8)
{
}

XBUFFERBITS::~XBUFFERBITS()
{
  buffer = nullptr;
  byteindex = 0;
  bitsleft = 0;
}

unsigned int XBUFFERBITS::GetBit()
{
  // Decrementing first makes bitsleft index the next bit, so bits come most significant first;
  // past the data the bit reads as 0, but the cursor still advances.
  bitsleft--;
  unsigned int bit = 0;
  if(!IsEnd()) bit = (buffer->Get()[byteindex] >> bitsleft) & 1;
  if(!bitsleft)
  {
    byteindex++;
    bitsleft = 8;
  }
  return bit;
}

unsigned int XBUFFERBITS::GetBits(int n)
{
  unsigned int value = 0;
  for(int c = 0; c < n; c++) value = (value << 1) | GetBit();
  return value;
}

unsigned int XBUFFERBITS::PeekBit()
{
  return PeekBits(1);
}

unsigned int XBUFFERBITS::PeekBits(int n)
{
  // The cursor is saved and restored, so peeking consumes nothing.
  unsigned int savedindex = byteindex;
  unsigned int savedleft = bitsleft;
  unsigned int value = GetBits(n);
  byteindex = savedindex;
  bitsleft = savedleft;
  return value;
}

void XBUFFERBITS::SkipBit()
{
  GetBit();
}

void XBUFFERBITS::SkipBits(int n)
{
  for(int c = 0; c < n; c++) GetBit();
}

unsigned int XBUFFERBITS::GetUE()
{
  int zeros = 0;
  // Exp-Golomb: counts leading zeros (at most 32, stopping at the end of data), then reads that
  // many bits; for example, 00101 gives 2 zeros, x=1, 1+4-1=4.
  while(zeros < 32 && !IsEnd())
  {
    if(GetBit()) break;
    zeros++;
  }
  // Using 64 bits keeps 1 << 32 from overflowing when zeros reaches 32.
  unsigned long long x = zeros ? GetBits(zeros) : 0;
  return static_cast<unsigned int>(x + (1ULL << zeros) - 1);
}

int XBUFFERBITS::GetSE()
{
  unsigned int k = GetUE();
  // Odd codes map to positives and even codes to zero or negatives; for example, k=3 gives 2 and
  // k=4 gives -2.
  if(k & 1) return static_cast<int>((k >> 1) + 1);
  return -static_cast<int>(k >> 1);
}

bool XBUFFERBITS::IsByteAligned()
{
  return bitsleft == 8;
}

bool XBUFFERBITS::IsEnd()
{
  return !buffer || byteindex >= buffer->GetSize();
}

bool XBUFFERBITS::IsPastEnd()
{
  return IsEnd() && bitsleft < 8;
}

unsigned int XBUFFERBITS::GetBytePosition()
{
  return byteindex;
}

unsigned int XBUFFERBITS::GetBitPosition()
{
  return 8 - bitsleft;
}

bool XBUFFERBITS::Seek(unsigned int index, int bit)
{
  if(!buffer || index > buffer->GetSize()) return false;
  byteindex = index;
  bitsleft = (bit < 8) ? 8 : 1;
  return true;
}

bool XBUFFERBITS::SetBit(unsigned int bit)
{
  bitsleft--;
  bool written = false;
  // Bits are stored only inside the data; past it the call returns false but still moves the
  // cursor.
  if(!IsEnd())
  {
    unsigned char& byte = buffer->Get()[byteindex];
    byte = static_cast<unsigned char>((byte & ~(1u << bitsleft)) | ((bit & 1) << bitsleft));
    written = true;
  }
  if(!bitsleft)
  {
    byteindex++;
    bitsleft = 8;
  }
  return written;
}

void XBUFFERBITS::SetBits(int n, unsigned int value)
{
  WriteBits(n, value);
}

void XBUFFERBITS::WriteBits(int n, unsigned long long value)
{
  for(int c = n - 1; c >= 0; c--) SetBit(static_cast<unsigned int>((value >> c) & 1));
}

void XBUFFERBITS::WriteUE(unsigned long long value)
{
  if(!value)
  {
    SetBit(1);
    return;
  }
  // For example, value 4 gives a=5 (101) and b=3, writing 00101, which GetUE reads back as 4.
  unsigned long long a = value + 1;
  int b = static_cast<int>(SignificantBits(a));
  // b - 1 zeros, then the b bits of a.
  WriteBits(b - 1, 0);
  WriteBits(b, a);
}

void XBUFFERBITS::SetUE(unsigned int value)
{
  WriteUE(value);
}

void XBUFFERBITS::SetSE(int value)
{
  // Widening to 64 bits keeps 2 * v from overflowing; positives map to 2v-1 and the rest to -2v,
  // so -2 gives 4.
  long long v = value;
  if(v > 0)
    WriteUE(static_cast<unsigned long long>(2 * v - 1));
  else
    WriteUE(static_cast<unsigned long long>(-2 * v));
}
