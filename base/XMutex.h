// An operating-system mutex, re-entrant for the thread that holds it: that
// thread may lock it again and must unlock it as many times. Waits have no
// time-out. Made through XFACTORY::Create_Mutex.
#pragma once

#include <atomic>

class XMUTEX
{
 public:
  XMUTEX() : locked(false) {}
  virtual ~XMUTEX() {}

  virtual bool Lock() { return false; }
  virtual bool UnLock() { return false; }

  // A flag, not a count: set by every lock, cleared by every unlock.
  bool IsLock() const { return locked.load(); }

 protected:
  std::atomic<bool> locked;
};
