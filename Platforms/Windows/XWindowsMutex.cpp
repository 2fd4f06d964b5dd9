/*
 * Locks and unlocks the host recursive mutex, keeping locked in step.
 */
#include "XWindowsMutex.h"

bool XWINDOWSMUTEX::Lock()
{
  if (!mutex.IsValid() || !mutex.Lock())
    return false;
  locked = true;
  return true;
}

bool XWINDOWSMUTEX::UnLock()
{
  if (!mutex.IsValid() || !mutex.Unlock())
    return false;
  locked = false;
  return true;
}
