// Growable array of the framework.
//
// The vector never owns what it holds: DeleteAll and the destructor free the
// vector's own storage only. A vector of pointers deletes the pointed-to
// objects only through DeleteContents.
//
// Storage grows by a fixed step (additive growth). Elements are constructed,
// moved and destroyed one by one, so value classes that are not trivially
// copyable are safe to store.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "XBase.h"
#include "XNodePool.h"

template <typename T>
class XVECTOR
{
 public:
  XVECTOR() { Clean(); }

  XVECTOR(const XVECTOR& other)
  {
    Clean();
    CopyFrom(other);
  }

  XVECTOR& operator=(const XVECTOR& other)
  {
    if (this != &other)
    {
      DestroyElements();
      FreeStorage();
      Clean();
      CopyFrom(other);
    }
    return *this;
  }

  virtual ~XVECTOR()
  {
    DeleteAll();
    Clean();
  }

  // Appends an element. Refused when duplicates are off and an equal element
  // is present, or when the storage cannot grow.
  bool Add(const T& element)
  {
    if (!allowduplicates && IndexOfFirst(element) >= 0) return false;
    if (!Grow()) return false;
    new (storage + count) T(element);
    count++;
    return true;
  }

  // Inserts an element at index (an index past the end appends).
  bool Insert(uint32_t index, const T& element)
  {
    if (index > count) index = count;
    if (!Add(element)) return false;
    for (uint32_t c = count - 1; c > index; c--)
    {
      storage[c] = std::move(storage[c - 1]);
    }
    return Set(index, element);
  }

  // The element, or the zero value when the index is out of range.
  T Get(uint32_t index) const
  {
    if (!storage || index >= count) return T{};
    return storage[index];
  }

  // The element without any check: the caller guarantees index < count.
  T GetUnchecked(uint32_t index) const { return storage[index]; }

  T GetLast() const { return Get(count - 1); }

  bool Set(uint32_t index, const T& element)
  {
    if (index >= count) return false;
    storage[index] = element;
    return true;
  }

  // Exchanges the elements at two indexes; false when either is not below
  // the count.
  bool Swap(uint32_t first, uint32_t second)
  {
    if (first >= count || second >= count) return false;
    if (first != second) std::swap(storage[first], storage[second]);
    return true;
  }

  uint32_t GetSize() const { return count; }

  bool IsEmpty() const { return count == 0; }

  // Index of the LAST equal element, or -1.
  int Find(const T& element) const
  {
    if (!storage) return -1;
    for (uint32_t c = count; c > 0; c--)
    {
      if (storage[c - 1] == element) return static_cast<int>(c - 1);
    }
    return -1;
  }

  // Removes the FIRST equal element.
  bool Delete(const T& element)
  {
    if (!storage) return false;
    int index = IndexOfFirst(element);
    if (index < 0) return false;
    RemoveAt(static_cast<uint32_t>(index));
    return true;
  }

  bool DeleteIndex(uint32_t index)
  {
    if (!storage || index >= count) return false;
    RemoveAt(index);
    return true;
  }

  // Moves the elements after index one place down; the count is left to the
  // caller (the last slot keeps a moved-from element).
  bool ShiftDown(uint32_t index)
  {
    if (count == 0 || index > count - 1) return false;
    for (uint32_t c = index; c + 1 < count; c++)
    {
      storage[c] = std::move(storage[c + 1]);
    }
    return true;
  }

  // Frees the vector's storage. Pointed-to objects are not touched.
  bool DeleteAll()
  {
    if (!storage) return false;
    DestroyElements();
    FreeStorage();
    storage = nullptr;
    capacity = 0;
    count = 0;
    return true;
  }

  // Deletes every pointed-to object (vectors of pointers only); the slot is
  // cleared before its object is deleted. Storage and capacity stay.
  bool DeleteContents()
    requires std::is_pointer_v<T>
  {
    if (count == 0) return false;
    for (uint32_t c = 0; c < count; c++)
    {
      T object = storage[c];
      if (object)
      {
        storage[c] = nullptr;
        delete object;
      }
    }
    count = 0;
    return true;
  }

  void SetAllowDuplicates(bool allow) { allowduplicates = allow; }
  bool GetAllowDuplicates() const { return allowduplicates; }

  void SetGrowStep(uint32_t step) { growstep = step ? step : 1; }
  uint32_t GetGrowStep() const { return growstep; }

  uint32_t GetCapacity() const { return capacity; }

  // Resets every member to its construction value without freeing anything.
  void Clean()
  {
    allowduplicates = true;
    growstep = 10;
    count = 0;
    capacity = 0;
    storage = nullptr;
  }

 private:
  int IndexOfFirst(const T& element) const
  {
    for (uint32_t c = 0; c < count; c++)
    {
      if (storage[c] == element) return static_cast<int>(c);
    }
    return -1;
  }

  void RemoveAt(uint32_t index)
  {
    ShiftDown(index);
    storage[count - 1].~T();
    count--;
  }

  static T* Allocate(uint32_t elements)
  {
    uint64_t bytes = static_cast<uint64_t>(elements) * sizeof(T);
    if (bytes == 0 || bytes > UINT32_MAX) return nullptr;
    if (Pooled(elements)) return static_cast<T*>(XNODEPOOL::AllocateOrNull(bytes));
    if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
    {
      return static_cast<T*>(::operator new(bytes, std::align_val_t(alignof(T)), std::nothrow));
    }
    else
    {
      return static_cast<T*>(::operator new(bytes, std::nothrow));
    }
  }

  // Small lists of pointer-aligned elements take their storage from the
  // node pool: a document's lists are made and freed by the hundred
  // thousand.
  static bool Pooled(uint32_t elements)
  {
    return alignof(T) <= 8 && XNODEPOOL::HoldsStorage(static_cast<uint64_t>(elements) * sizeof(T));
  }

  static void Free(T* block, uint32_t elements)
  {
    if (!block) return;
    if (Pooled(elements))
    {
      XNODEPOOL::Free(block, static_cast<size_t>(elements) * sizeof(T));
      return;
    }
    if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
    {
      ::operator delete(block, std::align_val_t(alignof(T)));
    }
    else
    {
      ::operator delete(block);
    }
  }

  // Makes room for one more element: additive growth by the grow step.
  bool Grow()
  {
    if (capacity != 0 && count < capacity) return true;
    uint64_t newcapacity = static_cast<uint64_t>(count) + growstep;
    if (newcapacity > UINT32_MAX) return false;
    T* block = Allocate(static_cast<uint32_t>(newcapacity));
    if (!block) return false;
    for (uint32_t c = 0; c < count; c++)
    {
      new (block + c) T(std::move(storage[c]));
      storage[c].~T();
    }
    Free(storage, capacity);
    storage = block;
    capacity = static_cast<uint32_t>(newcapacity);
    return true;
  }

  void DestroyElements()
  {
    if constexpr (!std::is_trivially_destructible_v<T>)
    {
      for (uint32_t c = 0; c < count; c++) storage[c].~T();
    }
    count = 0;
  }

  void FreeStorage()
  {
    Free(storage, capacity);
    storage = nullptr;
    capacity = 0;
  }

  void CopyFrom(const XVECTOR& other)
  {
    allowduplicates = other.allowduplicates;
    growstep = other.growstep;
    if (!other.count) return;
    storage = Allocate(other.count);
    if (!storage) return;
    capacity = other.count;
    for (uint32_t c = 0; c < other.count; c++)
    {
      new (storage + c) T(other.storage[c]);
    }
    count = other.count;
  }

  bool allowduplicates;
  uint32_t growstep;
  uint32_t count;
  uint32_t capacity;
  T* storage;
};
