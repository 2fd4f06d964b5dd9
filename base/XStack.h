// Stack of the framework over a vector: the top is the vector's last element.
#pragma once

#include "XVector.h"

template <typename T>
class XSTACK
{
 public:
  XSTACK() {}
  virtual ~XSTACK() {}

  bool Push(const T& element) { return stack.Add(element); }

  // The top element, or the zero value when the stack is empty.
  T GetTop() const { return stack.Get(stack.GetSize() - 1); }

  // Takes the top element off and returns it (the zero value when empty).
  // The last slot itself is removed, so a stack holding equal elements keeps
  // the ones below the top in place.
  T Pop()
  {
    T top = GetTop();
    if (stack.GetSize()) stack.DeleteIndex(stack.GetSize() - 1);
    return top;
  }

 protected:
  XVECTOR<T> stack;
};
