#include "GRPFileTTFCheck.h"

#include <cstring>

GRPFILETTFCHECK::GRPFILETTFCHECK(const uint8_t* data, uint32_t size, uint32_t fontstart)
    : data(data), size(size), fontstart(fontstart)
{
}

bool GRPFILETTFCHECK::In(uint32_t offset, uint32_t length) const
{
  return offset <= size && length <= size - offset;
}

int GRPFILETTFCHECK::GetFontOffset(const uint8_t* data, uint32_t size)
{
  if (!data || size < 12) return -1;
  if (!memcmp(data, "ttcf", 4))
  {
    if (size < 16) return -1;
    uint32_t version = (uint32_t)data[4] << 24 | (uint32_t)data[5] << 16 | (uint32_t)data[6] << 8 | data[7];
    uint32_t count = (uint32_t)data[8] << 24 | (uint32_t)data[9] << 16 | (uint32_t)data[10] << 8 | data[11];
    if ((version != 0x00010000 && version != 0x00020000) || count == 0) return -1;
  }
  int offset = stbtt_GetFontOffsetForIndex(data, 0);
  if (offset < 0 || (uint32_t)offset >= size || size - (uint32_t)offset < 12) return -1;
  return offset;
}

bool GRPFILETTFCHECK::FindTable(const char* tag, uint32_t* offset, uint32_t* length) const
{
  uint32_t ntables = U16(fontstart + 4);
  for (uint32_t t = 0; t < ntables; t++)
  {
    uint32_t record = fontstart + 12 + 16 * t;
    if (!memcmp(data + record, tag, 4))
    {
      *offset = U32(record + 8);
      *length = U32(record + 12);
      return true;
    }
  }
  return false;
}

bool GRPFILETTFCHECK::CheckFont()
{
  return true;
}

bool GRPFILETTFCHECK::CheckParsed(const stbtt_fontinfo* info)
{
  return info != nullptr;
}
