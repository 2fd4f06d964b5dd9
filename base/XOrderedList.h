// List that keeps its elements in the order its comparator gives.
#pragma once

#include <type_traits>

#include "XList.h"

// Decides where a candidate goes in an ordered list: Compare answers 0 when
// the candidate must not be stored, 1 when it goes before the listed element,
// and any other value to go on to the next listed element.
template <typename X>
class XCOMPARATOR
{
 public:
  virtual ~XCOMPARATOR() {}
  virtual int Compare(X* candidate, X* listed) = 0;
};

template <typename T, typename COMPARATOR>
class XORDEREDLIST : public XLIST<T>
{
 public:
  XORDEREDLIST() { Ini(); }
  virtual ~XORDEREDLIST() {}

  // Inserts the element before the first listed element the comparator
  // places it before; appends (with the list's duplicate test) otherwise.
  bool Add(T element) override
  {
    for (XLISTDATA<T>* node = this->first; node; node = node->next)
    {
      int result = comparator.Compare(element, node->element);
      if (result == 0) return false;
      if (result == 1) return this->InsertBefore(node, element);
    }
    return XLIST<T>::Add(element);
  }

  COMPARATOR comparator;

 protected:
  virtual void Ini() {}
};
