// Random generator over the runtime library's process-wide generator.
#pragma once

#include <cstdlib>

class XRAND
{
 public:
  XRAND() {}
  virtual ~XRAND() {}

  // Seeds the process-wide generator.
  virtual bool Ini() = 0;

  // A value in 0 .. n-1; 0 when n is not positive.
  virtual int MaxElements(int n)
  {
    if (n <= 0)
      return 0;
    return Draw() % n;
  }

  // A value in 0 .. max; 0 when max is negative.
  virtual int Max(int max)
  {
    if (max < 0)
      return 0;
    return (int)((long long)Draw() % ((long long)max + 1));
  }

  // A value in min .. max, both ends included; min when max is below min.
  virtual int Between(int min, int max)
  {
    if (max < min)
      return min;
    return (int)(min + (long long)Draw() % ((long long)max - min + 1));
  }

 protected:
  // One non-negative draw of the generator.
  virtual int Draw() { return rand(); }
};
