// XVARIANT: a tagged value (nothing, object bytes, integer, float, string,
// date, time or date-time) held on the heap and owned by the variant.
#pragma once

#include "XBase.h"

class XSTRING;
class XDATETIME;
class XSERIALIZABLE;

enum XVARIANT_TYPE
{
  XVARIANT_TYPE_NULL = 0,
  XVARIANT_TYPE_SERIALIZABLE = 1,
  XVARIANT_TYPE_INTEGER = 2,
  XVARIANT_TYPE_FLOAT = 3,
  XVARIANT_TYPE_STRING = 4,
  XVARIANT_TYPE_DATE = 5,
  XVARIANT_TYPE_TIME = 6,
  XVARIANT_TYPE_DATETIME = 7,
};

// Byte form of the seven date-time fields accepted by XVARIANT::Set.
#define XVARIANT_DATETIMEBYTES 28

class XVARIANT
{
public:
  XVARIANT();
  XVARIANT(const XVARIANT& other);
  virtual ~XVARIANT();

  // Text form: "NULL", "[Object]", the number, the text, or the date
  // ("2024/03/15"), time ("14:05:09") or date-time ("15/03/2024 14:05:09").
  virtual bool ToString(XSTRING& out);
  // Frees the held value; the variant is then null (type 0, size 0).
  virtual bool Destroy();

  XVARIANT& operator=(int value);
  XVARIANT& operator=(unsigned int value);
  XVARIANT& operator=(long long value);
  XVARIANT& operator=(unsigned char value);
  XVARIANT& operator=(float value);
  XVARIANT& operator=(const XCHAR* text);
  XVARIANT& operator=(const XSTRING& text);
  XVARIANT& operator=(const char* text);
  XVARIANT& operator=(const XDATETIME& datetime);
  XVARIANT& operator=(const XSERIALIZABLE& object);
  XVARIANT& operator=(const XVARIANT& other);

  // Replaces the value with size bytes of the given type. Integers, floats,
  // object bytes and unknown types keep the bytes as they are. A string
  // (type 4) takes the bytes as 16-bit characters in machine order; a date,
  // time or date-time (5-7) takes exactly XVARIANT_DATETIMEBYTES bytes: the
  // seven 32-bit fields year .. milliseconds in machine order. Type 0 or
  // size 0 leave the variant null (true).
  bool Set(int type, const void* data, unsigned int size);

  bool IsNull() const;
  int GetType() const { return type; }
  unsigned int GetSize() const { return size; }
  void* GetData() const { return data; }

  // Numbers read from the held bytes (integers, floats, object bytes) and
  // are 0 for a null variant and for strings and dates. Fewer held bytes
  // than the number needs are widened: a 4-byte integer with its sign,
  // shorter ones without.
  operator int() const;
  operator unsigned int() const;
  operator long long() const;
  operator float() const;
  operator unsigned char() const;
  // The held string's text; null unless the variant holds a string.
  operator const XCHAR*() const;
  // A copy of the held date-time; all fields zero when none is held.
  operator XDATETIME() const;

  // Lets the object read itself from the held bytes; false when the variant
  // holds no bytes.
  bool GetSerializable(XSERIALIZABLE& object);

private:
  void Clean();
  bool HoldsBytes() const;
  long long ReadInteger(unsigned int maxbytes) const;
  bool SetBytes(int newtype, const void* bytes, unsigned int n);

  int type;
  unsigned int size;
  void* data;
};
