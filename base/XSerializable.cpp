// Packing of raw memory blocks into a buffer and back.
#include "XSerializable.h"

#include "XBuffer.h"

bool XSERIALIZE::Serialize(XSERIALIZEITEM* items, unsigned int count, XBUFFER* buffer, bool reading)
{
  if(!items || !count || !buffer) return false;

  if(reading)
  {
    // Every block must be there in full; the blocks read before a short one
    // keep what they got.
    for(unsigned int c = 0; c < count; c++)
    {
      if(!items[c].value) continue;
      if(!buffer->Get(static_cast<unsigned char*>(items[c].key), items[c].value, -1)) return false;
    }
    return true;
  }

  unsigned long long total = 0;
  for(unsigned int c = 0; c < count; c++) total += items[c].value;
  if(!total || total > UINT32_MAX) return false;

  XBUFFER work(true);
  if(!work.Resize(static_cast<unsigned int>(total))) return false;
  work.Fill(0);
  work.ResetPosition();
  for(unsigned int c = 0; c < count; c++)
  {
    if(!items[c].value) continue;
    // A block without an address stays zero.
    if(!work.Set(static_cast<const unsigned char*>(items[c].key), items[c].value, -1)) return false;
  }
  return buffer->Add(work);
}
