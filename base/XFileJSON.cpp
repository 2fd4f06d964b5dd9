#include "XFileJSON.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "XBuffer.h"
#include "XTreeDeleter.h"

namespace
{

// The value that holds container somewhere below top, or null.
XFILEJSONVALUE* FindHolder(XFILEJSONOBJECT* top, XFILEJSONOBJECT* container)
{
  std::vector<XFILEJSONOBJECT*> pending;
  pending.push_back(top);
  while (!pending.empty())
  {
    XFILEJSONOBJECT* object = pending.back();
    pending.pop_back();
    XVECTOR<XFILEJSONVALUE*>& values = object->GetValues();
    for (uint32_t c = 0; c < values.GetSize(); c++)
    {
      XFILEJSONVALUE* value = values.Get(c);
      if (!value || (value->GetType() != XFILEJSONVALUETYPE_OBJECT && value->GetType() != XFILEJSONVALUETYPE_ARRAY))
        continue;
      XFILEJSONOBJECT* inner = (XFILEJSONOBJECT*)value->GetValuePointer();
      if (inner == container)
        return value;
      if (inner)
        pending.push_back(inner);
    }
  }
  return nullptr;
}

// Whether target is top itself or lies somewhere below it.
bool Contains(XFILEJSONOBJECT* top, XFILEJSONOBJECT* target)
{
  return top == target || FindHolder(top, target) != nullptr;
}

// Adds to owner's values a new value named name that holds container (set
// as an object or an array by set). False for null and for a container that
// is owner or holds it; on failure the caller keeps the container.
template <class CONTAINER>
bool AddNamedContainer(XVECTOR<XFILEJSONVALUE*>& values, XFILEJSONOBJECT* owner, const XSTRING& name,
                       CONTAINER* container, bool (XFILEJSONVALUE::*set)(CONTAINER*))
{
  if (!container || Contains(container, owner))
    return false;
  XFILEJSONVALUE* value = new XFILEJSONVALUE();
  value->SetName(name);
  (value->*set)(container);
  XGROWLONGLIST(values);
  if (!values.Add(value))
  {
    value->TakeContainer();
    delete value;
    return false;
  }
  return true;
}

bool HasNonBlank(const XSTRING& text)
{
  const XCHAR* t = text.Get();
  for (uint32_t c = 0; c < text.GetSize(); c++)
  {
    if (t[c] != u' ' && t[c] != u'\t' && t[c] != u'\r' && t[c] != u'\n')
      return true;
  }
  return false;
}

}  // namespace

// ---- Compact texts ----------------------------------------------------------

namespace
{

constexpr uint32_t kInline8 = sizeof(XFILEJSONTEXT::bytes);
constexpr uint32_t kInline16 = sizeof(XFILEJSONTEXT::chars) / sizeof(char16_t);

// A block is its length (32 bits) and then its characters.
size_t BlockBytes(uint32_t n, size_t width)
{
  return sizeof(uint32_t) + (size_t)n * width;
}

uint32_t BlockLength(const void* block)
{
  uint32_t n;
  std::memcpy(&n, block, sizeof(n));
  return n;
}

// Holds n characters in slot (which holds nothing).
void StoreText(XFILEJSONTEXT& slot, uint8_t& form, uint8_t& length, const XCHAR* chars, uint32_t n)
{
  bool narrow = true;
  for (uint32_t c = 0; c < n && narrow; c++)
    narrow = chars[c] <= 0xFF;
  slot.block = nullptr;
  length = 0;
  if (!n)
  {
    form = XFILEJSONTEXT::FORM_NONE;
    return;
  }
  if (narrow && n <= kInline8)
  {
    form = XFILEJSONTEXT::FORM_INLINE8;
    length = (uint8_t)n;
    for (uint32_t c = 0; c < n; c++)
      slot.bytes[c] = (uint8_t)chars[c];
    return;
  }
  if (!narrow && n <= kInline16)
  {
    form = XFILEJSONTEXT::FORM_INLINE16;
    length = (uint8_t)n;
    std::memcpy(slot.chars, chars, n * sizeof(char16_t));
    return;
  }
  size_t width = narrow ? 1 : sizeof(char16_t);
  uint8_t* block = (uint8_t*)XNODEPOOL::Allocate(BlockBytes(n, width));
  std::memcpy(block, &n, sizeof(n));
  if (narrow)
  {
    for (uint32_t c = 0; c < n; c++)
      block[sizeof(uint32_t) + c] = (uint8_t)chars[c];
  }
  else
    std::memcpy(block + sizeof(uint32_t), chars, n * sizeof(char16_t));
  form = narrow ? XFILEJSONTEXT::FORM_BLOCK8 : XFILEJSONTEXT::FORM_BLOCK16;
  slot.block = block;
}

void FreeText(XFILEJSONTEXT& slot, uint8_t& form, uint8_t& length)
{
  if (form == XFILEJSONTEXT::FORM_BLOCK8 || form == XFILEJSONTEXT::FORM_BLOCK16)
  {
    size_t width = form == XFILEJSONTEXT::FORM_BLOCK8 ? 1 : sizeof(char16_t);
    XNODEPOOL::Free(slot.block, BlockBytes(BlockLength(slot.block), width));
  }
  slot.block = nullptr;
  form = XFILEJSONTEXT::FORM_NONE;
  length = 0;
}

// The text's characters: 16-bit ones where they are (n set), or null with
// the 8-bit ones in bytes.
const char16_t* TextChars(const XFILEJSONTEXT& slot, uint8_t form, uint8_t length, const uint8_t*& bytes, uint32_t& n)
{
  bytes = nullptr;
  switch (form)
  {
    case XFILEJSONTEXT::FORM_INLINE8: bytes = slot.bytes; n = length; return nullptr;
    case XFILEJSONTEXT::FORM_INLINE16: n = length; return slot.chars;
    case XFILEJSONTEXT::FORM_BLOCK8:
      n = BlockLength(slot.block);
      bytes = (const uint8_t*)slot.block + sizeof(uint32_t);
      return nullptr;
    case XFILEJSONTEXT::FORM_BLOCK16:
      n = BlockLength(slot.block);
      return (const char16_t*)((const uint8_t*)slot.block + sizeof(uint32_t));
    default: n = 0; return nullptr;
  }
}

// The text into out.
void TextToString(const XFILEJSONTEXT& slot, uint8_t form, uint8_t length, XSTRING& out)
{
  const uint8_t* bytes;
  uint32_t n;
  const char16_t* wide = TextChars(slot, form, length, bytes, n);
  if (wide || !n)
  {
    out.Set(wide ? wide : u"", (int)n);
    return;
  }
  XCHAR local[64];
  std::u16string longer;
  XCHAR* to = local;
  if (n > sizeof(local) / sizeof(local[0]))
  {
    longer.resize(n);
    to = longer.data();
  }
  for (uint32_t c = 0; c < n; c++)
    to[c] = bytes[c];
  out.Set(to, (int)n);
}

bool TextIs(const XFILEJSONTEXT& slot, uint8_t form, uint8_t length, const XSTRING& other)
{
  const uint8_t* bytes;
  uint32_t n;
  const char16_t* wide = TextChars(slot, form, length, bytes, n);
  if (n != other.GetSize())
    return false;
  const XCHAR* chars = other.Get();
  for (uint32_t c = 0; c < n; c++)
  {
    if ((wide ? wide[c] : (XCHAR)bytes[c]) != chars[c])
      return false;
  }
  return true;
}

}  // namespace

// ---- XFILEJSONVALUE ---------------------------------------------------------

XFILEJSONVALUE::XFILEJSONVALUE()
    : type(XFILEJSONVALUETYPE_UNKNOWN),
      hasname(false),
      nameform(XFILEJSONTEXT::FORM_NONE),
      namelength(0),
      stringform(XFILEJSONTEXT::FORM_NONE),
      stringlength(0),
      strings(nullptr)
{
  name.block = nullptr;
  data.object = nullptr;
}

XFILEJSONVALUE::~XFILEJSONVALUE()
{
  DeleteValue();
  STRINGS* made = strings.load(std::memory_order_acquire);
  if (made)
  {
    made->~STRINGS();
    XNODEPOOL::Free(made, sizeof(STRINGS));
  }
}

XFILEJSONVALUE::STRINGS* XFILEJSONVALUE::Strings()
{
  STRINGS* made = strings.load(std::memory_order_acquire);
  if (made)
    return made;
  STRINGS* fresh = new (XNODEPOOL::Allocate(sizeof(STRINGS))) STRINGS();
  if (hasname)
    TextToString(name, nameform, namelength, fresh->name);
  if (type == XFILEJSONVALUETYPE_STRING)
    TextToString(data.string, stringform, stringlength, fresh->string);
  // Another thread may have made them first: its strings are kept.
  if (strings.compare_exchange_strong(made, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
    return fresh;
  fresh->~STRINGS();
  XNODEPOOL::Free(fresh, sizeof(STRINGS));
  return made;
}

XSTRING* XFILEJSONVALUE::GetName()
{
  return hasname ? &Strings()->name : nullptr;
}

const XCHAR* XFILEJSONVALUE::NameText(XSTRING& scratch) const
{
  if (STRINGS* made = strings.load(std::memory_order_acquire))
    return made->name.Get();
  TextToString(name, nameform, namelength, scratch);
  return scratch.Get();
}

const XCHAR* XFILEJSONVALUE::StringText(XSTRING& scratch) const
{
  if (STRINGS* made = strings.load(std::memory_order_acquire))
    return made->string.Get();
  TextToString(data.string, stringform, stringlength, scratch);
  return scratch.Get();
}

bool XFILEJSONVALUE::NameIs(const XSTRING& other) const
{
  if (!hasname)
    return false;
  if (STRINGS* made = strings.load(std::memory_order_acquire))
    return made->name.IsEqual(other);
  return TextIs(name, nameform, namelength, other);
}

void XFILEJSONVALUE::SetNameText(const XCHAR* chars, uint32_t n)
{
  FreeText(name, nameform, namelength);
  if (STRINGS* made = strings.load(std::memory_order_acquire))
    made->name.Set(chars, (int)n);
  else
    StoreText(name, nameform, namelength, chars, n);
  hasname = true;
}

void XFILEJSONVALUE::SetStringText(const XCHAR* chars, uint32_t n)
{
  FreeData();
  if (STRINGS* made = strings.load(std::memory_order_acquire))
    made->string.Set(chars, (int)n);
  else
    StoreText(data.string, stringform, stringlength, chars, n);
  type = XFILEJSONVALUETYPE_STRING;
}

bool XFILEJSONVALUE::SetName(const XSTRING& newname)
{
  STRINGS* made = strings.load(std::memory_order_acquire);
  if (made && &newname == &made->name)
  {
    hasname = true;
    return true;
  }
  SetNameText(newname.Get(), newname.GetSize());
  return true;
}

void* XFILEJSONVALUE::GetValuePointer()
{
  switch (type)
  {
    case XFILEJSONVALUETYPE_STRING: return &Strings()->string;
    case XFILEJSONVALUETYPE_OBJECT:
    case XFILEJSONVALUETYPE_ARRAY: return data.object;
    default: return nullptr;
  }
}

void XFILEJSONVALUE::FreeData()
{
  switch (type)
  {
    case XFILEJSONVALUETYPE_STRING:
      FreeText(data.string, stringform, stringlength);
      if (STRINGS* made = strings.load(std::memory_order_acquire))
        made->string.FreeBuffer();
      break;
    case XFILEJSONVALUETYPE_OBJECT:
    case XFILEJSONVALUETYPE_ARRAY: delete data.object; break;
    default: break;
  }
  type = XFILEJSONVALUETYPE_UNKNOWN;
  data.object = nullptr;
}

bool XFILEJSONVALUE::Set(int value)
{
  FreeData();
  type = XFILEJSONVALUETYPE_NUMBER;
  data.integer = value;
  return true;
}

bool XFILEJSONVALUE::Set(float value)
{
  FreeData();
  type = XFILEJSONVALUETYPE_NUMBERSPECIAL;
  data.floating = value;
  return true;
}

bool XFILEJSONVALUE::Set(const XCHAR* value)
{
  if (!value)
    return false;
  // Through a copy: the text may be the value's own string.
  return Set(XSTRING(value));
}

bool XFILEJSONVALUE::Set(const XSTRING& value)
{
  STRINGS* made = strings.load(std::memory_order_acquire);
  if (made && &value == &made->string)
  {
    // The value's own string: it is what the value holds already (or what
    // it held before another type was set).
    if (type != XFILEJSONVALUETYPE_STRING)
    {
      XSTRING copy(value);
      SetStringText(copy.Get(), copy.GetSize());
    }
    return true;
  }
  SetStringText(value.Get(), value.GetSize());
  return true;
}

bool XFILEJSONVALUE::Set(bool value)
{
  FreeData();
  type = XFILEJSONVALUETYPE_BOOLEAN;
  data.boolean = value;
  return true;
}

bool XFILEJSONVALUE::SetObject(XFILEJSONOBJECT* object)
{
  return SetContainer(XFILEJSONVALUETYPE_OBJECT, object);
}

bool XFILEJSONVALUE::SetArray(XFILEJSONARRAY* array)
{
  return SetContainer(XFILEJSONVALUETYPE_ARRAY, array);
}

bool XFILEJSONVALUE::SetContainer(int newtype, XFILEJSONOBJECT* container)
{
  if (!container)
    return false;
  // Setting the container already held must not free it.
  if (type == newtype && data.object == container)
    return true;
  FreeData();
  type = (uint8_t)newtype;
  data.object = container;
  return true;
}

bool XFILEJSONVALUE::SetNull()
{
  FreeData();
  type = XFILEJSONVALUETYPE_NULL;
  data.integer = 0;
  return true;
}

bool XFILEJSONVALUE::DeleteValue()
{
  FreeData();
  FreeText(name, nameform, namelength);
  if (STRINGS* made = strings.load(std::memory_order_acquire))
    made->name.FreeBuffer();
  hasname = false;
  return true;
}

void XFILEJSONVALUE::Clean()
{
  FreeText(name, nameform, namelength);
  if (STRINGS* made = strings.load(std::memory_order_acquire))
    made->name.FreeBuffer();
  hasname = false;
  if (type == XFILEJSONVALUETYPE_STRING)
    FreeData();
  type = XFILEJSONVALUETYPE_UNKNOWN;
  data.object = nullptr;
}

XFILEJSONOBJECT* XFILEJSONVALUE::TakeContainer()
{
  if (type != XFILEJSONVALUETYPE_OBJECT && type != XFILEJSONVALUETYPE_ARRAY)
    return nullptr;
  XFILEJSONOBJECT* container = data.object;
  type = XFILEJSONVALUETYPE_UNKNOWN;
  data.object = nullptr;
  return container;
}

// ---- XFILEJSONOBJECT --------------------------------------------------------

XFILEJSONOBJECT::XFILEJSONOBJECT()
{
}

XFILEJSONOBJECT::~XFILEJSONOBJECT()
{
  DeleteAllValues();
}

bool XFILEJSONOBJECT::Add(XFILEJSONVALUE* value)
{
  if (!value)
    return false;
  // A container that holds this object would make the tree hold itself.
  if ((value->GetType() == XFILEJSONVALUETYPE_OBJECT || value->GetType() == XFILEJSONVALUETYPE_ARRAY) &&
      value->GetValuePointer() && Contains((XFILEJSONOBJECT*)value->GetValuePointer(), this))
    return false;
  XGROWLONGLIST(values);
  return values.Add(value);
}

bool XFILEJSONOBJECT::AddObject(const XSTRING& name, XFILEJSONOBJECT* object)
{
  return AddNamedContainer(values, this, name, object, &XFILEJSONVALUE::SetObject);
}

bool XFILEJSONOBJECT::AddArray(const XSTRING& name, XFILEJSONARRAY* array)
{
  return AddNamedContainer(values, this, name, array, &XFILEJSONVALUE::SetArray);
}

bool XFILEJSONOBJECT::DeleteAllValues()
{
  if (values.IsEmpty())
    return false;
  // Each value is deleted as the walk passes it, the object or array it
  // held going on as the next node.
  XTREEDELETER<XFILEJSONOBJECT> deleter;
  deleter.Delete(
      this,
      [](XFILEJSONOBJECT* container, uint32_t& next) -> XFILEJSONOBJECT*
      {
        XVECTOR<XFILEJSONVALUE*>& list = container->values;
        uint32_t n = list.GetSize();
        while (next < n)
        {
          // The values ahead are asked for early: the walk waits on memory.
          if (next + 8 < n)
            __builtin_prefetch(list.GetUnchecked(next + 8));
          XFILEJSONVALUE* value = list.GetUnchecked(next++);
          if (!value)
            continue;
          XFILEJSONOBJECT* inner = value->TakeContainer();
          delete value;
          if (inner)
            return inner;
        }
        return nullptr;
      },
      [this](XFILEJSONOBJECT* container)
      {
        container->values.DeleteAll();
        if (container != this)
          delete container;
      });
  return true;
}

// ---- XFILEJSON --------------------------------------------------------------

XFILEJSON::XFILEJSON() : root(nullptr), encodingindent(0), joined(nullptr), lineindex(0), text(nullptr), textsize(0), position(0)
{
}

XFILEJSON::~XFILEJSON()
{
  DeleteAllLines();
  DeleteRoot();
}

bool XFILEJSON::SetRoot(XFILEJSONOBJECT* object)
{
  if (object == root)
    return object != nullptr;
  // An object of the current tree leaves the value that holds it first, or
  // deleting the old root would delete the new one with it.
  if (object && root)
  {
    XFILEJSONVALUE* holder = FindHolder(root, object);
    if (holder)
      holder->TakeContainer();
  }
  DeleteRoot();
  root = object;
  return true;
}

bool XFILEJSON::DeleteRoot()
{
  if (!root)
    return false;
  delete root;
  root = nullptr;
  return true;
}

namespace
{
// The class of every ASCII character, looked up rather than tested.
struct CLASSTABLE
{
  uint8_t classes[128];
  template <class CLASSOF>
  constexpr explicit CLASSTABLE(CLASSOF classof) : classes()
  {
    for (int c = 0; c < 128; c++)
      classes[c] = (uint8_t)classof((XCHAR)c);
  }
};
}  // namespace

int XFILEJSON::CharacterClass(XCHAR c)
{
  static constexpr auto classof = [](XCHAR c) -> int
  {
    switch (c)
    {
      case u'\t':
      case u'\n':
      case u'\r':
      case u' ': return CLASS_BLANK;
      case u'{': return CLASS_OPENOBJECT;
      case u'}': return CLASS_CLOSEOBJECT;
      case u'[': return CLASS_OPENARRAY;
      case u']': return CLASS_CLOSEARRAY;
      case u'"': return CLASS_QUOTE;
      case u',': return CLASS_COMMA;
      case u':': return CLASS_COLON;
      case u'\\': return CLASS_BACKSLASH;
      case u'+':
      case u'.':
      case u'E':
      case u'e': return CLASS_NUMBERSPECIAL;
      default: break;
    }
    if (c == u'-' || (c >= u'0' && c <= u'9'))
      return CLASS_NUMBER;
    return CLASS_OTHER;
  };
  static constexpr CLASSTABLE table(classof);
  return c < 128 ? (int)table.classes[c] : (int)CLASS_OTHER;
}

bool XFILEJSON::More()
{
  while (position >= textsize)
  {
    if (joined)
    {
      position = 0;
      if (!joined->Next(text, textsize))
      {
        text = nullptr;
        textsize = 0;
        return false;
      }
      continue;
    }
    // The text of the line passed is given back at once, so the text and
    // the tree never both stand whole in memory.
    if (lineindex >= 0 && lineindex < GetNLines())
    {
      XSTRING* passed = lines.Get((uint32_t)lineindex);
      if (passed)
        passed->FreeBuffer();
    }
    lineindex++;
    if (lineindex >= GetNLines())
    {
      text = nullptr;
      textsize = 0;
      position = 0;
      return false;
    }
    XSTRING* line = lines.Get((uint32_t)lineindex);
    text = line ? line->Get() : nullptr;
    textsize = line ? XSTRING::GetSize(text) : 0;
    position = 0;
  }
  return true;
}

int XFILEJSON::NextToken()
{
  while ((position < textsize || More()) && CharacterClass(text[position]) == CLASS_BLANK)
    position++;
  if (!More())
    return CLASS_BLANK;
  return CharacterClass(text[position]);
}

bool XFILEJSON::FindClass(int characterclass)
{
  while (position < textsize || More())
  {
    if (CharacterClass(text[position]) == characterclass)
      return true;
    position++;
  }
  return false;
}

void XFILEJSON::AddPiece(int start)
{
  if (position > start)
    piece.append(text + start, (size_t)(position - start));
}

void XFILEJSON::TakeToken(int start, const XCHAR*& chars, uint32_t& n)
{
  if (piece.empty())
  {
    // The whole token within the text: no piece gathered.
    chars = text ? text + start : u"";
    n = (uint32_t)(position - start);
    return;
  }
  AddPiece(start);
  chars = piece.data();
  n = (uint32_t)piece.size();
}

bool XFILEJSON::ReadString(const XCHAR*& chars, uint32_t& n)
{
  chars = u"";
  n = 0;
  if (!More() || text[position] != u'"')
    return false;
  position++;
  piece.clear();
  bool escaped = false;
  while (More())
  {
    int start = position;
    while (position < textsize)
    {
      XCHAR c = text[position];
      if (escaped)
        escaped = false;
      else if (c == u'\\')
        escaped = true;
      else if (c == u'"')
      {
        TakeToken(start, chars, n);
        position++;  // past the closing quote
        return n > 0;
      }
      position++;
    }
    AddPiece(start);
  }
  // Unclosed: what was read.
  chars = piece.data();
  n = (uint32_t)piece.size();
  return n > 0;
}

template <class ACCEPT>
void XFILEJSON::ReadRun(ACCEPT accept, const XCHAR*& chars, uint32_t& n)
{
  piece.clear();
  chars = u"";
  n = 0;
  while (More())
  {
    int start = position;
    while (position < textsize && accept(CharacterClass(text[position])))
      position++;
    if (position < textsize)
    {
      TakeToken(start, chars, n);
      return;
    }
    AddPiece(start);
  }
  chars = piece.data();
  n = (uint32_t)piece.size();
}

namespace
{
// The common numbers read straight: an optional minus and at most nine
// digits (no overflow, so the same as the scanner's "%d"), and an optional
// minus, digits, a dot and digits (read by strtof, as the scanner's "%f"
// does). Anything else goes through the scanner.
bool PlainInteger(const XCHAR* t, uint32_t n, int& value)
{
  uint32_t c = (n && t[0] == u'-') ? 1 : 0;
  if (c == n || n - c > 9)
    return false;
  int v = 0;
  for (uint32_t d = c; d < n; d++)
  {
    if (t[d] < u'0' || t[d] > u'9')
      return false;
    v = v * 10 + (t[d] - u'0');
  }
  value = c ? -v : v;
  return true;
}

bool PlainFloat(const XCHAR* t, uint32_t n, float& value)
{
  char digits[48];
  if (!n || n >= sizeof(digits))
    return false;
  uint32_t c = t[0] == u'-' ? 1 : 0;
  bool dot = false;
  bool digit = false;
  for (uint32_t d = 0; d < n; d++)
  {
    XCHAR ch = t[d];
    if (ch >= u'0' && ch <= u'9')
      digit = true;
    else if (ch == u'.' && !dot && d >= c)
      dot = true;
    else if (!(d == 0 && c))
      return false;
    digits[d] = (char)ch;
  }
  if (!digit)
    return false;
  // Read exactly, as strtof reads it: a plain decimal form is correctly
  // rounded either way.
  std::from_chars_result read = std::from_chars(digits, digits + n, value);
  if (read.ec != std::errc() || read.ptr != digits + n)
  {
    digits[n] = 0;
    value = std::strtof(digits, nullptr);
  }
  return true;
}

// Whether the word is upper, ignoring the case of ASCII letters.
bool WordIs(const XCHAR* chars, uint32_t n, const char* upper)
{
  for (uint32_t c = 0; c < n; c++)
  {
    if (!upper[c] || XSTRING::Character_ToUpper(chars[c]) != (XCHAR)upper[c])
      return false;
  }
  return !upper[n];
}
}  // namespace

bool XFILEJSON::DecodeContainer(XFILEJSONOBJECT* container, bool isarray, int depth)
{
  if (depth > XFILEJSON_MAXDEPTH)
    return false;
  // The values are gathered on a stack shared by all levels and go into the
  // container at once, in storage of their number: no list grows in steps,
  // and none keeps room it does not use.
  size_t base = decoded.size();
  bool status = DecodeValues(isarray, depth);
  size_t n = decoded.size() - base;
  if (n)
  {
    XVECTOR<XFILEJSONVALUE*>& values = container->GetValues();
    uint32_t step = values.GetGrowStep();
    if (values.IsEmpty() && n < UINT32_MAX)
      values.SetGrowStep((uint32_t)n);
    for (size_t c = base; c < decoded.size(); c++)
    {
      // A value made here holds a new container, never one above it: it
      // goes in without the check of Add (one the list cannot take is
      // deleted).
      if (!XADDTOLONGLIST(values, decoded[c]))
        status = false;
    }
    values.SetGrowStep(step);
    decoded.resize(base);
  }
  return status;
}

bool XFILEJSON::DecodeValues(bool isarray, int depth)
{
  int closing = isarray ? CLASS_CLOSEARRAY : CLASS_CLOSEOBJECT;

  // An empty object or array.
  if (NextToken() == closing)
  {
    position++;
    return true;
  }

  for (;;)
  {
    XFILEJSONVALUE* value = new XFILEJSONVALUE();
    const XCHAR* chars;
    uint32_t n;
    if (!isarray)
    {
      if (!FindClass(CLASS_QUOTE) || !ReadString(chars, n))
      {
        delete value;
        return false;
      }
      value->SetNameText(chars, n);
      if (NextToken() != CLASS_COLON)
      {
        delete value;
        return false;
      }
      position++;
    }

    bool keep = true;
    bool nested = true;
    switch (NextToken())
    {
      case CLASS_OPENOBJECT:
      {
        position++;
        XFILEJSONOBJECT* object = new XFILEJSONOBJECT();
        value->SetObject(object);
        nested = DecodeContainer(object, false, depth + 1);
        break;
      }
      case CLASS_OPENARRAY:
      {
        position++;
        XFILEJSONARRAY* array = new XFILEJSONARRAY();
        if (value->hasname)
        {
          XSTRING arrayname;
          value->NameText(arrayname);
          array->SetName(arrayname);
        }
        value->SetArray(array);
        nested = DecodeContainer(array, true, depth + 1);
        break;
      }
      case CLASS_QUOTE:
      {
        ReadString(chars, n);
        value->SetStringText(chars, n);
        break;
      }
      case CLASS_NUMBER:
      {
        bool isfloat = false;
        ReadRun(
            [&isfloat](int characterclass)
            {
              isfloat = isfloat || characterclass == CLASS_NUMBERSPECIAL;
              return characterclass == CLASS_NUMBER || characterclass == CLASS_NUMBERSPECIAL;
            },
            chars, n);
        if (isfloat)
        {
          float f = 0.0f;
          if (!PlainFloat(chars, n, f))
          {
            work.Set(chars, (int)n);
            work.UnFormat(u"%f", &f);
          }
          value->Set(f);
        }
        else
        {
          int i = 0;
          if (!PlainInteger(chars, n, i))
          {
            work.Set(chars, (int)n);
            work.UnFormat(u"%d", &i);
          }
          value->Set(i);
        }
        break;
      }
      case CLASS_OTHER:
      {
        ReadRun([](int characterclass)
                { return characterclass == CLASS_NUMBERSPECIAL || characterclass == CLASS_OTHER; },
                chars, n);
        if (WordIs(chars, n, "TRUE"))
          value->Set(true);
        else if (WordIs(chars, n, "FALSE"))
          value->Set(false);
        else
          value->SetNull();
        break;
      }
      default: keep = false; break;
    }

    if (keep)
      decoded.push_back(value);
    else
    {
      delete value;
    }
    if (!nested)
      return false;

    int token = NextToken();
    if (token == closing)
    {
      position++;
      return true;
    }
    if (token != CLASS_COMMA)
      return false;
    position++;
    if (NextToken() == closing)
    {
      position++;
      return true;
    }
  }
}

bool XFILEJSON::DecodeText()
{
  DeleteRoot();
  lineindex = -1;
  text = nullptr;
  textsize = 0;
  position = 0;
  bool status = false;
  if (FindClass(CLASS_OPENOBJECT))
  {
    position++;
    root = new XFILEJSONOBJECT();
    status = DecodeContainer(root, false, 1);
  }
  DeleteAllLines();
  work.Empty();
  piece.clear();
  piece.shrink_to_fit();
  decoded.clear();
  decoded.shrink_to_fit();
  lineindex = 0;
  text = nullptr;
  textsize = 0;
  position = 0;
  return status;
}

bool XFILEJSON::DecodeAllLines()
{
  // The lines are read in place, as one text, and given back as the scanner
  // passes them.
  return DecodeText();
}

bool XFILEJSON::DecodeBytes(int decodeformat, const uint8_t* data, int size)
{
  DeleteAllLines();
  JOINEDLINES source(*this, decodeformat, data, size, true);
  joined = &source;
  bool status = DecodeText();
  joined = nullptr;
  source.Finish();
  return status;
}

bool XFILEJSON::DecodeBuffer(int newformat, XBUFFER& buffer)
{
  SetFormat(newformat);
  if (!buffer.GetSize())
  {
    DeleteAllLines();
    DeleteRoot();
    return false;
  }
  return DecodeBytes(newformat, buffer.Get(), (int)buffer.GetSize());
}

bool XFILEJSON::EncodeContainer(XFILEJSONOBJECT* container, bool isarray, bool indent, int depth)
{
  if (!container || depth > XFILEJSON_MAXDEPTH)
    return false;

  XSTRING line;
  if (indent)
  {
    AddBlanks(line, 2 * encodingindent);
    encodingindent++;
  }
  line.Add(isarray ? u"[" : u"{");
  if (!AddLine(line))
    return false;

  XVECTOR<XFILEJSONVALUE*>& values = container->GetValues();
  XSTRING scratch;  // a name or string held compactly, written out
  for (uint32_t c = 0; c < values.GetSize(); c++)
  {
    XFILEJSONVALUE* value = values.Get(c);
    if (!value)
      continue;
    XSTRING entry;
    XSTRING margin;
    if (indent)
      AddBlanks(margin, 2 * encodingindent);
    if (isarray)
      entry.Add(margin);
    else if (value->hasname)
    {
      entry.Add(margin);
      entry.AddFormat(u"%c%s%c : ", u'"', value->NameText(scratch), u'"');
    }

    switch (value->GetType())
    {
      case XFILEJSONVALUETYPE_NUMBER: entry.AddFormat(u"%d", value->GetValueInteger()); break;
      case XFILEJSONVALUETYPE_NUMBERSPECIAL:
        // JSON has no infinity or not-a-number (a number too large for a
        // float reads as infinity): those are written as null, the value
        // the reader makes of any such word, so the file stays JSON.
        if (std::isfinite(value->GetValueFloat()))
          entry.AddFormat(u"%f", (double)value->GetValueFloat());
        else
          entry.Add(u"null");
        break;
      case XFILEJSONVALUETYPE_STRING: entry.AddFormat(u"%c%s%c", u'"', value->StringText(scratch), u'"'); break;
      case XFILEJSONVALUETYPE_BOOLEAN: entry.Add(value->GetValueBoolean() ? u"true" : u"false"); break;
      // Written in lower case so that every JSON reader takes it.
      case XFILEJSONVALUETYPE_NULL: entry.Add(u"null"); break;
      case XFILEJSONVALUETYPE_OBJECT:
      case XFILEJSONVALUETYPE_ARRAY:
      {
        if (HasNonBlank(entry) && !AddLine(entry))
          return false;
        bool array = value->GetType() == XFILEJSONVALUETYPE_ARRAY;
        if (!EncodeContainer((XFILEJSONOBJECT*)value->GetValuePointer(), array, indent, depth + 1))
          return false;
        entry.Empty();
        break;
      }
      default: break;
    }

    if (c + 1 < values.GetSize())
    {
      if (entry.IsEmpty())
      {
        entry.Add(margin);
        entry.Add(u",");
        if (!AddLine(entry))
          return false;
        entry.Empty();
      }
      else
        entry.Add(u",");
    }
    if (!entry.IsEmpty() && !AddLine(entry))
      return false;
  }

  line.Empty();
  if (indent)
  {
    encodingindent--;
    AddBlanks(line, 2 * encodingindent);
  }
  line.Add(isarray ? u"]" : u"}");
  return AddLine(line);
}

bool XFILEJSON::EncodeAllLines(bool indent)
{
  if (!root)
    return false;
  encodingindent = 0;
  bool status = EncodeContainer(root, false, indent, 1);
  encodingindent = 0;
  return status;
}

bool XFILEJSON::ReadAndDecodeAllLines()
{
  if (!IsOpen())
    return false;
  std::vector<uint8_t> data;
  int detected = XFILETXTFORMAT_ASCII;
  if (!ReadFileBytes(data, detected))
    return false;
  return DecodeBytes(detected, data.data(), (int)data.size());
}

bool XFILEJSON::EncodeAndWriteAllLines(bool indent)
{
  if (!IsOpen())
    return false;
  if (!file->SetPosition(0))
    return false;
  // The file is the tree alone: lines of an earlier write go first, or a
  // second write would put the document in the file twice.
  DeleteAllLines();
  if (!EncodeAllLines(indent))
    return false;
  return WriteAllFile();
}

bool XFILEJSON::EncodeAndWriteAllLines(int newformat, int type, bool indent)
{
  SetFormat(newformat);
  SetLineEndType(type);
  return EncodeAndWriteAllLines(indent);
}

XFILEJSONVALUE* XFILEJSON::FindValue(const XSTRING& name, XFILEJSONOBJECT* start)
{
  if (!start)
    start = root;
  if (!start)
    return nullptr;
  // Depth first in text order, with a stack of (container, next index).
  std::vector<std::pair<XFILEJSONOBJECT*, uint32_t>> stack;
  stack.emplace_back(start, 0u);
  while (!stack.empty())
  {
    XFILEJSONOBJECT* container = stack.back().first;
    uint32_t index = stack.back().second;
    XVECTOR<XFILEJSONVALUE*>& values = container->GetValues();
    if (index >= values.GetSize())
    {
      stack.pop_back();
      continue;
    }
    stack.back().second++;
    XFILEJSONVALUE* value = values.Get(index);
    if (!value)
      continue;
    if (value->GetType() == XFILEJSONVALUETYPE_OBJECT || value->GetType() == XFILEJSONVALUETYPE_ARRAY)
    {
      XFILEJSONOBJECT* inner = (XFILEJSONOBJECT*)value->GetValuePointer();
      if (inner)
        stack.emplace_back(inner, 0u);
      continue;
    }
    if (value->NameIs(name))
      return value;
  }
  return nullptr;
}
