// Random generator over the runtime library's process-wide generator,
// reseeded with the current time by every new object.
#pragma once

#include "base/XRand.h"

class XWINDOWSRAND : public XRAND
{
 public:
  XWINDOWSRAND() { Ini(); }
  ~XWINDOWSRAND() override {}

  bool Ini() override;

 protected:
  int Draw() override;
};
