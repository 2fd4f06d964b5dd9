/*
 * Stores owned key and value texts in one map and looks keys up by a linear scan. Set either
 * overwrites the value in place or appends new copies of both texts.
 */
#include "GRPUserDataContainer.h"

#include <new>

int GRPUSERDATACONTAINER::FindKey(const XCHAR* key) const
{
  if (!key) return -1;
  for (uint32_t c = 0; c < values.GetSize(); c++)
  {
    XSTRING* k = values.GetKey(c);
    // The index of the first match is returned; -1 when there is none or the key is null.
    if (k && k->Compare(key, false) == 0) return static_cast<int>(c);
  }
  return -1;
}

XSTRING* GRPUSERDATACONTAINER::Get(const XCHAR* key)
{
  const int index = FindKey(key);
  if (index < 0) return nullptr;
  return values.GetElement(static_cast<uint32_t>(index));
}

bool GRPUSERDATACONTAINER::Set(const XCHAR* key, const XCHAR* value)
{
  if (!key) return false;
  const int index = FindKey(key);
  if (index >= 0)
  {
    XSTRING* existing = values.GetElement(static_cast<uint32_t>(index));
    return existing && existing->Set(value ? value : u"");
  }
  XSTRING* k = new (std::nothrow) XSTRING(key);
  XSTRING* v = new (std::nothrow) XSTRING(value ? value : u"");
  // On any failure both new texts are deleted (delete of null does nothing), so the map stays
  // unchanged.
  if (!k || !v || !values.Add(k, v))
  {
    delete k;
    delete v;
    return false;
  }
  return true;
}

void GRPUSERDATACONTAINER::CopyFrom(GRPUSERDATACONTAINER* other)
{
  // A copy into itself is caught first, since Clean would empty the source before it is read.
  if (other == this) return;
  Clean();
  if (!other) return;
  for (uint32_t c = 0; c < other->values.GetSize(); c++)
  {
    XSTRING* k = other->values.GetKey(c);
    XSTRING* v = other->values.GetElement(c);
    if (k) Set(k->Get(), v ? v->Get() : u"");
  }
}

void GRPUSERDATACONTAINER::Clean()
{
  values.DeleteKeyContents();
  values.DeleteElementContents();
  values.DeleteAll();
}
