// Tagged value: assignment, conversion and text forms.
#include "XVariant.h"

#include <cstring>
#include <new>

#include "XBuffer.h"
#include "XDateTime.h"
#include "XSerializable.h"
#include "XString.h"

XVARIANT::XVARIANT()
{
  Clean();
}

XVARIANT::XVARIANT(const XVARIANT& other)
{
  Clean();
  *this = other;
}

XVARIANT::~XVARIANT()
{
  if(data) Destroy();
  Clean();
}

void XVARIANT::Clean()
{
  type = XVARIANT_TYPE_NULL;
  size = 0;
  data = nullptr;
}

// Strings and date-times are objects; every other kind is a byte array.
bool XVARIANT::HoldsBytes() const
{
  // A null block holds nothing, whatever the tag says; an empty serialized object keeps its tag
  // with no data.
  if(!data) return false;
  return type != XVARIANT_TYPE_STRING && type != XVARIANT_TYPE_DATE && type != XVARIANT_TYPE_TIME &&
         type != XVARIANT_TYPE_DATETIME;
}

bool XVARIANT::Destroy()
{
  if(data)
  {
    // The tag decides how the block was made: strings and date-times by new, every other kind as a
    // byte array by new[], so the delete must match the tag.
    switch(type)
    {
      case XVARIANT_TYPE_STRING:
        delete static_cast<XSTRING*>(data);
        break;
      case XVARIANT_TYPE_DATE:
      case XVARIANT_TYPE_TIME:
      case XVARIANT_TYPE_DATETIME:
        delete static_cast<XDATETIME*>(data);
        break;
      default:
        delete[] static_cast<unsigned char*>(data);
        break;
    }
  }
  Clean();
  return true;
}

bool XVARIANT::SetBytes(int newtype, const void* bytes, unsigned int n)
{
  // Destroy comes first, so a zero count or a failed allocation leaves the variant null; only the
  // zero count reports success.
  Destroy();
  if(!n) return true;
  unsigned char* array = new(std::nothrow) unsigned char[n];
  if(!array) return false;
  // A null source gives n zero bytes of the new kind.
  if(bytes)
    memcpy(array, bytes, n);
  else
    memset(array, 0, n);
  data = array;
  type = newtype;
  size = n;
  return true;
}

XVARIANT& XVARIANT::operator=(int value)
{
  SetBytes(XVARIANT_TYPE_INTEGER, &value, sizeof(int));
  return *this;
}

XVARIANT& XVARIANT::operator=(unsigned int value)
{
  SetBytes(XVARIANT_TYPE_INTEGER, &value, sizeof(unsigned int));
  return *this;
}

XVARIANT& XVARIANT::operator=(long long value)
{
  SetBytes(XVARIANT_TYPE_INTEGER, &value, sizeof(long long));
  return *this;
}

XVARIANT& XVARIANT::operator=(unsigned char value)
{
  SetBytes(XVARIANT_TYPE_INTEGER, &value, 1);
  return *this;
}

XVARIANT& XVARIANT::operator=(float value)
{
  SetBytes(XVARIANT_TYPE_FLOAT, &value, sizeof(float));
  return *this;
}

XVARIANT& XVARIANT::operator=(const XCHAR* text)
{
  // The text may belong to this variant's own string.
  XSTRING* string = new(std::nothrow) XSTRING();
  if(string && text) string->Set(text);
  // The new string is built before Destroy for that reason; if it cannot be allocated, the variant
  // ends null.
  Destroy();
  if(!string) return *this;
  data = string;
  type = XVARIANT_TYPE_STRING;
  size = sizeof(XSTRING);
  return *this;
}

XVARIANT& XVARIANT::operator=(const XSTRING& text)
{
  return *this = text.Get();
}

XVARIANT& XVARIANT::operator=(const char* text)
{
  // Narrow text goes through a temporary XSTRING and on to the XCHAR assignment; null text gives
  // an empty string.
  XSTRING string;
  if(text) string.Set(text);
  return *this = string.Get();
}

XVARIANT& XVARIANT::operator=(const XDATETIME& datetime)
{
  XDATETIME* copy = new(std::nothrow) XDATETIME(datetime);
  // As with text, the copy is made first. The kind here is always date-time; assigning from a
  // variant puts back a date or time tag afterwards.
  Destroy();
  if(!copy) return *this;
  data = copy;
  type = XVARIANT_TYPE_DATETIME;
  size = sizeof(XDATETIME);
  return *this;
}

XVARIANT& XVARIANT::operator=(const XSERIALIZABLE& object)
{
  XBUFFER buffer;
  // Writing itself out does not change the object.
  const_cast<XSERIALIZABLE&>(object).Serialize(&buffer);
  // An object that writes nothing leaves no data but keeps the serializable tag, so GetType still
  // reports it.
  if(buffer.IsEmpty())
  {
    Destroy();
    type = XVARIANT_TYPE_SERIALIZABLE;
  }
  else
    SetBytes(XVARIANT_TYPE_SERIALIZABLE, buffer.Get(), buffer.GetSize());
  return *this;
}

XVARIANT& XVARIANT::operator=(const XVARIANT& other)
{
  if(&other == this || other.data == data) return *this;

  // Integers, floats and object bytes are copied as raw bytes under the other variant's tag.
  if(other.HoldsBytes())
  {
    SetBytes(other.type, other.data, other.size);
    return *this;
  }

  switch(other.type)
  {
    case XVARIANT_TYPE_STRING:
      // The text is copied through the XCHAR assignment, which builds the new string before
      // freeing this one.
      if(other.data)
      {
        *this = static_cast<const XSTRING*>(other.data)->Get();
        break;
      }
      Destroy();
      break;

    case XVARIANT_TYPE_DATE:
    case XVARIANT_TYPE_TIME:
    case XVARIANT_TYPE_DATETIME:
      if(other.data)
      {
        *this = *static_cast<const XDATETIME*>(other.data);
        // The date-time assignment tags the copy as date-time; the other variant's date or time
        // tag is put back only when the copy was made.
        if(data) type = other.type;
        break;
      }
      Destroy();
      break;

    default:
      // Nothing held: only the kind is taken.
      Destroy();
      type = other.type;
      size = other.size;
      break;
  }
  return *this;
}

bool XVARIANT::Set(int newtype, const void* bytes, unsigned int n)
{
  Destroy();
  if(newtype == XVARIANT_TYPE_NULL || !n) return true;

  switch(newtype)
  {
    case XVARIANT_TYPE_STRING:
    {
      // Whole 16-bit characters only; a trailing odd byte is dropped.
      unsigned int count = n / 2;
      XCHAR* text = new(std::nothrow) XCHAR[count + 1];
      if(!text) return false;
      if(bytes) memcpy(text, bytes, count * sizeof(XCHAR));
      else memset(text, 0, count * sizeof(XCHAR));
      XSTRING* string = new(std::nothrow) XSTRING();
      // The characters pass through a scratch array into the new string; on any failure both are
      // freed and the variant stays null.
      bool status = string && string->Set(text, static_cast<int>(count));
      delete[] text;
      if(!status)
      {
        delete string;
        return false;
      }
      data = string;
      type = newtype;
      size = sizeof(XSTRING);
      return true;
    }

    case XVARIANT_TYPE_DATE:
    case XVARIANT_TYPE_TIME:
    case XVARIANT_TYPE_DATETIME:
    {
      // Exactly seven 32-bit fields, 28 bytes, are taken; a null source gives fields that are all
      // zero.
      if(n != XVARIANT_DATETIMEBYTES) return false;
      int fields[7] = {};
      if(bytes) memcpy(fields, bytes, sizeof(fields));
      XDATETIME* datetime = new(std::nothrow) XDATETIME();
      if(!datetime) return false;
      // The fields go in the order year, month, day, hours, minutes, seconds, milliseconds.
      datetime->SetYear(fields[0]).SetMonth(fields[1]).SetDay(fields[2]);
      datetime->SetHours(fields[3]).SetMinutes(fields[4]).SetSeconds(fields[5]).SetMilliSeconds(fields[6]);
      data = datetime;
      type = newtype;
      size = sizeof(XDATETIME);
      return true;
    }

    default:
      return SetBytes(newtype, bytes, n);
  }
}

bool XVARIANT::IsNull() const
{
  // Only the block counts: an empty object variant is null though its tag is not zero.
  return data == nullptr;
}

// Up to maxbytes held bytes as a little value; a 4-byte value keeps its sign.
long long XVARIANT::ReadInteger(unsigned int maxbytes) const
{
  if(!HoldsBytes()) return 0;
  unsigned int n = (size < maxbytes) ? size : maxbytes;
  // For example, a 4-byte 0xFFFFFFFF reads as -1 and a 1-byte 0xFF as 255: only the 4-byte case
  // goes through a signed int, and other counts are copied into the low-address bytes of a zeroed
  // 64-bit value.
  if(n == 4)
  {
    int value;
    memcpy(&value, data, 4);
    return value;
  }
  unsigned long long value = 0;
  memcpy(&value, data, n);
  return static_cast<long long>(value);
}

XVARIANT::operator int() const
{
  return static_cast<int>(ReadInteger(4));
}

XVARIANT::operator unsigned int() const
{
  return static_cast<unsigned int>(ReadInteger(4));
}

XVARIANT::operator long long() const
{
  return ReadInteger(8);
}

XVARIANT::operator float() const
{
  if(!HoldsBytes()) return 0.0f;
  float value = 0.0f;
  // Fewer than four held bytes fill only the first bytes of a zero float.
  memcpy(&value, data, (size < sizeof(float)) ? size : sizeof(float));
  return value;
}

XVARIANT::operator unsigned char() const
{
  if(!HoldsBytes()) return 0;
  // This is the first held byte, whatever the kind.
  return *static_cast<const unsigned char*>(data);
}

XVARIANT::operator const XCHAR*() const
{
  if(type != XVARIANT_TYPE_STRING || !data) return nullptr;
  return static_cast<const XSTRING*>(data)->Get();
}

XVARIANT::operator XDATETIME() const
{
  if(data && (type == XVARIANT_TYPE_DATE || type == XVARIANT_TYPE_TIME || type == XVARIANT_TYPE_DATETIME))
    return XDATETIME(*static_cast<const XDATETIME*>(data));
  return XDATETIME();
}

bool XVARIANT::GetSerializable(XSERIALIZABLE& object)
{
  if(!HoldsBytes()) return false;
  XBUFFER buffer;
  // The bytes are copied into a fresh buffer, so the object reads from the copy and the held bytes
  // stay as they are.
  if(!buffer.Add(static_cast<const unsigned char*>(data), size)) return false;
  return object.Deserialize(&buffer);
}

bool XVARIANT::ToString(XSTRING& out)
{
  switch(type)
  {
    case XVARIANT_TYPE_NULL:
      out.Format(u"NULL");
      break;
    case XVARIANT_TYPE_SERIALIZABLE:
      out.Format(u"[Object]");
      break;
    case XVARIANT_TYPE_INTEGER:
      // A 64-bit value prints whole, not only its first four bytes.
      if(size == 8)
        out.Format(u"%lld", static_cast<long long>(*this));
      else
        out.Format(u"%d", static_cast<int>(*this));
      break;
    case XVARIANT_TYPE_FLOAT:
      out.Format(u"%f", static_cast<double>(static_cast<float>(*this)));
      break;
    case XVARIANT_TYPE_STRING:
    {
      const XCHAR* text = *this;
      out.Format(u"%s", text ? text : u"");
      break;
    }
    case XVARIANT_TYPE_DATE:
    case XVARIANT_TYPE_TIME:
    case XVARIANT_TYPE_DATETIME:
    {
      static const int flags[] = {XDATETIME_FORMAT_YMD, XDATETIME_FORMAT_HMS, XDATETIME_FORMAT_STANDARD};
      XDATETIME datetime = *this;
      // The three time kinds have consecutive tags, so type minus the date tag picks the format:
      // date 5 gives 0 (year-month-day), time 6 gives 1 (hours-minutes-seconds) and date-time 7
      // gives 2 (standard).
      datetime.GetDateTimeToString(flags[type - XVARIANT_TYPE_DATE], out);
      break;
    }
    default:
      // Unknown kinds give false and leave out unchanged.
      return false;
  }
  return true;
}
