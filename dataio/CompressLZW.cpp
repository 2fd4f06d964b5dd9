#include "CompressLZW.h"

#include <cstring>
#include <vector>

#include "base/XBuffer.h"

namespace
{
const int MAXCODES = 4096;

// Ors codes into zero-filled storage, least significant bit first.
class BITWRITER
{
 public:
  explicit BITWRITER(unsigned char* out) : out(out) {}
  void Put(unsigned int code, int width)
  {
    for (int done = 0; done < width;)
    {
      size_t byte = bit >> 3;
      int shift = (int)(bit & 7);
      int take = 8 - shift < width - done ? 8 - shift : width - done;
      out[byte] |= (unsigned char)(((code >> done) & ((1u << take) - 1)) << shift);
      bit += (size_t)take;
      done += take;
    }
  }
  // Bytes up to and including the one that holds the next free bit.
  size_t Length() const { return (bit >> 3) + 1; }

 private:
  unsigned char* out;
  size_t bit = 0;
};

class BITREADER
{
 public:
  BITREADER(const unsigned char* in, size_t size) : in(in), bits(size * 8) {}
  bool Get(int width, unsigned int& code)
  {
    if (bit + (size_t)width > bits)
      return false;
    code = 0;
    for (int done = 0; done < width;)
    {
      size_t byte = bit >> 3;
      int shift = (int)(bit & 7);
      int take = 8 - shift < width - done ? 8 - shift : width - done;
      code |= (unsigned int)((in[byte] >> shift) & ((1u << take) - 1)) << done;
      bit += (size_t)take;
      done += take;
    }
    return true;
  }

 private:
  const unsigned char* in;
  size_t bits;
  size_t bit = 0;
};
}  // namespace

COMPRESS_LZW::COMPRESS_LZW() : COMPRESSBASE(COMPRESSTYPE_LZW)
{
}

COMPRESS_LZW::~COMPRESS_LZW()
{
}

bool COMPRESS_LZW::Compress(const unsigned char* source, int size, XBUFFER* target)
{
  if (!source || size <= 0 || !target)
    return false;
  const unsigned int clear = 256, end = 257;
  size_t n = (size_t)size;
  // At most one code per input byte plus two per dictionary reset and the
  // clear and end codes, each of at most 12 bits: the block never needs
  // more than this.
  size_t codes = n + 2 * (n / 3000 + 1) + 4;
  size_t room = 1 + (codes * 12 + 7) / 8 + 1;
  if (room < n + 1024)
    room = n + 1024;
  target->Empty();
  if (room > 0xFFFFFFFFu || !target->Resize((unsigned int)room))
    return false;
  unsigned char* out = target->Get();
  out[0] = 8;
  BITWRITER writer(out + 1);

  // Direct table of the next code for (prefix code, byte); 0 is absent.
  std::vector<uint16_t> table((size_t)MAXCODES * 256, 0);
  // The entries in use, so a reset clears only those.
  std::vector<uint32_t> used;
  used.reserve(MAXCODES);
  unsigned int next = 258;
  int width = 9;
  writer.Put(clear, width);
  bool havecurrent = true;
  unsigned int current = source[0];
  for (size_t i = 1; i < n; i++)
  {
    unsigned char c = source[i];
    uint16_t& entry = table[(size_t)current * 256 + c];
    if (entry)
    {
      current = entry;
      continue;
    }
    writer.Put(current, width);
    entry = (uint16_t)next++;
    used.push_back((uint32_t)(&entry - table.data()));
    if (next == 513 || next == 1025 || next == 2049)
      width++;
    if (next == MAXCODES)
    {
      writer.Put(c, width);
      writer.Put(clear, width);
      for (uint32_t at : used)
        table[at] = 0;
      used.clear();
      next = 258;
      width = 9;
      if (++i < n)
        current = source[i];
      else
        havecurrent = false;
      continue;
    }
    current = c;
  }
  if (havecurrent)
    writer.Put(current, width);
  writer.Put(end, width);
  return target->Resize((unsigned int)(1 + writer.Length()));
}

bool COMPRESS_LZW::Decompress(const unsigned char* source, int size, XBUFFER* target)
{
  if (!source || size <= 0 || !target)
    return false;
  int minimum = source[0];
  if (minimum < 1 || minimum > 8)
    return false;
  const unsigned int clear = 1u << minimum, end = clear + 1;

  // Each code: its prefix code (0xFFFF for a single byte), its last byte,
  // its first byte and its length.
  struct ENTRY
  {
    uint16_t prefix;
    unsigned char last;
    unsigned char first;
    uint32_t length;
  };
  std::vector<ENTRY> table(MAXCODES);
  for (unsigned int c = 0; c < clear; c++)
    table[c] = {0xFFFF, (unsigned char)c, (unsigned char)c, 1};
  unsigned int next = end + 1;
  int width = minimum + 1;
  unsigned int previous = 0;
  bool haveprevious = true;

  unsigned char* out = target->Get();
  size_t room = target->GetSize(), produced = 0;
  BITREADER reader(source + 1, (size_t)size - 1);
  unsigned int code;
  for (;;)
  {
    if (!reader.Get(width, code))
      return false;
    if (code == end)
      break;
    if (code == clear)
    {
      next = end + 1;
      width = minimum + 1;
      haveprevious = false;
      continue;
    }
    // A code beyond the table, or the next free code with nothing to make
    // it from, is corrupt.
    if (code > next || (code == next && (!haveprevious || next >= (unsigned int)MAXCODES)))
      return false;

    if (haveprevious && next < (unsigned int)MAXCODES)
    {
      // The string of a code not yet in the table is the previous string
      // followed by its own first byte.
      unsigned char first = code == next ? table[previous].first : table[code].first;
      table[next] = {(uint16_t)previous, first, table[previous].first, table[previous].length + 1};
      next++;
      if (next == (1u << width) && width < 12)
        width++;
    }

    // Write the string backwards from its last byte.
    uint32_t length = table[code].length;
    if (length > room - produced)
      return false;
    unsigned int walk = code;
    for (uint32_t k = length; k > 0; k--)
    {
      out[produced + k - 1] = table[walk].last;
      walk = table[walk].prefix;
    }
    produced += length;
    previous = code;
    haveprevious = true;
  }
  return target->SetSize((unsigned int)produced);
}
