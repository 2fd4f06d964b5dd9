// Objects that write themselves into a buffer and read themselves back, and
// the packer of raw memory blocks.
#pragma once

#include "XBase.h"
#include "XPair.h"

class XBUFFER;

class XSERIALIZABLE
{
public:
  virtual ~XSERIALIZABLE() = default;
  virtual bool Serialize(XBUFFER* buffer) = 0;
  virtual bool Deserialize(XBUFFER* buffer) = 0;
};

// One raw block: its address and its size in bytes.
typedef XPAIR<void*, unsigned int> XSERIALIZEITEM;

class XSERIALIZE
{
public:
  virtual ~XSERIALIZE() = default;

  // Writing (reading false) appends the blocks in order; reading fills them
  // in order from the buffer's current position without removing anything.
  bool Serialize(XSERIALIZEITEM* items, unsigned int count, XBUFFER* buffer, bool reading);
};
