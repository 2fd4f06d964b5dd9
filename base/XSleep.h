// The sleep service. One global instance lives from just after the factory
// is made to just before it goes.
#pragma once

class XSLEEP
{
 public:
  XSLEEP() {}
  virtual ~XSLEEP() {}

  // Sleep the calling thread; the base versions do nothing.
  virtual void Seconds(int n) {}
  virtual void MilliSeconds(int n) {}
  // Waits precisely on the high-resolution counter.
  virtual void MicroSeconds(int n) {}
  virtual void NanoSeconds(int n) {}
};

extern XSLEEP* xsleep;
