// Doubly linked list of the framework.
//
// The list owns its nodes but never its elements: DeleteAll and the
// destructor free the nodes only; DeleteContents deletes the pointed-to
// elements of a list of pointers and the nodes with them.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>

#include "XBase.h"

template <typename T>
class XLISTDATA
{
 public:
  XLISTDATA() : inuse(false), element(), next(nullptr), previous(nullptr) {}
  explicit XLISTDATA(const T& e) : inuse(false), element(e), next(nullptr), previous(nullptr) {}

  // Clears the node; the element object (for pointers) is not deleted.
  virtual ~XLISTDATA()
  {
    inuse = false;
    element = T{};
    next = nullptr;
    previous = nullptr;
  }

  XLISTDATA(const XLISTDATA&) = delete;
  XLISTDATA& operator=(const XLISTDATA&) = delete;

  bool inuse;
  T element;
  XLISTDATA* next;
  XLISTDATA* previous;
};

template <typename T>
class XLIST
{
 public:
  // Forward iterator over the elements; the end holds no node.
  class XITERATOR
  {
   public:
    explicit XITERATOR(XLISTDATA<T>* n = nullptr) : node(n) {}
    T& operator*() const { return node->element; }
    T* operator->() const { return &node->element; }
    XITERATOR& operator++()
    {
      node = node->next;
      return *this;
    }
    XITERATOR operator++(int)
    {
      XITERATOR old = *this;
      node = node->next;
      return old;
    }
    bool operator==(const XITERATOR& other) const { return node == other.node; }
    bool operator!=(const XITERATOR& other) const { return node != other.node; }
    XLISTDATA<T>* GetNode() const { return node; }

   private:
    XLISTDATA<T>* node;
  };

  XLIST() { Clean(); }

  virtual ~XLIST()
  {
    DeleteAll();
    Clean();
  }

  // A list owns its nodes: copying would share them.
  XLIST(const XLIST&) = delete;
  XLIST& operator=(const XLIST&) = delete;

  // Appends an element; refused when duplicates are off and an equal element
  // is present, or when no node can be allocated.
  virtual bool Add(T element)
  {
    if (!allowduplicates && Find(element) != -1) return false;
    XLISTDATA<T>* node = NewNode(element);
    if (!node) return false;
    if (!last)
    {
      first = node;
      last = node;
    }
    else
    {
      last->next = node;
      node->previous = last;
      last = node;
    }
    count++;
    return true;
  }

  // Links a new node holding the element before the given node (a null node
  // appends). No duplicate test.
  bool InsertBefore(XLISTDATA<T>* node, const T& element)
  {
    XLISTDATA<T>* data = NewNode(element);
    if (!data) return false;
    if (!first)
    {
      first = data;
      last = data;
    }
    else if (!node)
    {
      last->next = data;
      data->previous = last;
      last = data;
    }
    else if (node == first)
    {
      data->next = first;
      first->previous = data;
      first = data;
    }
    else
    {
      data->previous = node->previous;
      data->next = node;
      node->previous->next = data;
      node->previous = data;
    }
    count++;
    return true;
  }

  // Zero-based position of the first equal element, or -1.
  int Find(const T& element) const
  {
    int index = 0;
    for (XLISTDATA<T>* node = first; node; node = node->next, index++)
    {
      if (node->element == element) return index;
    }
    return -1;
  }

  // The element at index, or the zero value when out of range.
  T Get(uint32_t index) const
  {
    if (index >= count) return T{};
    XLISTDATA<T>* node = first;
    for (uint32_t c = 0; c < index && node; c++) node = node->next;
    return node ? node->element : T{};
  }

  uint32_t GetSize() const { return count; }

  bool DeleteIndex(uint32_t index)
  {
    if (index >= count) return false;
    if (count == 1) return DeleteAll();
    if (index == count - 1) return DeleteLast();
    XLISTDATA<T>* node = first;
    if (index == 0)
    {
      first = node->next;
      first->previous = nullptr;
    }
    else
    {
      for (uint32_t c = 0; c < index; c++) node = node->next;
      node->previous->next = node->next;
      node->next->previous = node->previous;
    }
    delete node;
    count--;
    return true;
  }

  bool DeleteLast()
  {
    if (!last) return false;
    if (count == 1) return DeleteAll();
    XLISTDATA<T>* node = last;
    last = node->previous;
    last->next = nullptr;
    delete node;
    count--;
    return true;
  }

  // Frees every node; the elements are not touched.
  bool DeleteAll()
  {
    FreeNodes(false);
    return true;
  }

  // Deletes every pointed-to element (lists of pointers only), then the
  // nodes.
  bool DeleteContents()
    requires std::is_pointer_v<T>
  {
    if (!first) return false;
    FreeNodes(true);
    return true;
  }

  void SetAllowDuplicates(bool allow) { allowduplicates = allow; }

  XLISTDATA<T>* GetFirstNode() const { return first; }
  XLISTDATA<T>* GetLastNode() const { return last; }

  XITERATOR begin() const { return XITERATOR(first); }
  XITERATOR end() const { return XITERATOR(nullptr); }

 protected:
  void Clean()
  {
    allowduplicates = true;
    count = 0;
    first = nullptr;
    last = nullptr;
  }

  // Frees every node from the first on, each one's pointed-to element just
  // before it when elementstoo is set, and leaves the list empty.
  void FreeNodes(bool elementstoo)
  {
    XLISTDATA<T>* node = first;
    while (node)
    {
      XLISTDATA<T>* next = node->next;
      if constexpr (std::is_pointer_v<T>)
      {
        if (elementstoo && node->element) delete node->element;
      }
      delete node;
      node = next;
    }
    first = nullptr;
    last = nullptr;
    count = 0;
  }

  static XLISTDATA<T>* NewNode(const T& element)
  {
    XLISTDATA<T>* node = new (std::nothrow) XLISTDATA<T>(element);
    if (node) node->inuse = true;
    return node;
  }

  bool allowduplicates;
  uint32_t count;
  XLISTDATA<T>* first;
  XLISTDATA<T>* last;
};
