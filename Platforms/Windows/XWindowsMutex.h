// Re-entrant mutex over the host's recursive mutex, made with the object.
#pragma once

#include "base/XMutex.h"
#include "host/HostThread.h"

class XWINDOWSMUTEX : public XMUTEX
{
 public:
  XWINDOWSMUTEX() {}
  ~XWINDOWSMUTEX() override {}

  bool Lock() override;
  bool UnLock() override;

 private:
  host::RecursiveMutex mutex;
};
