// The operating-system mutexes of scenes and passes: made and given back
// through the platform factory, and held for a scope. Without a factory (or
// when it gives no mutex) the owner runs unlocked.
#pragma once

#include "base/XFactory.h"
#include "base/XMutex.h"

class GRPRENDERLOCK
{
 public:
  GRPRENDERLOCK() : mutex(xfactory ? xfactory->Create_Mutex() : nullptr) {}
  ~GRPRENDERLOCK()
  {
    if (!mutex) return;
    if (xfactory) xfactory->Delete_Mutex(mutex);
    else delete mutex;
  }
  GRPRENDERLOCK(const GRPRENDERLOCK&) = delete;
  GRPRENDERLOCK& operator=(const GRPRENDERLOCK&) = delete;

  bool Lock() { return mutex ? mutex->Lock() : true; }
  bool UnLock() { return mutex ? mutex->UnLock() : true; }

 private:
  XMUTEX* mutex;
};

// Calls the owner's Lock now and its UnLock at the end of the scope; a null
// owner is not locked.
template <typename OWNER>
class GRPSCOPEDLOCK
{
 public:
  explicit GRPSCOPEDLOCK(OWNER* owner) : owner(owner)
  {
    if (owner) owner->Lock();
  }
  ~GRPSCOPEDLOCK()
  {
    if (owner) owner->UnLock();
  }
  GRPSCOPEDLOCK(const GRPSCOPEDLOCK&) = delete;
  GRPSCOPEDLOCK& operator=(const GRPSCOPEDLOCK&) = delete;

 private:
  OWNER* owner;
};
