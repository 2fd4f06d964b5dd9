// Small helpers of the data-I/O classes for their locks and worker threads.
#pragma once

#include "base/XFactory.h"
#include "base/XMutex.h"
#include "base/XThread.h"

// Holds an XMUTEX for a scope; a null mutex is no lock.
class DIOMUTEXLOCK
{
 public:
  explicit DIOMUTEXLOCK(XMUTEX* mutex) : mutex(mutex)
  {
    if(mutex) mutex->Lock();
  }
  ~DIOMUTEXLOCK()
  {
    if(mutex) mutex->UnLock();
  }
  DIOMUTEXLOCK(const DIOMUTEXLOCK&) = delete;
  DIOMUTEXLOCK& operator=(const DIOMUTEXLOCK&) = delete;

 private:
  XMUTEX* mutex;
};

// Ends a worker thread, gives it back to the base factory and clears the
// pointer; false when there was none.
inline bool DIOEndThread(XTHREAD*& thread, int groupid)
{
  if(!thread) return false;
  thread->End();
  if(xfactory) xfactory->Delete_Thread(groupid, thread);
  thread = nullptr;
  return true;
}
