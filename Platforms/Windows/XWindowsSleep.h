// Sleep service over the host's sleeps.
#pragma once

#include "base/XSleep.h"

class XWINDOWSSLEEP : public XSLEEP
{
 public:
  XWINDOWSSLEEP() {}
  ~XWINDOWSSLEEP() override {}

  void Seconds(int n) override;
  void MilliSeconds(int n) override;
  // Sleeps for the bulk and spins only for the last stretch.
  void MicroSeconds(int n) override;
};
