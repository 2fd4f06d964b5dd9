// Byte buffer: storage, typed access, padding and bit packing.
#include "XBuffer.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "XFactory.h"
#include "XMutex.h"
#include "XRand.h"
#include "XString.h"

bool XBUFFER::hardwareuselittleendian = (std::endian::native == std::endian::little);

// Holds a buffer's own lock for one scope (nothing for a buffer without one).
// The lock is re-entrant, so operations built from others may nest.
class XBUFFERLOCK
{
public:
  explicit XBUFFERLOCK(XBUFFER* buffer, bool take = true) : buffer(buffer)
  {
    locked = take && buffer->Lock();
  }
  ~XBUFFERLOCK()
  {
    if(locked) buffer->UnLock();
  }

private:
  XBUFFER* buffer;
  bool locked;
};

XBUFFER::XBUFFER(bool threadsafe)
{
  if(threadsafe) CreateMutex();
}

XBUFFER::XBUFFER(unsigned int size, bool threadsafe)
{
  if(threadsafe) CreateMutex();
  XBUFFERLOCK lock(this);
  if(Resize(size, false)) Fill(0);
}

XBUFFER::~XBUFFER()
{
  {
    XBUFFERLOCK lock(this);
    Delete(false);
  }
  DeleteMutex();
}

void XBUFFER::SetHardwareUseLittleEndian(bool value)
{
  hardwareuselittleendian = value;
}

bool XBUFFER::HardwareUseLittleEndian()
{
  return hardwareuselittleendian;
}

bool XBUFFER::SetBlocked(bool blocked)
{
  if(!mutex) return false;
  return blocked ? Lock() : UnLock();
}

unsigned int XBUFFER::GetSize()
{
  XBUFFERLOCK lock(this);
  return size;
}

bool XBUFFER::IsEmpty()
{
  XBUFFERLOCK lock(this);
  return size == 0;
}

unsigned char* XBUFFER::Get()
{
  XBUFFERLOCK lock(this);
  return data;
}

bool XBUFFER::SetSize(unsigned int newsize)
{
  XBUFFERLOCK lock(this);
  // Only shrinking into storage already held makes sense; more would let
  // readers run past the allocation.
  if(newsize > allocated) return false;
  size = newsize;
  return true;
}

bool XBUFFER::Reserve(unsigned int newsize, unsigned int keep)
{
  if(keep > newsize) keep = newsize;
  if(storage && newsize <= capacity - head)
  {
    // Fits after the start: only the new tail is cleared.
    if(newsize > keep) memset(data + keep, 0, newsize - keep);
    return true;
  }
  if(storage && newsize <= capacity && keep <= head)
  {
    // Fits once the bytes move back to the start of the storage.
    memmove(storage, data, keep);
    head = 0;
    data = storage;
    memset(data + keep, 0, newsize - keep);
    return true;
  }
  // Half again as much as asked for, so that a buffer grown in small steps
  // is copied a bounded number of times per byte. The bytes kept move to
  // the start first and the storage is grown in place where the allocator
  // can (a large block is remapped rather than copied page by page).
  unsigned long long wanted = (unsigned long long)newsize + newsize / 2;
  if(wanted > UINT32_MAX) wanted = UINT32_MAX;
  if(wanted < 16) wanted = 16;
  if(storage && head)
  {
    memmove(storage, data, keep);
    data = storage;
    head = 0;
  }
  unsigned char* grown = static_cast<unsigned char*>(realloc(storage, wanted));
  if(!grown)
  {
    wanted = newsize;
    grown = static_cast<unsigned char*>(realloc(storage, wanted));
    if(!grown) return false;
  }
  // Only the bytes the new size takes in are cleared: the spare room is
  // cleared when a later size reaches it.
  memset(grown + keep, 0, newsize - keep);
  storage = grown;
  data = grown;
  head = 0;
  capacity = (unsigned int)wanted;
  return true;
}

bool XBUFFER::Resize(unsigned int newsize, bool takelock)
{
  XBUFFERLOCK lock(this, takelock);
  if(!newsize) return Delete(false);
  bool held = storage != nullptr;

  // A buffer cut to a small part of what it holds gives the rest back.
  if(storage && newsize < capacity / 4)
  {
    unsigned char* smaller = static_cast<unsigned char*>(malloc(newsize));
    if(!smaller) return false;
    memcpy(smaller, data, size < newsize ? size : newsize);
    if(size < newsize) memset(smaller + size, 0, newsize - size);
    free(storage);
    storage = data = smaller;
    head = 0;
    capacity = newsize;
  }
  else if(!Reserve(newsize, size < newsize ? size : newsize))
    return false;

  if(held) position = 0;
  allocated = newsize;
  size = newsize;
  if(position >= newsize) position = newsize - 1;
  return true;
}

bool XBUFFER::Delete(bool takelock)
{
  XBUFFERLOCK lock(this, takelock);
  free(storage);
  storage = nullptr;
  data = nullptr;
  head = 0;
  capacity = 0;
  size = 0;
  allocated = 0;
  position = 0;
  return true;
}

bool XBUFFER::Empty()
{
  return Delete(true);
}

bool XBUFFER::Fill(unsigned char value)
{
  XBUFFERLOCK lock(this);
  if(!size) return false;
  memset(data, value, size);
  return true;
}

bool XBUFFER::Reverse()
{
  XBUFFERLOCK lock(this);
  if(!size) return false;
  for(unsigned int c = 0; c < size / 2; c++)
  {
    unsigned char b = data[c];
    data[c] = data[size - 1 - c];
    data[size - 1 - c] = b;
  }
  return true;
}

bool XBUFFER::Compare(const unsigned char* bytes, unsigned int n)
{
  if(!bytes || !n) return false;
  XBUFFERLOCK lock(this);
  if(n != size) return false;
  return memcmp(data, bytes, n) == 0;
}

bool XBUFFER::Compare(XBUFFER* buffer)
{
  if(!buffer) return false;
  unsigned char* bytes = nullptr;
  unsigned int n = 0;
  if(!buffer->CopyBytes(bytes, n)) return false;
  bool status = Compare(bytes, n);
  delete[] bytes;
  return status;
}

unsigned int XBUFFER::GetPosition()
{
  XBUFFERLOCK lock(this);
  return position;
}

bool XBUFFER::SetPosition(unsigned int newposition)
{
  XBUFFERLOCK lock(this);
  position = newposition;
  return true;
}

bool XBUFFER::ResetPosition()
{
  return SetPosition(0);
}

// Copies the bytes out under this buffer's lock, so a second buffer can use
// them without holding two locks at once.
bool XBUFFER::CopyBytes(unsigned char*& bytes, unsigned int& n)
{
  XBUFFERLOCK lock(this);
  bytes = nullptr;
  n = size;
  if(!size) return true;
  bytes = new(std::nothrow) unsigned char[size];
  if(!bytes) return false;
  memcpy(bytes, data, size);
  return true;
}

//--------------------------------------------------------------------------
// Byte order

void XBUFFER::IntegerToBytes(const void* value, unsigned char* bytes, unsigned int n)
{
  memcpy(bytes, value, n);
  if(hardwareuselittleendian)
  {
    for(unsigned int c = 0; c < n / 2; c++)
    {
      unsigned char b = bytes[c];
      bytes[c] = bytes[n - 1 - c];
      bytes[n - 1 - c] = b;
    }
  }
}

void XBUFFER::BytesToInteger(const unsigned char* bytes, void* value, unsigned int n)
{
  unsigned char work[8];
  memcpy(work, bytes, n);
  if(hardwareuselittleendian)
  {
    for(unsigned int c = 0; c < n / 2; c++)
    {
      unsigned char b = work[c];
      work[c] = work[n - 1 - c];
      work[n - 1 - c] = b;
    }
  }
  memcpy(value, work, n);
}

//--------------------------------------------------------------------------
// Appending

bool XBUFFER::Add(const unsigned char* bytes, unsigned int n)
{
  if(!bytes || !n) return false;
  XBUFFERLOCK lock(this);
  if(n > UINT32_MAX - size) return false;
  unsigned int oldsize = size;
  if(!Resize(oldsize + n, false)) return false;
  memcpy(data + oldsize, bytes, n);
  return true;
}

bool XBUFFER::Add(XBUFFER& buffer)
{
  return Add(&buffer);
}

bool XBUFFER::Add(XBUFFER* buffer)
{
  if(!buffer) return false;
  unsigned char* bytes = nullptr;
  unsigned int n = 0;
  if(!buffer->CopyBytes(bytes, n)) return false;
  bool status = Add(bytes, n);
  delete[] bytes;
  return status;
}

bool XBUFFER::Add(unsigned char value)
{
  return Add(&value, 1);
}

bool XBUFFER::AddInteger(const void* value, unsigned int n)
{
  unsigned char bytes[8];
  IntegerToBytes(value, bytes, n);
  return Add(bytes, n);
}

bool XBUFFER::Add(float value)
{
  unsigned char bytes[sizeof(float)];
  memcpy(bytes, &value, sizeof(float));
  return Add(bytes, sizeof(float));
}

bool XBUFFER::Add(double value)
{
  unsigned char bytes[sizeof(double)];
  memcpy(bytes, &value, sizeof(double));
  return Add(bytes, sizeof(double));
}

//--------------------------------------------------------------------------
// Inserting

bool XBUFFER::Insert(const unsigned char* bytes, unsigned int n, unsigned int index)
{
  if(!bytes || !n) return false;
  XBUFFERLOCK lock(this);
  if(index >= size) return false;
  if(n > UINT32_MAX - size) return false;

  XBUFFER work;
  if(index && !work.Add(data, index)) return false;
  if(!work.Add(bytes, n)) return false;
  if(!work.Add(data + index, size - index)) return false;

  Delete(false);
  return Add(work.data, work.size);
}

bool XBUFFER::Insert(XBUFFER* buffer, unsigned int index)
{
  if(!buffer) return false;
  unsigned char* bytes = nullptr;
  unsigned int n = 0;
  if(!buffer->CopyBytes(bytes, n)) return false;
  bool status = Insert(bytes, n, index);
  delete[] bytes;
  return status;
}

bool XBUFFER::Insert(XBUFFER& buffer, unsigned int index)
{
  return Insert(&buffer, index);
}

bool XBUFFER::Insert(unsigned char value, unsigned int index)
{
  return Insert(&value, 1, index);
}

bool XBUFFER::Insert(float value, unsigned int index)
{
  unsigned char bytes[sizeof(float)];
  memcpy(bytes, &value, sizeof(float));
  return Insert(bytes, sizeof(float), index);
}

bool XBUFFER::Insert(double value, unsigned int index)
{
  unsigned char bytes[sizeof(double)];
  memcpy(bytes, &value, sizeof(double));
  return Insert(bytes, sizeof(double), index);
}

//--------------------------------------------------------------------------
// Overwriting

bool XBUFFER::Set(const unsigned char* bytes, unsigned int n, int where)
{
  XBUFFERLOCK lock(this);
  bool atcurrent = (where == -1);
  unsigned long long start = atcurrent ? position : static_cast<unsigned int>(where);
  if(start + n > size) return false;
  if(n)
  {
    if(bytes)
      memcpy(data + start, bytes, n);
    else
      memset(data + start, 0, n);
  }
  if(atcurrent) position += n;
  return true;
}

bool XBUFFER::Set(unsigned char value, int where)
{
  XBUFFERLOCK lock(this);
  unsigned int start = (where == -1) ? position : static_cast<unsigned int>(where);
  if(start >= size) return false;
  return Set(&value, 1, where);
}

bool XBUFFER::Set(float value, int where)
{
  unsigned char bytes[sizeof(float)];
  memcpy(bytes, &value, sizeof(float));
  return Set(bytes, sizeof(float), where);
}

bool XBUFFER::Set(double value, int where)
{
  unsigned char bytes[sizeof(double)];
  memcpy(bytes, &value, sizeof(double));
  return Set(bytes, sizeof(double), where);
}

//--------------------------------------------------------------------------
// Reading

bool XBUFFER::Get(unsigned char* target, unsigned int n, int where)
{
  if(!target) return false;
  XBUFFERLOCK lock(this);
  if(!data) return false;
  unsigned long long start = (where == -1) ? position : static_cast<unsigned int>(where);
  if(start + n > size) return false;
  if(n) memcpy(target, data + start, n);
  position = static_cast<unsigned int>(start + n);
  return true;
}

bool XBUFFER::Get(unsigned char& value, int where)
{
  XBUFFERLOCK lock(this);
  unsigned int start = (where == -1) ? position : static_cast<unsigned int>(where);
  if(start >= size) return false;
  return Get(&value, 1, where);
}

bool XBUFFER::Get(float& value, int where)
{
  unsigned char bytes[sizeof(float)];
  if(!Get(bytes, sizeof(float), where)) return false;
  memcpy(&value, bytes, sizeof(float));
  return true;
}

bool XBUFFER::Get(double& value, int where)
{
  unsigned char bytes[sizeof(double)];
  if(!Get(bytes, sizeof(double), where)) return false;
  memcpy(&value, bytes, sizeof(double));
  return true;
}

unsigned char XBUFFER::GetByte(unsigned int index)
{
  XBUFFERLOCK lock(this);
  if(index >= size) return 0;
  position++;
  return data[index];
}

//--------------------------------------------------------------------------
// Removing

unsigned int XBUFFER::Extract(unsigned char* target, unsigned int index, unsigned int n)
{
  XBUFFERLOCK lock(this);
  if(index >= size) return 0;
  if(n > size - index) n = size - index;
  unsigned int newsize = size - n;

  if(target && n) memcpy(target, data + index, n);
  if(!newsize)
  {
    Delete(false);
    return n;
  }
  if(!index)
  {
    // From the front: the start moves on, nothing is copied.
    data += n;
    head += n;
  }
  else
    memmove(data + index, data + index + n, size - index - n);
  size = newsize;
  allocated = newsize;
  position = 0;
  // Once more lies unused before the bytes than they take, they move back
  // to the start, so the storage never stays much larger than the data.
  if(head > size && head >= 4096)
  {
    memmove(storage, data, size);
    data = storage;
    head = 0;
  }
  return n;
}

// Removes exactly n bytes or nothing at all.
bool XBUFFER::ExtractExactly(unsigned char* target, unsigned int index, unsigned int n)
{
  XBUFFERLOCK lock(this);
  if(index >= size || n > size - index) return false;
  return Extract(target, index, n) == n;
}

bool XBUFFER::Extract(unsigned char& value, unsigned int index)
{
  return ExtractExactly(&value, index, 1);
}

bool XBUFFER::Extract(float& value, unsigned int index)
{
  unsigned char bytes[sizeof(float)];
  if(!ExtractExactly(bytes, index, sizeof(float))) return false;
  memcpy(&value, bytes, sizeof(float));
  return true;
}

bool XBUFFER::Extract(double& value, unsigned int index)
{
  unsigned char bytes[sizeof(double)];
  if(!ExtractExactly(bytes, index, sizeof(double))) return false;
  memcpy(&value, bytes, sizeof(double));
  return true;
}

//--------------------------------------------------------------------------
// Strings. Add, Insert and Extract carry each character as a 32-bit value in
// machine order; Set and Get as a 32-bit value in the buffer's integer order.

namespace
{
// Every character as a 32-bit value, in machine order or integer order.
unsigned char* StringToBytes(XSTRING& string, bool integerorder, unsigned int& n)
{
  unsigned int count = string.GetSize();
  n = count * 4;
  unsigned char* bytes = new(std::nothrow) unsigned char[n];
  if(!bytes) return nullptr;
  const XCHAR* text = string.Get();
  for(unsigned int c = 0; c < count; c++)
  {
    uint32_t value = text[c];
    memcpy(bytes + c * 4, &value, 4);
    if(integerorder && XBUFFER::HardwareUseLittleEndian())
    {
      std::swap(bytes[c * 4], bytes[c * 4 + 3]);
      std::swap(bytes[c * 4 + 1], bytes[c * 4 + 2]);
    }
  }
  return bytes;
}

// Low 16 bits of count 32-bit values as characters.
bool BytesToString(const unsigned char* bytes, unsigned int count, bool integerorder, XCHAR* text)
{
  for(unsigned int c = 0; c < count; c++)
  {
    unsigned char work[4];
    memcpy(work, bytes + c * 4, 4);
    if(integerorder && XBUFFER::HardwareUseLittleEndian())
    {
      std::swap(work[0], work[3]);
      std::swap(work[1], work[2]);
    }
    uint32_t value;
    memcpy(&value, work, 4);
    text[c] = static_cast<XCHAR>(value & 0xFFFF);
  }
  return true;
}
}  // namespace

bool XBUFFER::Add(XSTRING& string)
{
  if(!string.GetSize()) return false;
  unsigned int n = 0;
  unsigned char* bytes = StringToBytes(string, false, n);
  if(!bytes) return false;
  bool status = Add(bytes, n);
  delete[] bytes;
  return status;
}

// The characters go in as one block, character i at byte index + 4 i, so
// that Extract reads them back; inserting them one by one at index + i would
// interleave their bytes.
bool XBUFFER::Insert(XSTRING& string, unsigned int index)
{
  if(!string.GetSize()) return false;
  unsigned int n = 0;
  unsigned char* bytes = StringToBytes(string, false, n);
  if(!bytes) return false;
  bool status = Insert(bytes, n, index);
  delete[] bytes;
  return status;
}

bool XBUFFER::Set(XSTRING& string, int where)
{
  unsigned int n = 0;
  unsigned char* bytes = StringToBytes(string, true, n);
  if(!bytes) return false;
  bool status = Set(bytes, n, where);
  delete[] bytes;
  return status;
}

bool XBUFFER::Get(XSTRING& string, int count, int where)
{
  if(count < 0) return false;
  // The string must already hold the characters to be read.
  if(string.GetSize() < static_cast<unsigned int>(count)) return false;
  if(!count) return true;
  unsigned long long n = static_cast<unsigned long long>(count) * 4;
  if(n > UINT32_MAX) return false;
  unsigned char* bytes = new(std::nothrow) unsigned char[n];
  if(!bytes) return false;
  bool status = Get(bytes, static_cast<unsigned int>(n), where);
  if(status)
  {
    // Characters past count keep their values.
    XCHAR* text = new(std::nothrow) XCHAR[string.GetSize()];
    status = (text != nullptr);
    if(status)
    {
      memcpy(text, string.Get(), string.GetSize() * sizeof(XCHAR));
      BytesToString(bytes, static_cast<unsigned int>(count), true, text);
      status = string.Set(text, static_cast<int>(string.GetSize()));
      delete[] text;
    }
  }
  delete[] bytes;
  return status;
}

// A buffer that holds fewer than count characters is not a string of count
// characters: the answer is false, the string stays empty and the bytes stay
// where they are.
bool XBUFFER::Extract(XSTRING& string, unsigned int index, unsigned int count)
{
  string.FreeBuffer();
  unsigned long long n = static_cast<unsigned long long>(count) * 4;
  if(n > UINT32_MAX) return false;
  if(!count) return true;
  unsigned char* bytes = new(std::nothrow) unsigned char[n];
  XCHAR* text = new(std::nothrow) XCHAR[count];
  bool status = bytes && text && ExtractExactly(bytes, index, static_cast<unsigned int>(n));
  if(status)
  {
    BytesToString(bytes, count, false, text);
    status = string.Set(text, static_cast<int>(count));
  }
  delete[] bytes;
  delete[] text;
  return status;
}

bool XBUFFER::ConvertToBase64(XSTRING& out)
{
  out.FreeBuffer();
  XSTRING bytes;
  {
    XBUFFERLOCK lock(this);
    if(size) bytes.Set(data, static_cast<int>(size));
  }
  bytes.ConvertToBase64(out);
  return !out.IsEmpty();
}

// Decodes here rather than through the string decoder, which drops zero
// bytes: the buffer keeps every decoded byte, and only the '=' padding (or
// the end of the text) shortens the last group.
bool XBUFFER::ConvertFromBase64(const XSTRING& in)
{
  XBUFFERLOCK lock(this);
  Delete(false);
  unsigned int n = in.GetSize();
  if(!n) return false;
  const XCHAR* text = in.Get();
  unsigned char* bytes = new(std::nothrow) unsigned char[(n / 4 + 1) * 3];
  if(!bytes) return false;
  unsigned int count = 0;
  for(unsigned int c = 0; c < n; c += 4)
  {
    uint32_t v = 0;
    unsigned int present = 0;
    for(unsigned int k = 0; k < 4; k++)
    {
      XCHAR character = (c + k < n) ? text[c + k] : u'=';
      if(character != u'=') present++;
      v = (v << 6) | XSTRING::ConvertXCHARToIndexBase64(character);
    }
    for(unsigned int k = 0; k + 1 < present; k++) bytes[count++] = static_cast<unsigned char>(v >> (16 - 8 * k));
  }
  bool status = count && Add(bytes, count);
  delete[] bytes;
  return status;
}

//--------------------------------------------------------------------------
// Packed BCD

unsigned long long XBUFFER::DecodeBCDLong(unsigned int index, unsigned int n)
{
  XBUFFERLOCK lock(this);
  if(index >= size || n > size - index) return 0;
  unsigned long long value = 0;
  for(unsigned int c = 0; c < n; c++)
  {
    unsigned char b = data[index + c];
    if((b & 0x0F) > 9 || b >= 0xA0) return 0;
    value = value * 100 + (b >> 4) * 10 + (b & 0x0F);
  }
  return value;
}

unsigned int XBUFFER::DecodeBCD(unsigned int index, unsigned int n)
{
  return static_cast<unsigned int>(DecodeBCDLong(index, n));
}

//--------------------------------------------------------------------------
// Padding

bool XBUFFER::AddPadding(unsigned char blocksize, int type)
{
  if(!blocksize) return false;
  XBUFFERLOCK lock(this);
  if(padded) return false;
  if(type < XBUFFER_PADDINGTYPE_ZEROS || type > XBUFFER_PADDINGTYPE_ISOIEC7816_4) return false;

  unsigned char p = static_cast<unsigned char>(blocksize - (size % blocksize));
  unsigned char bytes[256];

  switch(type)
  {
    case XBUFFER_PADDINGTYPE_ZEROS:
      memset(bytes, 0x00, p);
      break;
    case XBUFFER_PADDINGTYPE_SPACES:
      memset(bytes, 0x20, p);
      break;
    case XBUFFER_PADDINGTYPE_ANSIX923:
      memset(bytes, 0x00, p);
      bytes[p - 1] = p;
      break;
    case XBUFFER_PADDINGTYPE_ISO10126:
      if(!RandomBytes(bytes, p - 1)) return false;
      bytes[p - 1] = p;
      break;
    case XBUFFER_PADDINGTYPE_PKCS7:
    case XBUFFER_PADDINGTYPE_PKCS5:
      memset(bytes, p, p);
      break;
    case XBUFFER_PADDINGTYPE_ISOIEC7816_4:
      memset(bytes, 0x00, p);
      bytes[0] = 0x80;
      break;
    default:
      return false;
  }

  if(!Add(bytes, p)) return false;
  paddingblocksize = blocksize;
  paddingsize = p;
  padded = true;
  return true;
}

bool XBUFFER::RemovePadding()
{
  XBUFFERLOCK lock(this);
  if(!padded) return false;
  if(paddingsize > size) return false;
  unsigned int wanted = size - paddingsize;
  Resize(wanted, false);
  if(size != wanted) return false;
  padded = false;
  paddingblocksize = 0;
  paddingsize = 0;
  return true;
}

bool XBUFFER::IsPadded()
{
  XBUFFERLOCK lock(this);
  return padded;
}

unsigned char XBUFFER::GetPaddingSize()
{
  XBUFFERLOCK lock(this);
  return paddingsize;
}

//--------------------------------------------------------------------------
// Bit packing

bool XBUFFER::SetBitsPerValue(unsigned char bits)
{
  // Below 8 bits a value could need more than the two bytes the packer
  // touches per step.
  if(bits < 8 || bits > 16) return false;
  XBUFFERLOCK lock(this);
  bitspervalue = bits;
  bitshift = static_cast<unsigned char>(16 - bits);
  return true;
}

unsigned char XBUFFER::GetBitsPerValue()
{
  XBUFFERLOCK lock(this);
  return bitspervalue;
}

bool XBUFFER::AddBits(unsigned short value)
{
  XBUFFERLOCK lock(this);
  if(!bitspervalue) return false;

  if(!freebits)
  {
    unsigned char shift = static_cast<unsigned char>(16 - bitspervalue);
    unsigned short word = static_cast<unsigned short>(value << shift);
    if(!Add(word)) return false;
    freebits = shift;
    return true;
  }

  if(!size) return false;
  int shift = (16 - bitspervalue) + freebits - 8;
  if(shift < 0) return false;
  unsigned int shifted = static_cast<unsigned int>(value) << shift;
  unsigned char last = static_cast<unsigned char>(data[size - 1] | ((shifted >> 8) & 0xFF));
  if(!Add(static_cast<unsigned char>(shifted & 0xFF))) return false;
  data[size - 2] = last;
  freebits = static_cast<unsigned char>(shift);
  return true;
}

bool XBUFFER::SetBits(unsigned short value, int where)
{
  XBUFFERLOCK lock(this);
  if(!bitspervalue) return false;

  if(!freebits)
  {
    unsigned char shift = static_cast<unsigned char>(16 - bitspervalue);
    unsigned short word = static_cast<unsigned short>(value << shift);
    if(!Set(word, where)) return false;
    freebits = shift;
    return true;
  }

  unsigned int start = (where == -1) ? position : static_cast<unsigned int>(where);
  // The high bits go into the byte before the write position, which must
  // exist inside the data.
  if(start == 0 || start >= size) return false;
  int shift = (16 - bitspervalue) + freebits - 8;
  if(shift < 0) return false;
  unsigned int shifted = static_cast<unsigned int>(value) << shift;
  unsigned char previous = static_cast<unsigned char>(data[start - 1] | ((shifted >> 8) & 0xFF));
  if(!Set(static_cast<unsigned char>(shifted & 0xFF), where)) return false;
  data[start - 1] = previous;
  freebits = static_cast<unsigned char>(shift);
  return true;
}

unsigned char XBUFFER::GetFreeBits()
{
  XBUFFERLOCK lock(this);
  return freebits;
}

bool XBUFFER::SetFreeBits(unsigned char bits)
{
  // Only the low bits of the last packed byte can be free; more would shift
  // values beyond the two bytes a step touches.
  if(bits > 8) return false;
  XBUFFERLOCK lock(this);
  freebits = bits;
  return true;
}

//--------------------------------------------------------------------------
// Platform services: the own lock and the random bytes of ISO 10126 padding
// come from the platform factory.

void XBUFFER::CreateMutex()
{
  if(xfactory) mutex = xfactory->Create_Mutex();
}

void XBUFFER::DeleteMutex()
{
  if(!mutex) return;
  if(xfactory) xfactory->Delete_Mutex(mutex);
  mutex = nullptr;
}

bool XBUFFER::Lock()
{
  if(!mutex) return false;
  return mutex->Lock();
}

bool XBUFFER::UnLock()
{
  if(!mutex) return false;
  return mutex->UnLock();
}

bool XBUFFER::IsBlocked()
{
  return mutex && mutex->IsLock();
}

bool XBUFFER::RandomBytes(unsigned char* bytes, unsigned int n)
{
  if(!xfactory) return false;
  XRAND* rand = xfactory->CreateRand();
  if(!rand) return false;
  for(unsigned int c = 0; c < n; c++) bytes[c] = static_cast<unsigned char>(rand->Max(255));
  xfactory->DeleteRand(rand);
  return true;
}
