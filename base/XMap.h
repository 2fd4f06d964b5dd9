// Map of the framework held as two parallel vectors (keys, values).
//
// Both vectors refuse duplicates, so keys are unique and so are values: the
// same value cannot be stored under two keys. Searches are linear. The map
// owns nothing: DeleteKeyContents / DeleteElementContents delete pointed-to
// objects explicitly.
#pragma once

#include "XVector.h"

template <typename K, typename V>
class XMAP
{
 public:
  XMAP()
  {
    keys.SetAllowDuplicates(false);
    values.SetAllowDuplicates(false);
  }

  virtual ~XMAP() {}

  // Adds an entry. Refused when the key, or the value, is already stored.
  bool Add(const K& key, const V& value)
  {
    if (!keys.Add(key)) return false;
    if (!values.Add(value))
    {
      // The key just added is the last one; an equal key stored before it
      // (keys that allow duplicates) must stay paired with its value.
      keys.DeleteIndex(keys.GetSize() - 1);
      return false;
    }
    return true;
  }

  // Index of the key, searched from the last entry backwards, or -1.
  int Find(const K& key) const { return keys.Find(key); }

  // The value stored under the key, or the zero value.
  V Get(const K& key) const
  {
    int index = Find(key);
    if (index == -1) return V{};
    return values.GetUnchecked(static_cast<uint32_t>(index));
  }

  // Replaces the value stored under the key (the entry Find gives). False
  // when the key is absent, or when the value is already stored under
  // another key and the values refuse duplicates.
  bool Set(const K& key, const V& value)
  {
    int index = Find(key);
    if (index == -1) return false;
    if (!values.GetAllowDuplicates())
    {
      int stored = values.Find(value);
      if (stored != -1 && stored != index) return false;
    }
    return values.Set(static_cast<uint32_t>(index), value);
  }

  // Removes every entry stored under the key; false when there is none.
  bool Delete(const K& key)
  {
    return DeleteMatching([&](uint32_t index) { return keys.GetUnchecked(index) == key; });
  }

  // Removes every entry holding both this key and this value; false when
  // there is none.
  bool Delete(const K& key, const V& value)
  {
    return DeleteMatching([&](uint32_t index)
                          { return keys.GetUnchecked(index) == key && values.GetUnchecked(index) == value; });
  }

  K GetKey(uint32_t index) const { return keys.Get(index); }
  V GetElement(uint32_t index) const { return values.Get(index); }

  uint32_t GetSize() const { return keys.GetSize(); }
  bool IsEmpty() const { return keys.GetSize() == 0; }

  // Frees both vectors' storage; false for a map that never stored anything.
  bool DeleteAll()
  {
    if (!keys.DeleteAll()) return false;
    return values.DeleteAll();
  }

  bool DeleteKeyContents()
    requires std::is_pointer_v<K>
  {
    return keys.DeleteContents();
  }

  bool DeleteElementContents()
    requires std::is_pointer_v<V>
  {
    return values.DeleteContents();
  }

  void SetAllowDuplicates(bool allow)
  {
    keys.SetAllowDuplicates(allow);
    values.SetAllowDuplicates(allow);
  }

  // The two parallel vectors; an entry removed by index is removed from
  // both with DeleteIndex.
  XVECTOR<K> keys;
  XVECTOR<V> values;

 private:
  // Removes the entries whose index the test accepts, from the last one down
  // so that the indexes still to be tested do not move.
  template <typename TEST>
  bool DeleteMatching(TEST matches)
  {
    bool removed = false;
    for (uint32_t c = keys.GetSize(); c > 0; c--)
    {
      if (!matches(c - 1)) continue;
      keys.DeleteIndex(c - 1);
      values.DeleteIndex(c - 1);
      removed = true;
    }
    return removed;
  }
};
