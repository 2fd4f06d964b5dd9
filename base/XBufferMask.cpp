// Mask-driven serialisation of the byte buffer.
//
// The data bytes of a variant are its value as held: integers, floats and
// object bytes as stored, a string as its 16-bit characters in machine order,
// a date or time as its seven 32-bit fields in machine order (the byte forms
// XVARIANT::Set takes back).
#include <cstring>
#include <new>

#include "XBuffer.h"
#include "XDateTime.h"
#include "XString.h"
#include "XVariant.h"

namespace
{
// Length of an A field: decimal digits or X (next argument) after the A.
// index is left on the last character of the field.
unsigned int FieldLength(const XCHAR* mask, int& index, va_list& arg)
{
  // An X reads the length from the next argument, which comes after the pointer the A field has
  // already taken. A zero or negative length becomes 0, so the field adds or takes nothing.
  if(mask[index + 1] == u'X')
  {
    index++;
    int length = va_arg(arg, int);
    return (length > 0) ? static_cast<unsigned int>(length) : 0;
  }
  // The value is kept in 64 bits and stops growing once it passes UINT32_MAX, so a long run of
  // digits cannot wrap. For example, A12 gives 12 and leaves index on the '2'.
  unsigned long long length = 0;
  while(mask[index + 1] >= u'0' && mask[index + 1] <= u'9')
  {
    index++;
    if(length <= UINT32_MAX) length = length * 10 + (mask[index] - u'0');
  }
  return (length > UINT32_MAX) ? UINT32_MAX : static_cast<unsigned int>(length);
}

// Replaces what buffer holds by the bytes of work, under the buffer's lock;
// answers how many bytes it now holds.
unsigned int ReplaceContents(XBUFFER& buffer, XBUFFER& work)
{
  // The delete and the add run inside one blocked span, so the old bytes are replaced in a single
  // locked step.
  buffer.SetBlocked(true);
  buffer.Delete(true);
  if(!work.IsEmpty()) buffer.Add(work);
  buffer.SetBlocked(false);
  return work.GetSize();
}

bool AddVariant(XBUFFER& target, XVARIANT* variant)
{
  // A null pointer is written as a NULL-typed entry with no data bytes.
  int type = variant ? variant->GetType() : XVARIANT_TYPE_NULL;
  const unsigned char* bytes = nullptr;
  unsigned int n = 0;
  int fields[7];

  if(variant && !variant->IsNull())
  {
    switch(type)
    {
      case XVARIANT_TYPE_STRING:
      {
        const XCHAR* text = *variant;
        bytes = reinterpret_cast<const unsigned char*>(text);
        n = XSTRING::GetSize(text) * sizeof(XCHAR);
        break;
      }
      case XVARIANT_TYPE_DATE:
      case XVARIANT_TYPE_TIME:
      case XVARIANT_TYPE_DATETIME:
      {
        // The seven fields are copied into an array declared at function scope, so bytes still
        // points at live storage when it is added below.
        XDATETIME datetime = *variant;
        fields[0] = datetime.GetYear();
        fields[1] = datetime.GetMonth();
        fields[2] = datetime.GetDay();
        fields[3] = datetime.GetHours();
        fields[4] = datetime.GetMinutes();
        fields[5] = datetime.GetSeconds();
        fields[6] = datetime.GetMilliSeconds();
        bytes = reinterpret_cast<const unsigned char*>(fields);
        n = sizeof(fields);
        break;
      }
      default:
        bytes = static_cast<const unsigned char*>(variant->GetData());
        n = variant->GetSize();
        break;
    }
  }

  // These are the nine header bytes that DecodeWithMask reads for a V field: the type (4 bytes), a
  // flag that is 1 when there are no data bytes, and the data length (4 bytes). Each Add runs even
  // after an earlier one has failed, because the call comes before && status.
  bool status = target.Add(static_cast<unsigned int>(type));
  status = target.Add(static_cast<unsigned char>(bytes ? 0 : 1)) && status;
  status = target.Add(n) && status;
  if(bytes && n) status = target.Add(bytes, n) && status;
  return status;
}
}  // namespace

// Each mask letter consumes its arguments and appends their bytes. A character that is not a known
// letter is skipped without taking an argument. Working on a copy leaves the caller's list where
// it was. The answer only reports whether target is non-empty afterwards.
bool XBUFFER::EncodeWithMask(XBUFFER& target, const XCHAR* mask, va_list list)
{
  if(!mask) return false;
  va_list arg;
  va_copy(arg, list);

  for(int index = 0; mask[index]; index++)
  {
    switch(mask[index])
    {
      case u'A':
      {
        const unsigned char* bytes = va_arg(arg, const unsigned char*);
        unsigned int length = FieldLength(mask, index, arg);
        if(bytes && length) target.Add(bytes, length);
        break;
      }
      case u'B':
        // B, W and D read an int, the promoted type of a small integer argument, and narrow it. F
        // reads a double because a float argument is promoted to one.
        target.Add(static_cast<unsigned char>(va_arg(arg, int)));
        break;
      case u'W':
        target.Add(static_cast<unsigned short>(va_arg(arg, int)));
        break;
      case u'D':
        target.Add(static_cast<unsigned int>(va_arg(arg, int)));
        break;
      case u'L':
      {
        // Machine order, not the integer order.
        long long value = va_arg(arg, long long);
        target.Add(reinterpret_cast<const unsigned char*>(&value), sizeof(value));
        break;
      }
      case u'F':
        target.Add(static_cast<float>(va_arg(arg, double)));
        break;
      case u'S':
      {
        XSTRING* string = va_arg(arg, XSTRING*);
        // A null string still writes the two zero bytes that end every S field. DecodeWithMask
        // reads this back as an empty string.
        const XCHAR* text = string ? string->Get() : u"";
        unsigned int length = string ? string->GetSize() : 0;
        if(length) target.Add(reinterpret_cast<const unsigned char*>(text), length * sizeof(XCHAR));
        const unsigned char zero[2] = {0, 0};
        target.Add(zero, 2);
        break;
      }
      case u'V':
        AddVariant(target, va_arg(arg, XVARIANT*));
        break;
      default:
        break;
    }
  }
  va_end(arg);
  return !target.IsEmpty();
}

// Decodes from the front of source. A field that finds fewer bytes than it
// needs takes nothing, removes what is left, and makes the result false.
bool XBUFFER::DecodeWithMask(XBUFFER& source, const XCHAR* mask, va_list list)
{
  if(!mask) return false;
  bool complete = true;
  va_list arg;
  va_copy(arg, list);

  // Takes n bytes from the front, or clears the rest and notes the shortfall.
  auto take = [&](unsigned char* target, unsigned int n) -> bool {
    if(source.GetSize() < n)
    {
      source.Delete(true);
      complete = false;
      return false;
    }
    return source.Extract(target, 0, n) == n;
  };
  // A W or D field: an integer in the buffer's byte order.
  auto takeInteger = [&](auto* target) {
    unsigned char bytes[sizeof(*target)];
    // The bytes are consumed even when the target pointer is null, so passing null skips the
    // field.
    if(take(bytes, sizeof(bytes)) && target) BytesToInteger(bytes, target, sizeof(bytes));
  };
  // An L or F field: the value's bytes in machine order.
  auto takeMachineOrder = [&](auto* target) {
    unsigned char bytes[sizeof(*target)];
    if(take(bytes, sizeof(bytes)) && target) memcpy(target, bytes, sizeof(bytes));
  };

  for(int index = 0; mask[index]; index++)
  {
    switch(mask[index])
    {
      case u'A':
      {
        unsigned char* target = va_arg(arg, unsigned char*);
        unsigned int length = FieldLength(mask, index, arg);
        // A null target or a zero length consumes nothing from source. Otherwise, a short Extract
        // marks the result incomplete.
        if(!target || !length) break;
        unsigned int got = source.Extract(target, 0, length);
        if(got < length) complete = false;
        break;
      }
      case u'B':
      {
        unsigned char* target = va_arg(arg, unsigned char*);
        unsigned char value;
        if(take(&value, 1) && target) *target = value;
        break;
      }
      case u'W':
        takeInteger(va_arg(arg, unsigned short*));
        break;
      case u'D':
        takeInteger(va_arg(arg, unsigned int*));
        break;
      case u'L':
        takeMachineOrder(va_arg(arg, long long*));
        break;
      case u'F':
        takeMachineOrder(va_arg(arg, float*));
        break;
      case u'S':
      {
        XSTRING* target = va_arg(arg, XSTRING*);
        // Characters up to the first zero unit, never past the data.
        unsigned int size = source.GetSize();
        const unsigned char* data = source.Get();
        unsigned int count = 0;
        bool terminated = false;
        // The scan moves over whole 2-byte units only. For example, 5 bytes holding 'a' and 'b'
        // with no zero end with count 2, and the extract below asks for 6 bytes.
        while((count + 1) * 2 <= size)
        {
          XCHAR character;
          memcpy(&character, data + count * 2, 2);
          if(!character)
          {
            terminated = true;
            break;
          }
          count++;
        }
        if(target)
        {
          // If the allocation fails, the target is left unchanged, but the characters are still
          // removed below.
          XCHAR* text = new(std::nothrow) XCHAR[count + 1];
          if(text)
          {
            if(count) memcpy(text, data, count * 2);
            target->Set(text, static_cast<int>(count));
            delete[] text;
          }
          else
            complete = false;
        }
        if(!terminated) complete = false;
        // Removes the characters together with the zero unit that ends them.
        source.Extract(nullptr, 0, count * 2 + 2);
        break;
      }
      case u'V':
      {
        XVARIANT* target = va_arg(arg, XVARIANT*);
        unsigned char head[9];
        // A short header destroys the target, and take clears whatever is left. Byte 4, the null
        // flag, is never read: a null entry is set from its type and zero data bytes.
        if(!take(head, 9))
        {
          if(target) target->Destroy();
          break;
        }
        unsigned int type;
        unsigned int n;
        BytesToInteger(head, &type, 4);
        BytesToInteger(head + 5, &n, 4);
        // The declared data length must be present in full. Otherwise the target is destroyed and
        // the rest of the source is dropped.
        if(source.GetSize() < n)
        {
          if(target) target->Destroy();
          source.Delete(true);
          complete = false;
          break;
        }
        // Set reads the data where it lies in the buffer, and only afterwards are those n bytes
        // extracted.
        if(target && !target->Set(static_cast<int>(type), source.Get(), n)) complete = false;
        source.Extract(nullptr, 0, n);
        break;
      }
      default:
        break;
    }
  }
  va_end(arg);
  // The result is true only when every field was read in full and the fields used up the whole
  // source. Leftover bytes make it false even though the targets were filled.
  return complete && source.IsEmpty();
}

bool XBUFFER::AddWithMask(XSTRING* mask, ...)
{
  // The fields are encoded into a separate buffer and then appended with one Add. A null or empty
  // mask adds nothing and returns false.
  if(!mask || mask->IsEmpty()) return false;
  XBUFFER work(true);
  va_list arg;
  va_start(arg, mask);
  EncodeWithMask(work, mask->Get(), arg);
  va_end(arg);
  return Add(work);
}

bool XBUFFER::AddWithMask(const XCHAR* mask, ...)
{
  if(!mask || !mask[0]) return false;
  XBUFFER work(true);
  va_list arg;
  va_start(arg, mask);
  EncodeWithMask(work, mask, arg);
  va_end(arg);
  return Add(work);
}

bool XBUFFER::InsertWithMask(XSTRING* mask, unsigned int index, ...)
{
  if(!mask || mask->IsEmpty()) return false;
  XBUFFER work(true);
  va_list arg;
  // The variable arguments begin after index, the last named parameter, and are inserted as one
  // block at index.
  va_start(arg, index);
  EncodeWithMask(work, mask->Get(), arg);
  va_end(arg);
  return Insert(work, index);
}

bool XBUFFER::InsertWithMask(const XCHAR* mask, unsigned int index, ...)
{
  if(!mask || !mask[0]) return false;
  XBUFFER work(true);
  va_list arg;
  va_start(arg, index);
  EncodeWithMask(work, mask, arg);
  va_end(arg);
  return Insert(work, index);
}

unsigned int XBUFFER::SetWithMask(XSTRING* mask, ...)
{
  // An empty mask, unlike in AddWithMask, is still run. Nothing is encoded, so the buffer is
  // cleared and 0 is returned.
  if(!mask) return 0;
  XBUFFER work(true);
  va_list arg;
  va_start(arg, mask);
  EncodeWithMask(work, mask->Get(), arg);
  va_end(arg);
  return ReplaceContents(*this, work);
}

unsigned int XBUFFER::SetWithMask(const XCHAR* mask, ...)
{
  if(!mask) return 0;
  XBUFFER work(true);
  va_list arg;
  va_start(arg, mask);
  EncodeWithMask(work, mask, arg);
  va_end(arg);
  return ReplaceContents(*this, work);
}

bool XBUFFER::ExtractWithMask(XSTRING* mask, ...)
{
  if(!mask) return false;
  // The buffer stays blocked for the whole decode, and the fields are removed from its front.
  SetBlocked(true);
  va_list arg;
  va_start(arg, mask);
  bool status = DecodeWithMask(*this, mask->Get(), arg);
  va_end(arg);
  SetBlocked(false);
  return status;
}

bool XBUFFER::ExtractWithMask(const XCHAR* mask, ...)
{
  if(!mask) return false;
  SetBlocked(true);
  va_list arg;
  va_start(arg, mask);
  bool status = DecodeWithMask(*this, mask, arg);
  va_end(arg);
  SetBlocked(false);
  return status;
}

bool XBUFFER::GetWithMask(XSTRING* mask, ...)
{
  if(!mask) return false;
  // The decode runs on a copy, so this buffer keeps its bytes. As with ExtractWithMask, the result
  // is false unless the mask consumes every byte.
  XBUFFER copy(true);
  copy.Add(this);
  va_list arg;
  va_start(arg, mask);
  bool status = DecodeWithMask(copy, mask->Get(), arg);
  va_end(arg);
  return status;
}
