/*
 * Codes a buffer into one LZRW1-KH block and decodes it back, into a buffer or byte by byte
 * through OnByte. Code makes one greedy pass, trying a run of equal bytes, then a hashed
 * three-byte match, then a literal, and falls back to a stored block when the coded one is not
 * shorter. Decode is one template over two sinks sharing Put, Copy and Fill: BUFFERSINK bounds
 * every write by the target's room, HOOKSINK keeps a 4096-byte ring for back-references.
 */
#include "CompressLZRW1KH.h"

#include <cstring>
#include <vector>

#include "base/XBuffer.h"

namespace
{
const unsigned char FLAGCODED = 0x40;
const unsigned char FLAGSTORED = 0x80;

// Where decoded bytes go: into a bounded buffer, or through a window of
// the last 4095 bytes to the byte hook.
class BUFFERSINK
{
 public:
  BUFFERSINK(unsigned char* out, size_t room) : out(out), room(room) {}
  bool Put(unsigned char byte)
  {
    if (produced >= room)
      return false;
    out[produced++] = byte;
    return true;
  }
  bool Copy(size_t distance, size_t length)
  {
    // Copies byte by byte, so an overlapping match repeats a pattern: distance 1, length 5 writes
    // the previous byte five times.
    if (!distance || distance > produced || length > room - produced)
      return false;
    for (size_t i = 0; i < length; i++, produced++)
      out[produced] = out[produced - distance];
    return true;
  }
  bool Fill(unsigned char byte, size_t count)
  {
    if (count > room - produced)
      return false;
    memset(out + produced, byte, count);
    produced += count;
    return true;
  }
  size_t produced = 0;

 private:
  unsigned char* out;
  size_t room;
};

class HOOKSINK
{
 public:
  HOOKSINK(COMPRESSBASE* owner, void* parameter) : owner(owner), parameter(parameter) {}
  bool Put(unsigned char byte)
  {
    // Each new byte overwrites the one 4096 bytes back in the ring.
    window[produced++ & 4095] = byte;
    owner->OnByte(false, byte, parameter);
    return true;
  }
  bool Copy(size_t distance, size_t length)
  {
    if (!distance || distance > produced || distance > 4095)
      return false;
    for (size_t i = 0; i < length; i++)
      Put(window[(produced - distance) & 4095]);
    return true;
  }
  bool Fill(unsigned char byte, size_t count)
  {
    for (size_t i = 0; i < count; i++)
      Put(byte);
    return true;
  }
  size_t produced = 0;

 private:
  COMPRESSBASE* owner;
  void* parameter;
  unsigned char window[4096];
};

template <typename SINK>
bool Decode(const unsigned char* b, size_t m, SINK& sink)
{
  if (!b || !m)
    return false;
  if (b[0] == FLAGSTORED)
  {
    for (size_t i = 1; i < m; i++)
      if (!sink.Put(b[i]))
        return false;
    return true;
  }
  if (b[0] != FLAGCODED || m < 3)
    return false;
  // Bits from 15 down mark each item as coded (1) or literal (0).
  unsigned int control = (b[1] << 8) | b[2];
  size_t i = 3;
  int items = 16;
  while (i < m)
  {
    if (!items)
    {
      if (i + 2 > m)
        return false;
      control = (b[i] << 8) | b[i + 1];
      i += 2;
      items = 16;
      // A control word must be followed by at least one item.
      if (i >= m)
        return false;
    }
    if (control & 0x8000)
    {
      if (i + 2 > m)
        return false;
      // Example: bytes 0x06 0x42 give distance 100 and length 2 + 3 = 5. Distance zero marks a
      // run: count from bytes two and three plus 16, the byte fourth.
      size_t distance = ((size_t)b[i] << 4) | (b[i + 1] >> 4);
      if (distance)
      {
        if (!sink.Copy(distance, (size_t)(b[i + 1] & 0x0F) + 3))
          return false;
        i += 2;
      }
      else
      {
        if (i + 4 > m)
          return false;
        if (!sink.Fill(b[i + 3], (((size_t)b[i + 1] << 8) | b[i + 2]) + 16))
          return false;
        i += 4;
      }
    }
    else if (!sink.Put(b[i++]))
      return false;
    control = (control << 1) & 0xFFFF;
    items--;
  }
  return true;
}
}  // namespace

COMPRESS_LZRW1KH::COMPRESS_LZRW1KH() : COMPRESSBASE(COMPRESSTYPE_LZRW1KH)
{
  memset(hashtable, 0xFF, sizeof(hashtable));
}

COMPRESS_LZRW1KH::~COMPRESS_LZRW1KH()
{
}

int COMPRESS_LZRW1KH::Code(const unsigned char* s, int n, unsigned char* out, std::vector<unsigned char>* order)
{
  // Cleared to -1 (all 0xFF bytes) per block, since older positions would point into other data.
  memset(hashtable, 0xFF, sizeof(hashtable));
  // controlat is where the current group's control word goes; itemsfrom is where its items start.
  int x = 0, y = 3, controlat = 1, items = 0, itemsfrom = 3;
  unsigned int control = 0;
  out[0] = FLAGCODED;
  // The hook order: the flag, then per group its items followed by its
  // control word.
  auto group = [&](int end) {
    if (!order)
      return;
    order->insert(order->end(), out + itemsfrom, out + end);
    order->push_back(out[controlat]);
    order->push_back(out[controlat + 1]);
  };
  if (order)
    order->push_back(FLAGCODED);

  while (x < n && y <= n)
  {
    if (items == 16)
    {
      out[controlat] = (unsigned char)(control >> 8);
      out[controlat + 1] = (unsigned char)control;
      group(y);
      controlat = y;
      y += 2;
      itemsfrom = y;
      items = 0;
      control = 0;
    }
    int r = 1;
    // r stays below 4095, so (r - 16) >> 8 is at most 15 and a run's first twelve bits are zero,
    // the distance the decoder reads as a run.
    while (r < 4095 && x + r < n && s[x + r] == s[x])
      r++;
    if (r >= 16)
    {
      out[y++] = 0x00;
      out[y++] = (unsigned char)((r - 16) >> 8);
      out[y++] = (unsigned char)(r - 16);
      out[y++] = s[x];
      x += r;
      control = (control << 1) | 1;
    }
    else
    {
      bool coded = false;
      if (x + 2 < n)
      {
        uint32_t h = ((((uint32_t)s[x] << 4) ^ s[x + 1]) << 4) ^ s[x + 2];
        h = ((h * 40543u) >> 4) & 0xFFF;
        // Only the latest position per hash is kept and may be a collision, so the bytes are
        // compared before use.
        int p = hashtable[h];
        hashtable[h] = x;
        if (p != -1 && x - p <= 4095)
        {
          int length = 0;
          while (length < 18 && x + length < n && s[x + length] == s[p + length])
            length++;
          if (length >= 3)
          {
            int distance = x - p;
            // Example: distance 100, length 5 gives word 1602, bytes 0x06 0x42.
            int word = distance * 16 + length - 3;
            out[y++] = (unsigned char)(word >> 8);
            out[y++] = (unsigned char)word;
            x += length;
            control = (control << 1) | 1;
            coded = true;
          }
        }
      }
      if (!coded)
      {
        out[y++] = s[x++];
        control <<= 1;
      }
    }
    items++;
  }
  // Left-aligns a partial last group so its first item stays on bit 15.
  control <<= (16 - items);
  out[controlat] = (unsigned char)(control >> 8);
  out[controlat + 1] = (unsigned char)control;
  group(y);
  // Empty input leaves y = 3, so it becomes a 1-byte stored block.
  if (y <= n)
    return y;

  // The coded form would not be shorter than the stored one.
  out[0] = FLAGSTORED;
  if (n)
    memcpy(out + 1, s, (size_t)n);
  if (order)
  {
    order->insert(order->end(), s, s + n);
    order->push_back(FLAGSTORED);
  }
  return n + 1;
}

bool COMPRESS_LZRW1KH::Compress(const unsigned char* source, int size, XBUFFER* target)
{
  hookparameter = nullptr;
  if ((!source && size) || size < 0 || !target)
    return false;
  std::vector<unsigned char> out((size_t)size + 8);
  int length = Code(source, size, out.data(), nullptr);
  return PutInto(target, out.data(), length);
}

bool COMPRESS_LZRW1KH::Decompress(const unsigned char* source, int size, XBUFFER* target)
{
  if (!source || size <= 0 || !target)
    return false;
  // Decodes only into the target's current size, then cuts the target to the bytes produced.
  BUFFERSINK sink(target->Get(), target->GetSize());
  if (!Decode(source, (size_t)size, sink))
    return false;
  return target->SetSize((unsigned int)sink.produced);
}

bool COMPRESS_LZRW1KH::Compress(const unsigned char* source, int size, void* parameter)
{
  hookparameter = parameter;
  if ((!source && size) || size < 0)
    return false;
  std::vector<unsigned char> out((size_t)size + 8);
  std::vector<unsigned char> order;
  Code(source, size, out.data(), &order);
  HandOver(true, order.data(), (int)order.size(), parameter);
  return true;
}

bool COMPRESS_LZRW1KH::Decompress(const unsigned char* source, int size, void* parameter)
{
  hookparameter = parameter;
  if (!source || size <= 0)
    return false;
  HOOKSINK sink(this, parameter);
  return Decode(source, (size_t)size, sink);
}
