#include "XFileJSON.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <type_traits>
#include <utility>
#include <vector>

#include "XBuffer.h"
#include "XTreeDeleter.h"
#include "XUTF8Lines.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

void StoreText(XFILEJSONTEXT& slot, uint8_t& form, uint8_t& length, const XCHAR* chars, uint32_t n)
{
  XCOMPACTTEXT::Store(slot, form, length, chars, n);
}

void StoreText(XFILEJSONTEXT& slot, uint8_t& form, uint8_t& length, const uint8_t* bytes, uint32_t n)
{
  XCOMPACTTEXT::StoreUTF8(slot, form, length, bytes, n);
}

// The decoder's texts, their blocks from its arena: 16-bit characters, or
// bytes of UTF-8 cut at ASCII characters from a validated whole.
void StoreDecoded(XFILEJSONTEXT& slot, uint8_t& form, uint8_t& length, const XCHAR* chars, uint32_t n,
                  XNODEARENA* arena)
{
  XCOMPACTTEXT::Store(slot, form, length, chars, n, arena);
}

void StoreDecoded(XFILEJSONTEXT& slot, uint8_t& form, uint8_t& length, const uint8_t* bytes, uint32_t n,
                  XNODEARENA* arena)
{
  XCOMPACTTEXT::StoreValidUTF8(slot, form, length, bytes, n, arena);
}

bool IsBlock(uint8_t form)
{
  return form == XFILEJSONTEXT::FORM_BLOCK8 || form == XFILEJSONTEXT::FORM_BLOCK16 ||
         form == XFILEJSONTEXT::FORM_BLOCKPACKED;
}

void FreeText(XFILEJSONTEXT& slot, uint8_t& form, uint8_t& length)
{
  XCOMPACTTEXT::Free(slot, form, length);
}

void TextToString(const XFILEJSONTEXT& slot, uint8_t form, uint8_t length, XSTRING& out)
{
  XCOMPACTTEXT::ToString(slot, form, length, out);
}

bool TextIs(const XFILEJSONTEXT& slot, uint8_t form, uint8_t length, const XSTRING& other)
{
  return XCOMPACTTEXT::Is(slot, form, length, other);
}

// The strings made for values (see XFILEJSONVALUE::Strings), found by the
// value's address: a value keeps a flag rather than a pointer to them, so
// that a node takes 32 bytes. Spread over several locks, so that threads
// reading one tree seldom wait on each other. Never freed: values may be
// deleted while the program ends.
struct MADESTRINGS
{
  std::mutex lock;
  std::unordered_map<const void*, void*> made;
};

MADESTRINGS& MadeStrings(const void* value)
{
  constexpr size_t shards = 64;
  static MADESTRINGS* table = new MADESTRINGS[shards];
  return table[((uintptr_t)value >> 5) % shards];
}

// The strings made for a node, or null.
void* FindMade(const void* node)
{
  MADESTRINGS& table = MadeStrings(node);
  std::lock_guard<std::mutex> hold(table.lock);
  auto found = table.made.find(node);
  return found != table.made.end() ? found->second : nullptr;
}

// Takes the strings made for a node out of the table; null when none.
void* TakeMade(const void* node)
{
  MADESTRINGS& table = MadeStrings(node);
  std::lock_guard<std::mutex> hold(table.lock);
  auto found = table.made.find(node);
  if (found == table.made.end())
    return nullptr;
  void* strings = found->second;
  table.made.erase(found);
  return strings;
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
      made(0),
      owner(0)
{
  name.block = nullptr;
  data.object = nullptr;
}

XFILEJSONVALUE::~XFILEJSONVALUE()
{
  DeleteValue();
  if (!made.load(std::memory_order_acquire))
    return;
  STRINGS* strings = (STRINGS*)TakeMade(this);
  if (strings)
  {
    strings->~STRINGS();
    XNODEPOOL::Free(strings, sizeof(STRINGS));
  }
}

void XFILEJSONVALUE::operator delete(XFILEJSONVALUE* value, std::destroying_delete_t, size_t size)
{
  if (!value)
    return;
  if (value->owner & OWNER_ARENANODE)
  {
    XNODEARENA* arena = XNODEARENA::Of(value);
    value->~XFILEJSONVALUE();
    arena->Release();
    return;
  }
  value->~XFILEJSONVALUE();
  XNODEPOOL::Free(value, size);
}

void XFILEJSONVALUE::FreeName()
{
  if (owner & OWNER_ARENANAME)
  {
    name.block = nullptr;
    nameform = XFILEJSONTEXT::FORM_NONE;
    namelength = 0;
    owner &= (uint8_t)~OWNER_ARENANAME;
    return;
  }
  FreeText(name, nameform, namelength);
}

void XFILEJSONVALUE::FreeString()
{
  if (owner & OWNER_ARENASTRING)
  {
    data.string.block = nullptr;
    stringform = XFILEJSONTEXT::FORM_NONE;
    stringlength = 0;
    owner &= (uint8_t)~OWNER_ARENASTRING;
    return;
  }
  FreeText(data.string, stringform, stringlength);
}

bool XFILEJSONVALUE::HoldsBeyondArena() const
{
  if (made.load(std::memory_order_relaxed) || type == XFILEJSONVALUETYPE_OBJECT || type == XFILEJSONVALUETYPE_ARRAY)
    return true;
  if (IsBlock(nameform) && !(owner & OWNER_ARENANAME))
    return true;
  return type == XFILEJSONVALUETYPE_STRING && IsBlock(stringform) && !(owner & OWNER_ARENASTRING);
}

XFILEJSONOBJECT* XFILEJSONVALUE::Dissolve()
{
  XFILEJSONOBJECT* container = TakeContainer();
  if (HoldsBeyondArena())
    this->~XFILEJSONVALUE();
  return container;
}

XFILEJSONVALUE::STRINGS* XFILEJSONVALUE::Made() const
{
  if (!made.load(std::memory_order_acquire))
    return nullptr;
  return (STRINGS*)FindMade(this);
}

XFILEJSONVALUE::STRINGS* XFILEJSONVALUE::Strings()
{
  if (STRINGS* strings = Made())
    return strings;
  MADESTRINGS& table = MadeStrings(this);
  std::lock_guard<std::mutex> hold(table.lock);
  // Another thread may have made them first: its strings are kept.
  auto found = table.made.find(this);
  if (found != table.made.end())
    return (STRINGS*)found->second;
  STRINGS* fresh = new (XNODEPOOL::Allocate(sizeof(STRINGS))) STRINGS();
  if (hasname)
    TextToString(name, nameform, namelength, fresh->name);
  if (type == XFILEJSONVALUETYPE_STRING)
    TextToString(data.string, stringform, stringlength, fresh->string);
  try
  {
    table.made.emplace(this, fresh);
  }
  catch (...)
  {
    fresh->~STRINGS();
    XNODEPOOL::Free(fresh, sizeof(STRINGS));
    throw;
  }
  made.store(1, std::memory_order_release);
  return fresh;
}

XSTRING* XFILEJSONVALUE::GetName()
{
  return hasname ? &Strings()->name : nullptr;
}

const XCHAR* XFILEJSONVALUE::NameText(XSTRING& scratch) const
{
  if (STRINGS* made = Made())
    return made->name.Get();
  TextToString(name, nameform, namelength, scratch);
  return scratch.Get();
}

const XCHAR* XFILEJSONVALUE::StringText(XSTRING& scratch) const
{
  if (STRINGS* made = Made())
    return made->string.Get();
  TextToString(data.string, stringform, stringlength, scratch);
  return scratch.Get();
}

bool XFILEJSONVALUE::NameIs(const XSTRING& other) const
{
  if (!hasname)
    return false;
  if (STRINGS* made = Made())
    return made->name.IsEqual(other);
  return TextIs(name, nameform, namelength, other);
}

void XFILEJSONVALUE::SetNameText(const XCHAR* chars, uint32_t n)
{
  FreeName();
  if (STRINGS* made = Made())
    made->name.Set(chars, (int)n);
  else
    StoreText(name, nameform, namelength, chars, n);
  hasname = true;
}

void XFILEJSONVALUE::SetStringText(const XCHAR* chars, uint32_t n)
{
  FreeData();
  if (STRINGS* made = Made())
    made->string.Set(chars, (int)n);
  else
    StoreText(data.string, stringform, stringlength, chars, n);
  type = XFILEJSONVALUETYPE_STRING;
}

void XFILEJSONVALUE::SetNameText(const uint8_t* bytes, uint32_t n)
{
  FreeName();
  if (STRINGS* strings = Made())
  {
    StoreText(name, nameform, namelength, bytes, n);
    TextToString(name, nameform, namelength, strings->name);
    FreeText(name, nameform, namelength);
  }
  else
    StoreText(name, nameform, namelength, bytes, n);
  hasname = true;
}

void XFILEJSONVALUE::SetStringText(const uint8_t* bytes, uint32_t n)
{
  FreeData();
  if (STRINGS* strings = Made())
  {
    StoreText(data.string, stringform, stringlength, bytes, n);
    TextToString(data.string, stringform, stringlength, strings->string);
    FreeText(data.string, stringform, stringlength);
  }
  else
    StoreText(data.string, stringform, stringlength, bytes, n);
  type = XFILEJSONVALUETYPE_STRING;
}

bool XFILEJSONVALUE::SetName(const XSTRING& newname)
{
  STRINGS* made = Made();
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
      FreeString();
      if (STRINGS* made = Made())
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
  STRINGS* made = Made();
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
  FreeName();
  if (STRINGS* made = Made())
    made->name.FreeBuffer();
  hasname = false;
  return true;
}

void XFILEJSONVALUE::Clean()
{
  FreeName();
  if (STRINGS* made = Made())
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

void XFILEJSONOBJECT::operator delete(XFILEJSONOBJECT* object, std::destroying_delete_t, size_t size)
{
  if (!object)
    return;
  if (object->InArena())
  {
    XNODEARENA* arena = XNODEARENA::Of(object);
    object->~XFILEJSONOBJECT();
    arena->Release();
    return;
  }
  object->~XFILEJSONOBJECT();
  XNODEPOOL::Free(object, size);
}

namespace
{
// The references an arena tree's walk gives up, counted by arena (a tree
// may hold nodes of other documents' arenas) and given back once the walk
// is done: until then every arena it passes through stays.
class RELEASED
{
 public:
  RELEASED() = default;
  RELEASED(const RELEASED&) = delete;
  RELEASED& operator=(const RELEASED&) = delete;
  ~RELEASED()
  {
    if (count)
      Keep();
    for (const auto& [arena, n] : kept)
      arena->Release(n);
  }

  void Note(const void* node)
  {
    XNODEARENA* arena = XNODEARENA::Of(node);
    if (arena != last)
    {
      if (count)
        Keep();
      last = arena;
    }
    count++;
  }

 private:
  void Keep()
  {
    for (auto& [arena, n] : kept)
    {
      if (arena == last)
      {
        n += count;
        count = 0;
        return;
      }
    }
    kept.emplace_back(last, count);
    count = 0;
  }

  std::vector<std::pair<XNODEARENA*, uint32_t>> kept;
  XNODEARENA* last = nullptr;
  uint32_t count = 0;
};
}  // namespace

void XFILEJSONOBJECT::DissolveValues(XFILEJSONOBJECT* top)
{
  XVECTOR<XFILEJSONVALUE*>& list = top->values;
  uint32_t n = list.GetSize();
  if (n >= XFILEJSON_PARALLELFREE && !XTREEDELETER<XFILEJSONOBJECT>::Splitting())
  {
    // Several threads at once, each its own run of values: the trees of
    // separate values share nothing.
    XTREEDELETER<XFILEJSONOBJECT>::Split(n, XFILEJSON_PARALLELFREE,
                                         [&list](uint32_t first, uint32_t last)
                                         {
                                           RELEASED released;
                                           DissolveRun(list, first, last, released);
                                         });
  }
  else
  {
    RELEASED released;
    DissolveRun(list, 0, n, released);
  }
  list.DeleteAll();
}

template <class RELEASED>
void XFILEJSONOBJECT::DissolveRun(XVECTOR<XFILEJSONVALUE*>& top, uint32_t first, uint32_t last, RELEASED& released)
{
  // Depth first in the order the decoder made the nodes, so the walk goes
  // forward through the arena. Each open container with the next of its
  // values; the first is the run itself.
  struct OPEN
  {
    XFILEJSONOBJECT* container;  // null for the run
    uint32_t next;
    uint32_t end;
  };
  std::vector<OPEN> open;
  open.push_back({nullptr, first, last});
  while (!open.empty())
  {
    OPEN& at = open.back();
    XVECTOR<XFILEJSONVALUE*>& list = at.container ? at.container->values : top;
    XFILEJSONOBJECT* below = nullptr;
    while (at.next < at.end)
    {
      XFILEJSONVALUE* value = list.GetUnchecked(at.next++);
      if (!value)
        continue;
      if (!(value->owner & XFILEJSONVALUE::OWNER_ARENANODE))
      {
        delete value;
        continue;
      }
      XFILEJSONOBJECT* inner = value->Dissolve();
      released.Note(value);
      if (!inner)
        continue;
      if (!inner->InArena())
      {
        delete inner;
        continue;
      }
      if (inner->values.GetSize() >= XFILEJSON_PARALLELFREE && !XTREEDELETER<XFILEJSONOBJECT>::Splitting())
      {
        DissolveValues(inner);
        released.Note(inner);
        continue;
      }
      below = inner;
      break;
    }
    if (below)
    {
      open.push_back({below, 0, below->values.GetSize()});
      continue;
    }
    // An arena container holds nothing else of its own: an array's name
    // and the strings made of it are the arena's.
    if (at.container)
    {
      at.container->values.DeleteAll();
      if (at.container->IsArray())
        static_cast<XFILEJSONARRAY*>(at.container)->DropName();
      released.Note(at.container);
    }
    open.pop_back();
  }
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

bool XFILEJSONOBJECT::DeleteLargeValues(XFILEJSONOBJECT* container)
{
  XVECTOR<XFILEJSONVALUE*>& list = container->values;
  if (list.GetSize() < XFILEJSON_PARALLELFREE || XTREEDELETER<XFILEJSONOBJECT>::Splitting())
    return false;
  // Several threads at once, each its own run of values: a large
  // document's nodes are more memory than one processor can walk through
  // quickly, and the trees of separate values share nothing.
  XTREEDELETER<XFILEJSONOBJECT>::Split(list.GetSize(), XFILEJSON_PARALLELFREE,
                                       [&list](uint32_t first, uint32_t last)
                                       {
                                         for (uint32_t c = first; c < last; c++)
                                         {
                                           if (c + 8 < last)
                                             __builtin_prefetch(list.GetUnchecked(c + 8));
                                           XFILEJSONVALUE* value = list.GetUnchecked(c);
                                           if (!value)
                                             continue;
                                           XFILEJSONOBJECT* inner = value->TakeContainer();
                                           delete value;
                                           delete inner;
                                         }
                                       });
  list.DeleteAll();
  return true;
}

bool XFILEJSONOBJECT::DeleteAllValues()
{
  if (values.IsEmpty())
    return false;
  if (InArena())
  {
    DissolveValues(this);
    return true;
  }
  if (DeleteLargeValues(this))
    return true;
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
          if (inner && DeleteLargeValues(inner))
          {
            delete inner;
            continue;
          }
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

// ---- XFILEJSONARRAY ---------------------------------------------------------

XFILEJSONARRAY::XFILEJSONARRAY() : nameform(XFILEJSONTEXT::FORM_NONE), namelength(0), nameowner(0), made(0)
{
  name.block = nullptr;
}

XFILEJSONARRAY::~XFILEJSONARRAY()
{
  DropName();
}

XSTRING* XFILEJSONARRAY::Made() const
{
  if (!made.load(std::memory_order_acquire))
    return nullptr;
  return (XSTRING*)FindMade(this);
}

XSTRING& XFILEJSONARRAY::GetName()
{
  if (XSTRING* string = Made())
    return *string;
  MADESTRINGS& table = MadeStrings(this);
  std::lock_guard<std::mutex> hold(table.lock);
  // Another thread may have made it first: its string is kept.
  auto found = table.made.find(this);
  if (found != table.made.end())
    return *(XSTRING*)found->second;
  XSTRING* fresh = new XSTRING();
  TextToString(name, nameform, namelength, *fresh);
  try
  {
    table.made.emplace(this, fresh);
  }
  catch (...)
  {
    delete fresh;
    throw;
  }
  made.store(1, std::memory_order_release);
  return *fresh;
}

void XFILEJSONARRAY::SetName(const XSTRING& newname)
{
  if (XSTRING* string = Made())
  {
    if (string != &newname)
      string->Set(newname.Get(), (int)newname.GetSize());
    return;
  }
  ReleaseNameText();
  StoreText(name, nameform, namelength, newname.Get(), newname.GetSize());
}

void XFILEJSONARRAY::ReleaseNameText()
{
  if (nameowner & OWNER_ARENANAME)
  {
    name.block = nullptr;
    nameform = XFILEJSONTEXT::FORM_NONE;
    namelength = 0;
    nameowner = 0;
  }
  else
    FreeText(name, nameform, namelength);
}

void XFILEJSONARRAY::DropName()
{
  ReleaseNameText();
  if (!made.load(std::memory_order_acquire))
    return;
  delete (XSTRING*)TakeMade(this);
  made.store(0, std::memory_order_relaxed);
}

// ---- XFILEJSON --------------------------------------------------------------

XFILEJSON::XFILEJSON() : root(nullptr), encodingindent(0)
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

// ---- Arena containers ---------------------------------------------------------

// The decoder's objects and arrays: what sets them apart is where they lie.
// Deleted alone they give up their values as DeleteAllValues does, without
// a walk through the pool.
class XFILEJSON::ARENAOBJECT final : public XFILEJSONOBJECT
{
 public:
  ~ARENAOBJECT() override { DissolveValues(this); }

 private:
  bool InArena() const override { return true; }
};

class XFILEJSON::ARENAARRAY final : public XFILEJSONARRAY
{
 public:
  ~ARENAARRAY() override { DissolveValues(this); }

 private:
  bool InArena() const override { return true; }
};

// ---- Scanner ------------------------------------------------------------------

// The scanner over 16-bit characters (the lines held, or the pieces of
// JOINEDLINES) or over the lines of well-formed UTF-8 in place (every
// character it stops at is ASCII, so both read the same tokens; a text
// becomes 16-bit characters only when a value keeps it).
template <class UNIT>
class XFILEJSON::SCANNER
{
 public:
  explicit SCANNER(XFILEJSON& file) : owner(file) {}

  // The text into a new root; false on malformed or truncated text. The
  // tree is laid in an arena of its own when one can be had (else in the
  // pool). The arena starts with references enough for every node the text
  // could make, those of nodes deleted on the way given back one by one;
  // the rest, beyond the nodes made, go back at the end.
  bool Decode()
  {
    if (!FindClass(CLASS_OPENOBJECT))
      return false;
    position++;
    arena = XNODEARENA::Create();
    if (arena)
      arena->AddReference(kBudget);
    bool status = false;
    try
    {
      owner.root = MakeObject();
      status = DecodeContainer(owner.root, false, 1);
    }
    catch (...)
    {
      Finish();
      throw;
    }
    Finish();
    return status;
  }

  JOINEDLINES* joined = nullptr;
  XUTF8LINES* utf8 = nullptr;
  // The whole of well-formed UTF-8 without a zero byte, read where it
  // stands: its line ends are what the lines would be cut at, and a token
  // that runs over one is gathered without it, as from the lines.
  void ReadWhole(const UNIT* bytes, int size)
  {
    text = bytes;
    textsize = size;
    position = 0;
    whole = true;
  }

 private:
  static const UNIT* Empty()
  {
    static const UNIT none[1] = {0};
    return none;
  }
  // More than a text of INT_MAX units can make nodes (a value takes at
  // least two units, a value and its container at least three).
  static constexpr uint32_t kBudget = 0x80000000u;
  // The references not taken by nodes go back; from now on the tree may be
  // changed from any thread, so the arena locks when it hands out more.
  void Finish()
  {
    if (!arena)
      return;
    arena->Mix();
    arena->Release(kBudget + 1 - made);
    arena = nullptr;
  }
  // New nodes, in the arena when there is one.
  XFILEJSONVALUE* MakeValue()
  {
    if (!arena)
      return new XFILEJSONVALUE();
    XFILEJSONVALUE* value = new (arena->Allocate(sizeof(XFILEJSONVALUE))) XFILEJSONVALUE();
    value->owner = XFILEJSONVALUE::OWNER_ARENANODE;
    made++;
    return value;
  }
  XFILEJSONOBJECT* MakeObject()
  {
    if (!arena)
      return new XFILEJSONOBJECT();
    made++;
    return new (arena->Allocate(sizeof(ARENAOBJECT))) ARENAOBJECT();
  }
  XFILEJSONARRAY* MakeArray()
  {
    if (!arena)
      return new XFILEJSONARRAY();
    made++;
    return new (arena->Allocate(sizeof(ARENAARRAY))) ARENAARRAY();
  }
  // The data of a new value (which holds nothing yet) as type.
  static auto& Hold(XFILEJSONVALUE* value, int type)
  {
    value->type = (uint8_t)type;
    return value->data;
  }
  // A short ASCII text (most names) in place at once; false for others.
  static bool StoreShort(XFILEJSONTEXT& slot, uint8_t& form, uint8_t& length, const UNIT* chars, uint32_t n)
  {
    if constexpr (sizeof(UNIT) == 1)
    {
      uint64_t word;
      if (!n || !XCOMPACTTEXT::ShortASCII(chars, n, word))
        return false;
      std::memcpy(slot.bytes, &word, sizeof(word));
      form = XFILEJSONTEXT::FORM_INLINE8;
      length = (uint8_t)n;
      return true;
    }
    if (n > sizeof(slot.bytes))
      return false;
    uint32_t bits = 0;
    for (uint32_t c = 0; c < n; c++)
      bits |= chars[c];
    if (!n || bits >= 0x80)
      return false;
    slot.block = nullptr;
    for (uint32_t c = 0; c < n; c++)
      slot.bytes[c] = (uint8_t)chars[c];
    form = XFILEJSONTEXT::FORM_INLINE8;
    length = (uint8_t)n;
    return true;
  }
  // A longer ASCII name held in a block of the arena is given to the
  // values named the same after it (a document's names repeat, and the
  // arena's blocks are never freed alone): the last one of each hash is
  // kept. True when the value took a block this way; otherwise a block the
  // value stores for such a name is noted.
  bool ShareName(XFILEJSONVALUE* value, const UNIT* chars, uint32_t n)
  {
    if (n > kSharedLongest)
      return false;
    uint32_t hash = 2166136261u;
    for (uint32_t c = 0; c < n; c++)
    {
      if (chars[c] >= 0x80)
        return false;
      hash = (hash ^ (uint32_t)chars[c]) * 16777619u;
    }
    SHAREDNAME& shared = sharednames[(hash ^ (hash >> 16)) % kSharedNames];
    if (shared.n == n)
    {
      const uint8_t* held = (const uint8_t*)shared.block + sizeof(uint32_t);
      uint32_t c = 0;
      while (c < n && held[c] == chars[c])
        c++;
      if (c == n)
      {
        value->name.block = shared.block;
        value->nameform = XFILEJSONTEXT::FORM_BLOCK8;
        value->namelength = 0;
        return true;
      }
    }
    StoreDecoded(value->name, value->nameform, value->namelength, chars, n, arena);
    if (value->nameform == XFILEJSONTEXT::FORM_BLOCK8)
    {
      shared.block = value->name.block;
      shared.n = n;
    }
    return true;
  }
  // The name and the string of a new value.
  void SetName(XFILEJSONVALUE* value, const UNIT* chars, uint32_t n)
  {
    if (!arena)
    {
      value->SetNameText(chars, n);
      return;
    }
    if (!StoreShort(value->name, value->nameform, value->namelength, chars, n) &&
        !ShareName(value, chars, n))
      StoreDecoded(value->name, value->nameform, value->namelength, chars, n, arena);
    value->hasname = true;
    value->owner |= XFILEJSONVALUE::OWNER_ARENANAME;
  }
  void SetString(XFILEJSONVALUE* value, const UNIT* chars, uint32_t n)
  {
    if (!arena)
    {
      value->SetStringText(chars, n);
      return;
    }
    if (!StoreShort(value->data.string, value->stringform, value->stringlength, chars, n))
      StoreDecoded(value->data.string, value->stringform, value->stringlength, chars, n, arena);
    value->type = XFILEJSONVALUETYPE_STRING;
    value->owner |= XFILEJSONVALUE::OWNER_ARENASTRING;
  }
  // An array's name, that of the value holding it: the bytes read stand
  // where they were until the decode ends; lines of 16-bit characters are
  // given back as they are passed, so their name comes from the value.
  // An array's name, that of the value holding it: in an arena the
  // value's own text, which the arena keeps, is shared.
  void SetArrayName(XFILEJSONARRAY* array, XFILEJSONVALUE* value)
  {
    if (arena)
    {
      array->name = value->name;
      array->nameform = value->nameform;
      array->namelength = value->namelength;
      array->nameowner = XFILEJSONARRAY::OWNER_ARENANAME;
      return;
    }
    XSTRING name;
    value->NameText(name);
    array->SetName(name);
  }
  // The next piece of a source; false when there is none (or no source).
  bool Pull();
  // Whether the text comes from the owner's lines.
  bool FromLines() const { return !joined && !utf8 && !whole; }
  static bool IsLineEnd(UNIT c) { return c == u'\n' || c == u'\r'; }
  // ReadString over the whole text (called for every name: kept inline).
  __attribute__((always_inline)) inline bool ReadWholeString(const UNIT*& chars, uint32_t& n);
  // The first quote, backslash or line end at or after at, or textsize.
  __attribute__((always_inline)) inline int StringStop(int at) const;

  // The class of the next character that is not blank (blank at the end).
  int NextToken()
  {
    // Most tokens follow the last one at once or after one space.
    int p = position;
    if (p < textsize)
    {
      int characterclass = CharacterClass(text[p]);
      if (characterclass != CLASS_BLANK)
        return characterclass;
      if (text[p] == u' ' && p + 1 < textsize)
      {
        characterclass = CharacterClass(text[p + 1]);
        if (characterclass != CLASS_BLANK)
        {
          position = p + 1;
          return characterclass;
        }
      }
    }
    return SkipBlanks();
  }
  int SkipBlanks();
  bool FindClass(int characterclass);
  // A number of the common forms (an optional minus and at most nine
  // digits; an optional minus, digits, a dot and digits) that ends within
  // the text, read where it stands into value, as ReadRun and the readers
  // after it would; false, having read nothing, for any other.
  bool ReadPlainNumber(XFILEJSONVALUE* value);
  bool ReadString(const UNIT*& chars, uint32_t& n);
  // The first quote or backslash in the text at or after at, or textsize.
  int QuoteOrBackslash(int at) const;
  template <class ACCEPT>
  void ReadRun(ACCEPT accept, const UNIT*& chars, uint32_t& n);
  bool DecodeContainer(XFILEJSONOBJECT* container, bool isarray, int depth);
  bool DecodeValues(bool isarray, int depth);
  bool More();
  void AddPiece(int start);
  void TakeToken(int start, const UNIT*& chars, uint32_t& n);

  XFILEJSON& owner;
  XNODEARENA* arena = nullptr;  // where the nodes go (null: the pool)
  uint32_t made = 0;            // nodes made in the arena
  // Blocks of names shared (see ShareName), by hash.
  static constexpr uint32_t kSharedNames = 64;
  static constexpr uint32_t kSharedLongest = 64;
  struct SHAREDNAME
  {
    void* block = nullptr;
    uint32_t n = 0;  // characters (0: none)
  };
  SHAREDNAME sharednames[kSharedNames];
  XSTRING work;             // a number read by the masks
  std::vector<UNIT> piece;  // a token that runs over a line end
  std::vector<XFILEJSONVALUE*> decoded;  // values read, not yet in their container
  // The line being read and the position in it.
  int lineindex = -1;
  bool whole = false;  // the text is all there is (see ReadWhole)
  const UNIT* text = nullptr;
  int textsize = 0;
  int position = 0;
};

template <>
bool XFILEJSON::SCANNER<XCHAR>::Pull()
{
  position = 0;
  return joined->Next(text, textsize);
}

template <>
bool XFILEJSON::SCANNER<uint8_t>::Pull()
{
  if (!utf8)
    return false;
  position = 0;
  return utf8->Next(text, textsize);
}

template <class UNIT>
bool XFILEJSON::SCANNER<UNIT>::More()
{
  while (position >= textsize)
  {
    if (!FromLines())
    {
      if (Pull())
        continue;
      text = nullptr;
      textsize = 0;
      position = 0;
      return false;
    }
    // The text of the line passed is given back at once, so the text and
    // the tree never both stand whole in memory.
    if (lineindex >= 0 && lineindex < owner.GetNLines())
    {
      XSTRING* passed = owner.lines.Get((uint32_t)lineindex);
      if (passed)
        passed->FreeBuffer();
    }
    lineindex++;
    if (lineindex >= owner.GetNLines())
    {
      text = nullptr;
      textsize = 0;
      position = 0;
      return false;
    }
    if constexpr (std::is_same_v<UNIT, XCHAR>)
    {
      XSTRING* line = owner.lines.Get((uint32_t)lineindex);
      text = line ? line->Get() : nullptr;
      textsize = line ? XSTRING::GetSize(text) : 0;
    }
    position = 0;
  }
  return true;
}

template <class UNIT>
int XFILEJSON::SCANNER<UNIT>::SkipBlanks()
{
  for (;;)
  {
    // Worked on in locals: the text's bytes could otherwise be the
    // scanner's own for all the compiler knows.
    const UNIT* t = text;
    const int size = textsize;
    int p = position;
    while (p < size)
    {
      UNIT c = t[p];
      if (c == u' ')
      {
        p++;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        if constexpr (sizeof(UNIT) == 1)
        {
          // Indentation, eight spaces at a time.
          while (p + 8 <= size)
          {
            uint64_t word;
            std::memcpy(&word, t + p, sizeof(word));
            uint64_t other = word ^ 0x2020202020202020ull;
            if (other)
            {
              p += __builtin_ctzll(other) >> 3;
              break;
            }
            p += 8;
          }
        }
#endif
        continue;
      }
      int characterclass = CharacterClass(c);
      if (characterclass != CLASS_BLANK)
      {
        position = p;
        return characterclass;
      }
      p++;
    }
    position = p;
    if (!More())
      return CLASS_BLANK;
  }
}

template <class UNIT>
bool XFILEJSON::SCANNER<UNIT>::FindClass(int characterclass)
{
  for (;;)
  {
    int found = NextToken();
    if (found == characterclass)
      return true;
    // Blank only at the end of the text.
    if (found == CLASS_BLANK)
      return false;
    position++;
  }
}

template <class UNIT>
void XFILEJSON::SCANNER<UNIT>::AddPiece(int start)
{
  if (position > start)
    piece.insert(piece.end(), text + start, text + position);
}

template <class UNIT>
void XFILEJSON::SCANNER<UNIT>::TakeToken(int start, const UNIT*& chars, uint32_t& n)
{
  if (piece.empty())
  {
    // The whole token within the text: no piece gathered.
    chars = text ? text + start : Empty();
    n = (uint32_t)(position - start);
    return;
  }
  AddPiece(start);
  chars = piece.data();
  n = (uint32_t)piece.size();
}

template <class UNIT>
int XFILEJSON::SCANNER<UNIT>::QuoteOrBackslash(int at) const
{
#if defined(__SSE2__)
  if constexpr (sizeof(UNIT) == 1)
  {
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    for (; at + 16 <= textsize; at += 16)
    {
      __m128i block = _mm_loadu_si128((const __m128i*)(text + at));
      unsigned hits = (unsigned)_mm_movemask_epi8(
          _mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash)));
      if (hits)
        return at + __builtin_ctz(hits);
    }
  }
#endif
  while (at < textsize && text[at] != u'"' && text[at] != u'\\')
    at++;
  return at;
}

template <class UNIT>
inline int XFILEJSON::SCANNER<UNIT>::StringStop(int at) const
{
#if defined(__SSE2__)
  if constexpr (sizeof(UNIT) == 1)
  {
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; at + 16 <= textsize; at += 16)
    {
      __m128i block = _mm_loadu_si128((const __m128i*)(text + at));
      __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash)),
                                 _mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr)));
      if (unsigned hits = (unsigned)_mm_movemask_epi8(hit))
        return at + __builtin_ctz(hits);
    }
  }
#endif
  while (at < textsize && text[at] != u'"' && text[at] != u'\\' && !IsLineEnd(text[at]))
    at++;
  return at;
}

template <class UNIT>
inline bool XFILEJSON::SCANNER<UNIT>::ReadWholeString(const UNIT*& chars, uint32_t& n)
{
  // At the opening quote.
  position++;
  piece.clear();
  int start = position;
  bool escaped = false;
  while (position < textsize)
  {
    UNIT c;
    if (escaped)
      c = text[position];
    else
    {
      position = StringStop(position);
      if (position >= textsize)
        break;
      c = text[position];
    }
    if (IsLineEnd(c))
    {
      // Not part of the text: what came before it is kept aside, and an
      // escape still applies to the first character after it.
      AddPiece(start);
      start = ++position;
      continue;
    }
    if (escaped)
      escaped = false;
    else if (c == u'\\')
      escaped = true;
    else
    {
      // The closing quote.
      TakeToken(start, chars, n);
      position++;
      return n > 0;
    }
    position++;
  }
  // Unclosed: what was read.
  AddPiece(start);
  chars = piece.empty() ? Empty() : piece.data();
  n = (uint32_t)piece.size();
  return n > 0;
}

template <class UNIT>
bool XFILEJSON::SCANNER<UNIT>::ReadString(const UNIT*& chars, uint32_t& n)
{
  chars = Empty();
  n = 0;
  if (!More() || text[position] != u'"')
    return false;
  if (whole)
    return ReadWholeString(chars, n);
  position++;
  piece.clear();
  bool escaped = false;
  while (More())
  {
    int start = position;
    while (position < textsize)
    {
      // Only a quote or a backslash changes anything; bytes are passed
      // over sixteen at a time up to the next one.
      if (!escaped)
      {
        position = QuoteOrBackslash(position);
        if (position >= textsize)
          break;
      }
      UNIT c = text[position];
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

template <class UNIT>
template <class ACCEPT>
void XFILEJSON::SCANNER<UNIT>::ReadRun(ACCEPT accept, const UNIT*& chars, uint32_t& n)
{
  piece.clear();
  chars = Empty();
  n = 0;
  while (More())
  {
    int start = position;
    const UNIT* t = text;
    const int size = textsize;
    int p = start;
    while (p < size && accept(CharacterClass(t[p])))
      p++;
    position = p;
    if (whole && position < textsize && IsLineEnd(text[position]))
    {
      // A run goes on after line ends, as it would from one line to the
      // next.
      int after = position;
      while (after < textsize && IsLineEnd(text[after]))
        after++;
      if (after < textsize && accept(CharacterClass(text[after])))
      {
        AddPiece(start);
        position = after;
        continue;
      }
    }
    if (position < textsize)
    {
      TakeToken(start, chars, n);
      return;
    }
    AddPiece(start);
  }
  chars = piece.empty() ? Empty() : piece.data();
  n = (uint32_t)piece.size();
}

namespace
{
// The common numbers read straight: an optional minus and at most nine
// digits (no overflow, so the same as the scanner's "%d"), and an optional
// minus, digits, a dot and digits (read by strtof, as the scanner's "%f"
// does). Anything else goes through the scanner.
template <class UNIT>
bool PlainInteger(const UNIT* t, uint32_t n, int& value)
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

template <class UNIT>
bool PlainFloat(const UNIT* t, uint32_t n, float& value)
{
  char digits[48];
  if (!n || n >= sizeof(digits))
    return false;
  uint32_t c = t[0] == u'-' ? 1 : 0;
  bool dot = false;
  bool digit = false;
  for (uint32_t d = 0; d < n; d++)
  {
    UNIT ch = t[d];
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
template <class UNIT>
bool WordIs(const UNIT* chars, uint32_t n, const char* upper)
{
  for (uint32_t c = 0; c < n; c++)
  {
    if (!upper[c] || XSTRING::Character_ToUpper(chars[c]) != (XCHAR)upper[c])
      return false;
  }
  return !upper[n];
}
// A number the scanner reads by its masks, as 16-bit characters (a number
// holds ASCII characters only).
void SetWork(XSTRING& work, const XCHAR* chars, uint32_t n)
{
  work.Set(chars, (int)n);
}

void SetWork(XSTRING& work, const uint8_t* chars, uint32_t n)
{
  work.Set(chars, (int)n);
}
}  // namespace

template <class UNIT>
bool XFILEJSON::SCANNER<UNIT>::ReadPlainNumber(XFILEJSONVALUE* value)
{
  const UNIT* t = text;
  const int size = textsize;
  const int start = position;
  int p = start;
  if (p < size && t[p] == u'-')
    p++;
  const int first = p;
  uint32_t v = 0;
  while (p < size && t[p] >= u'0' && t[p] <= u'9')
    v = v * 10 + (uint32_t)(t[p++] - u'0');
  int digits = p - first;
  bool dot = p < size && t[p] == u'.';
  if (dot)
  {
    p++;
    while (p < size && t[p] >= u'0' && t[p] <= u'9')
      p++;
  }
  // The run must end here: at a character that takes no part in a number,
  // and not at a line end or the end of the text, where it may go on.
  if (!digits || p >= size || IsLineEnd(t[p]))
    return false;
  int after = CharacterClass(t[p]);
  if (after == CLASS_NUMBER || after == CLASS_NUMBERSPECIAL)
    return false;
  if (dot)
  {
    float f = 0.0f;
    if (!PlainFloat(t + start, (uint32_t)(p - start), f))
      return false;
    Hold(value, XFILEJSONVALUETYPE_NUMBERSPECIAL).floating = f;
  }
  else
  {
    if (digits > 9)
      return false;
    Hold(value, XFILEJSONVALUETYPE_NUMBER).integer = first > start ? -(int)v : (int)v;
  }
  position = p;
  return true;
}

template <class UNIT>
bool XFILEJSON::SCANNER<UNIT>::DecodeContainer(XFILEJSONOBJECT* container, bool isarray, int depth)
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
      // deleted). The list's step is its whole length: it grows once.
      if (!values.Add(decoded[c]))
      {
        delete decoded[c];
        status = false;
      }
    }
    values.SetGrowStep(step);
    decoded.resize(base);
  }
  return status;
}

template <class UNIT>
bool XFILEJSON::SCANNER<UNIT>::DecodeValues(bool isarray, int depth)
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
    XFILEJSONVALUE* value = MakeValue();
    const UNIT* chars;
    uint32_t n;
    if (!isarray)
    {
      if (!FindClass(CLASS_QUOTE) || !ReadString(chars, n))
      {
        delete value;
        return false;
      }
      SetName(value, chars, n);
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
        XFILEJSONOBJECT* object = MakeObject();
        Hold(value, XFILEJSONVALUETYPE_OBJECT).object = object;
        nested = DecodeContainer(object, false, depth + 1);
        break;
      }
      case CLASS_OPENARRAY:
      {
        position++;
        XFILEJSONARRAY* array = MakeArray();
        if (value->hasname)
          SetArrayName(array, value);
        Hold(value, XFILEJSONVALUETYPE_ARRAY).object = array;
        nested = DecodeContainer(array, true, depth + 1);
        break;
      }
      case CLASS_QUOTE:
      {
        ReadString(chars, n);
        SetString(value, chars, n);
        break;
      }
      case CLASS_NUMBER:
      {
        if (ReadPlainNumber(value))
          break;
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
            SetWork(work, chars, n);
            work.UnFormat(u"%f", &f);
          }
          Hold(value, XFILEJSONVALUETYPE_NUMBERSPECIAL).floating = f;
        }
        else
        {
          int i = 0;
          if (!PlainInteger(chars, n, i))
          {
            SetWork(work, chars, n);
            work.UnFormat(u"%d", &i);
          }
          Hold(value, XFILEJSONVALUETYPE_NUMBER).integer = i;
        }
        break;
      }
      case CLASS_OTHER:
      {
        ReadRun([](int characterclass)
                { return characterclass == CLASS_NUMBERSPECIAL || characterclass == CLASS_OTHER; },
                chars, n);
        if (WordIs(chars, n, "TRUE"))
          Hold(value, XFILEJSONVALUETYPE_BOOLEAN).boolean = true;
        else if (WordIs(chars, n, "FALSE"))
          Hold(value, XFILEJSONVALUETYPE_BOOLEAN).boolean = false;
        else
          Hold(value, XFILEJSONVALUETYPE_NULL).integer = 0;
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

bool XFILEJSON::DecodeAllLines()
{
  // The lines are read in place, as one text, and given back as the scanner
  // passes them.
  DeleteRoot();
  bool status = SCANNER<XCHAR>(*this).Decode();
  DeleteAllLines();
  return status;
}

bool XFILEJSON::DecodeBytes(int decodeformat, const uint8_t* data, int size)
{
  DeleteAllLines();
  DeleteRoot();
  // Well-formed UTF-8 is scanned as it stands, each line in place.
  XUTF8LINES utf8(data, size, true);
  if (StartUTF8Lines(utf8, decodeformat))
  {
    SCANNER<uint8_t> scanner(*this);
    // Without a zero byte (which ends its line's text) the lines are the
    // whole text less its line ends.
    if (!std::memchr(data, 0, (size_t)size))
      scanner.ReadWhole(data, size);
    else
      scanner.utf8 = &utf8;
    return scanner.Decode();
  }
  JOINEDLINES source(*this, decodeformat, data, size, true);
  SCANNER<XCHAR> scanner(*this);
  scanner.joined = &source;
  bool status = scanner.Decode();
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
