// Growable byte buffer with a read position, typed add/insert/set/get/extract,
// cipher padding, bit packing and mask-driven serialisation.
//
// Storage: growing keeps spare room (half again the size), and removing bytes
// from the front only moves the start on, so building a buffer piece by piece
// or draining it from the front costs time linear in the bytes.
//
// Byte order: 16-, 32- and 64-bit integers pass through one process-wide flag
// (hardware uses little endian). When it is set they are byte-swapped on the
// way in and out, so the buffer holds them most significant byte first.
// Floats and doubles are always kept in machine order.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <type_traits>

#include "XBase.h"

class XMUTEX;
class XSTRING;

// The integer types that travel through the byte-order flag.
template <typename T>
concept XBUFFERINTEGER = std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                         (sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);

enum XBUFFER_PADDINGTYPE
{
  XBUFFER_PADDINGTYPE_NONE = 0,
  XBUFFER_PADDINGTYPE_ZEROS = 1,
  XBUFFER_PADDINGTYPE_SPACES = 2,
  XBUFFER_PADDINGTYPE_ANSIX923 = 3,
  XBUFFER_PADDINGTYPE_ISO10126 = 4,
  XBUFFER_PADDINGTYPE_PKCS7 = 5,
  XBUFFER_PADDINGTYPE_PKCS5 = 6,
  XBUFFER_PADDINGTYPE_ISOIEC7816_4 = 7,
};

class XBUFFER
{
public:
  explicit XBUFFER(bool threadsafe = false);
  XBUFFER(unsigned int size, bool threadsafe);
  virtual ~XBUFFER();

  XBUFFER(const XBUFFER&) = delete;
  XBUFFER& operator=(const XBUFFER&) = delete;

  // Process-wide byte-order flag, written once at start-up.
  static void SetHardwareUseLittleEndian(bool value);
  static bool HardwareUseLittleEndian();

  // Holds (true) or releases (false) the buffer's own lock across calls.
  bool SetBlocked(bool blocked);
  bool IsBlocked();

  // Size and storage.
  unsigned int GetSize();
  bool IsEmpty();
  unsigned char* Get();
  bool SetSize(unsigned int size);
  bool Resize(unsigned int size, bool lock = true);
  bool Delete(bool lock = true);
  bool Empty();
  bool Fill(unsigned char value);
  bool Reverse();
  bool Compare(const unsigned char* bytes, unsigned int size);
  bool Compare(XBUFFER* buffer);

  unsigned int GetPosition();
  bool SetPosition(unsigned int position);
  bool ResetPosition();

  // Appending.
  bool Add(const unsigned char* bytes, unsigned int size);
  bool Add(XBUFFER& buffer);
  bool Add(XBUFFER* buffer);
  bool Add(unsigned char value);
  template <XBUFFERINTEGER T>
  bool Add(T value)
  {
    // A buffer without a lock whose storage has room takes the value in
    // place, as the general path below would leave it (the position back at
    // 0, the new bytes the value's).
    unsigned int newsize = size + (unsigned int)sizeof(T);
    if(!mutex && storage && newsize > size && newsize <= capacity - head && newsize >= capacity / 4)
    {
      T ordered = InIntegerOrder(value);
      __builtin_memcpy(data + size, &ordered, sizeof(T));
      size = newsize;
      allocated = newsize;
      position = 0;
      return true;
    }
    return AddInteger(&value, sizeof(T));
  }
  bool Add(float value);
  bool Add(double value);
  bool Add(XSTRING& string);

  // Inserting before the byte at index (index must lie within the data).
  bool Insert(const unsigned char* bytes, unsigned int size, unsigned int index);
  bool Insert(XBUFFER* buffer, unsigned int index);
  bool Insert(XBUFFER& buffer, unsigned int index);
  bool Insert(unsigned char value, unsigned int index);
  template <XBUFFERINTEGER T>
  bool Insert(T value, unsigned int index)
  {
    unsigned char bytes[sizeof(T)];
    IntegerToBytes(&value, bytes, sizeof(T));
    return Insert(bytes, sizeof(T), index);
  }
  bool Insert(float value, unsigned int index);
  bool Insert(double value, unsigned int index);
  bool Insert(XSTRING& string, unsigned int index);

  // Overwriting; position -1 is the current position, which then advances.
  bool Set(const unsigned char* bytes, unsigned int size, int position = -1);
  bool Set(unsigned char value, int position = -1);
  template <XBUFFERINTEGER T>
  bool Set(T value, int position = -1)
  {
    unsigned char bytes[sizeof(T)];
    IntegerToBytes(&value, bytes, sizeof(T));
    return Set(bytes, sizeof(T), position);
  }
  bool Set(float value, int position = -1);
  bool Set(double value, int position = -1);
  bool Set(XSTRING& string, int position = -1);

  // Reading without removing; position -1 is the current position. A
  // successful read leaves the position just after the bytes read.
  bool Get(unsigned char* target, unsigned int size, int position = -1);
  bool Get(unsigned char& value, int position = -1);
  template <XBUFFERINTEGER T>
  bool Get(T& value, int position = -1)
  {
    if(!mutex)
    {
      // Without a lock the value is read in place.
      if(!data) return false;
      unsigned long long start = (position == -1) ? this->position : static_cast<unsigned int>(position);
      if(start + sizeof(T) > size) return false;
      T read;
      __builtin_memcpy(&read, data + start, sizeof(T));
      value = InIntegerOrder(read);
      this->position = static_cast<unsigned int>(start + sizeof(T));
      return true;
    }
    unsigned char bytes[sizeof(T)];
    if(!Get(bytes, sizeof(T), position)) return false;
    BytesToInteger(bytes, &value, sizeof(T));
    return true;
  }
  bool Get(float& value, int position = -1);
  bool Get(double& value, int position = -1);
  bool Get(XSTRING& string, int count, int position = -1);
  unsigned char GetByte(unsigned int index);

  // Removing: bytes from index on; returns how many were removed.
  unsigned int Extract(unsigned char* target, unsigned int index, unsigned int size);
  bool Extract(unsigned char& value, unsigned int index = 0);
  template <XBUFFERINTEGER T>
  bool Extract(T& value, unsigned int index = 0)
  {
    // Without a lock a value taken from the front only moves the start on,
    // in place: the room left before the bytes is taken back when an
    // addition needs it. The last value (the storage is given back then)
    // and values from inside take the general path.
    if(!mutex && !index && size > sizeof(T))
    {
      T read;
      __builtin_memcpy(&read, data, sizeof(T));
      value = InIntegerOrder(read);
      data += sizeof(T);
      head += (unsigned int)sizeof(T);
      size -= (unsigned int)sizeof(T);
      allocated = size;
      position = 0;
      return true;
    }
    unsigned char bytes[sizeof(T)];
    if(!ExtractExactly(bytes, index, sizeof(T))) return false;
    BytesToInteger(bytes, &value, sizeof(T));
    return true;
  }
  bool Extract(float& value, unsigned int index = 0);
  bool Extract(double& value, unsigned int index = 0);
  bool Extract(XSTRING& string, unsigned int index, unsigned int count);

  // Base64 and packed BCD.
  bool ConvertToBase64(XSTRING& out);
  bool ConvertFromBase64(const XSTRING& in);
  unsigned int DecodeBCD(unsigned int index, unsigned int size);
  unsigned long long DecodeBCDLong(unsigned int index, unsigned int size);

  // Padding to cipher blocks.
  bool AddPadding(unsigned char blocksize, int type);
  bool RemovePadding();
  bool IsPadded();
  unsigned char GetPaddingSize();

  // Packing of values of 8 to 16 bits, most significant bit first.
  bool SetBitsPerValue(unsigned char bits);
  unsigned char GetBitsPerValue();
  bool AddBits(unsigned short value);
  bool SetBits(unsigned short value, int index = -1);
  unsigned char GetFreeBits();
  bool SetFreeBits(unsigned char freebits);

  // Mask-driven serialisation, one letter per field, the values (or the
  // addresses of the variables) following as further arguments:
  //   A<n> or AX  raw bytes: a pointer, and for X the length (int) after it
  //   B W D       8-, 16- and 32-bit integers (W, D in integer order)
  //   L           64-bit integer (long long), machine order
  //   F           float (passed as double), machine order
  //   S           XSTRING*: 16-bit characters in machine order, then a zero
  //   V           XVARIANT*: type (4), null flag (1), size (4), data bytes
  // Any other character is skipped. Decoding reports false when the buffer
  // does not end exactly empty or a field found fewer bytes than it needs.
  bool AddWithMask(XSTRING* mask, ...);
  bool AddWithMask(const XCHAR* mask, ...);
  bool InsertWithMask(XSTRING* mask, unsigned int index, ...);
  bool InsertWithMask(const XCHAR* mask, unsigned int index, ...);
  unsigned int SetWithMask(XSTRING* mask, ...);
  unsigned int SetWithMask(const XCHAR* mask, ...);
  bool ExtractWithMask(XSTRING* mask, ...);
  bool ExtractWithMask(const XCHAR* mask, ...);
  bool GetWithMask(XSTRING* mask, ...);

private:
  void CreateMutex();
  void DeleteMutex();
  bool Lock();
  bool UnLock();
  static bool RandomBytes(unsigned char* bytes, unsigned int size);

  bool AddInteger(const void* value, unsigned int size);
  static void IntegerToBytes(const void* value, unsigned char* bytes, unsigned int size);
  static void BytesToInteger(const unsigned char* bytes, void* value, unsigned int size);
  // A value turned to or from the buffer's integer order (its own inverse).
  template <XBUFFERINTEGER T>
  static T InIntegerOrder(T value)
  {
    if(!hardwareuselittleendian) return value;
    if constexpr(sizeof(T) == 2)
      return static_cast<T>(__builtin_bswap16(static_cast<uint16_t>(value)));
    else if constexpr(sizeof(T) == 4)
      return static_cast<T>(__builtin_bswap32(static_cast<uint32_t>(value)));
    else
      return static_cast<T>(__builtin_bswap64(static_cast<uint64_t>(value)));
  }
  bool ExtractExactly(unsigned char* target, unsigned int index, unsigned int size);
  bool CopyBytes(unsigned char*& bytes, unsigned int& size);

  static bool EncodeWithMask(XBUFFER& target, const XCHAR* mask, va_list arg);
  static bool DecodeWithMask(XBUFFER& source, const XCHAR* mask, va_list arg);

  unsigned char* data = nullptr;
  unsigned int size = 0;
  unsigned int position = 0;
  unsigned char bitspervalue = 0;
  unsigned char bitshift = 0;
  unsigned char freebits = 0;
  bool padded = false;
  unsigned char paddingblocksize = 0;
  unsigned char paddingsize = 0;
  XMUTEX* mutex = nullptr;

  // Bytes the buffer last held after a resize; SetSize may shrink size
  // below it and grow it back up to it.
  unsigned int allocated = 0;
  // The storage behind data: data starts head bytes into it, and capacity
  // bytes are held, so that appending grows it geometrically and taking
  // bytes from the front only moves data on (both amortised linear).
  unsigned char* storage = nullptr;
  unsigned int head = 0;
  unsigned int capacity = 0;
  // Makes room for newsize bytes from data on, keeping the first keep bytes
  // and zeroing the rest; false, with nothing changed, when no storage can
  // be had.
  bool Reserve(unsigned int newsize, unsigned int keep);

  static bool hardwareuselittleendian;

  friend class XBUFFERLOCK;
};
