/*
 * Each create slot allocates its XWINDOWS class with non-throwing new and returns null when memory
 * runs out. Each delete slot deletes the object through its base pointer by way of Destroy.
 */
#include "XWindowsFactory.h"

#include <new>

#include "XWindowsConsole.h"
#include "XWindowsDateTime.h"
#include "XWindowsDir.h"
#include "XWindowsFile.h"
#include "XWindowsMutex.h"
#include "XWindowsRand.h"
#include "XWindowsSystem.h"
#include "XWindowsThread.h"
#include "XWindowsTimer.h"

namespace
{
template <typename T>
bool Destroy(T* object)
{
  // Null deletes nothing and reports false; any other pointer is deleted and reports true.
  if (!object)
    return false;
  delete object;
  return true;
}
}  // namespace

XTIMER* XWINDOWSFACTORY::CreateTimer() { return new (std::nothrow) XWINDOWSTIMER(); }
bool XWINDOWSFACTORY::DeleteTimer(XTIMER* timer) { return Destroy(timer); }

// A new date-time already holds the local time, which its constructor reads.
XDATETIME* XWINDOWSFACTORY::CreateDateTime() { return new (std::nothrow) XWINDOWSDATETIME(); }
bool XWINDOWSFACTORY::DeleteDateTime(XDATETIME* datetime) { return Destroy(datetime); }

XRAND* XWINDOWSFACTORY::CreateRand() { return new (std::nothrow) XWINDOWSRAND(); }
bool XWINDOWSFACTORY::DeleteRand(XRAND* rand) { return Destroy(rand); }

XFILE* XWINDOWSFACTORY::Create_File() { return new (std::nothrow) XWINDOWSFILE(); }
bool XWINDOWSFACTORY::Delete_File(XFILE* file) { return Destroy(file); }

XDIR* XWINDOWSFACTORY::Create_Dir() { return new (std::nothrow) XWINDOWSDIR(); }
bool XWINDOWSFACTORY::Delete_Dir(XDIR* dir) { return Destroy(dir); }

XSYSTEM* XWINDOWSFACTORY::CreateSystem() { return new (std::nothrow) XWINDOWSSYSTEM(); }
bool XWINDOWSFACTORY::DeleteSystem(XSYSTEM* system) { return Destroy(system); }

XCONSOLE* XWINDOWSFACTORY::CreateConsole() { return new (std::nothrow) XWINDOWSCONSOLE(); }
bool XWINDOWSFACTORY::DeleteConsole(XCONSOLE* console) { return Destroy(console); }

XMUTEX* XWINDOWSFACTORY::Create_Mutex() { return new (std::nothrow) XWINDOWSMUTEX(); }
bool XWINDOWSFACTORY::Delete_Mutex(XMUTEX* mutex) { return Destroy(mutex); }

XTHREAD* XWINDOWSFACTORY::Create_Thread(int groupid, const XCHAR* name, XTHREADFUNCTION function, void* param)
{
  // The group, name, function and parameter are passed to the thread unchanged.
  return new (std::nothrow) XWINDOWSTHREAD(groupid, name, function, param);
}

bool XWINDOWSFACTORY::Delete_Thread(int groupid, XTHREAD* thread)
{
  // The group id plays no part in the deletion.
  return Destroy(thread);
}
