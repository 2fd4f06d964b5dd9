// The platform factory: every create slot makes the matching XWINDOWS class,
// every delete slot deletes it.
#pragma once

#include "base/XFactory.h"

// Pairs each XFACTORY create slot with a delete slot for the same type. An object from a create
// slot goes to the matching delete slot, which deletes it and returns false only for null.
class XWINDOWSFACTORY : public XFACTORY
{
 public:
  XWINDOWSFACTORY() {}
  ~XWINDOWSFACTORY() override {}

  XTIMER* CreateTimer() override;
  bool DeleteTimer(XTIMER* timer) override;
  XDATETIME* CreateDateTime() override;
  bool DeleteDateTime(XDATETIME* datetime) override;
  XRAND* CreateRand() override;
  bool DeleteRand(XRAND* rand) override;
  XFILE* Create_File() override;
  bool Delete_File(XFILE* file) override;
  XDIR* Create_Dir() override;
  bool Delete_Dir(XDIR* dir) override;
  XSYSTEM* CreateSystem() override;
  bool DeleteSystem(XSYSTEM* system) override;
  XCONSOLE* CreateConsole() override;
  bool DeleteConsole(XCONSOLE* console) override;
  XMUTEX* Create_Mutex() override;
  bool Delete_Mutex(XMUTEX* mutex) override;
  // Delete_Thread ignores its group id; only the pointer is deleted.
  XTHREAD* Create_Thread(int groupid, const XCHAR* name, XTHREADFUNCTION function, void* param) override;
  bool Delete_Thread(int groupid, XTHREAD* thread) override;
};
