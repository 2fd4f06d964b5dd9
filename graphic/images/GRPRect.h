// The integer rectangle of the whole system: clip boxes, sub-bitmap and
// scissor rectangles. The rectangle gives x2 and y2 no meaning of its own:
// as a clip box they are the last pixel inside, as a sub-bitmap rectangle
// they are one past the last.
#pragma once

template <class T>
class GRPRECTBASE
{
 public:
  GRPRECTBASE() : x1(0), y1(0), x2(0), y2(0) {}
  GRPRECTBASE(T x1, T y1, T x2, T y2) : x1(x1), y1(y1), x2(x2), y2(y2) {}
  GRPRECTBASE(const GRPRECTBASE& other) = default;
  virtual ~GRPRECTBASE() {}

  GRPRECTBASE& operator=(const GRPRECTBASE& other) = default;

  void Set(T nx1, T ny1, T nx2, T ny2)
  {
    x1 = nx1;
    y1 = ny1;
    x2 = nx2;
    y2 = ny2;
  }

  T x1;
  T y1;
  T x2;
  T y2;
};
