// Basic types shared by every part of the framework.
#pragma once

#include <cstddef>
#include <cstdint>

// One 16-bit code unit of a framework string. Characters outside the 16-bit
// range get no special treatment.
typedef char16_t XCHAR;

// Frees a pointer made with new and clears it.
template <typename T>
inline void XDELETE(T*& ptr)
{
  delete ptr;
  ptr = nullptr;
}

// Frees an array made with new[] and clears it.
template <typename T>
inline void XDELETEARRAY(T*& ptr)
{
  delete[] ptr;
  ptr = nullptr;
}
