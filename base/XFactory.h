// The abstract platform factory: the one source of timers, date-times,
// random generators, files, folders, system services, consoles, mutexes and
// threads. The platform layer supplies the concrete factory.
#pragma once

#include "XBase.h"

class XTIMER;
class XDATETIME;
class XRAND;
class XFILE;
class XDIR;
class XSYSTEM;
class XCONSOLE;
class XMUTEX;
class XTHREAD;

// A thread function: called once per turn with the thread's parameter.
typedef void (*XTHREADFUNCTION)(void* param);

// Every object a create operation returns belongs to the caller, which gives
// it back through the matching delete operation of the same factory. The base
// class creates nothing (null) and deletes nothing (false).
class XFACTORY
{
 public:
  XFACTORY();
  virtual ~XFACTORY();

  virtual XTIMER* CreateTimer();
  virtual bool DeleteTimer(XTIMER* timer);

  virtual XDATETIME* CreateDateTime();
  virtual bool DeleteDateTime(XDATETIME* datetime);

  virtual XRAND* CreateRand();
  virtual bool DeleteRand(XRAND* rand);

  virtual XFILE* Create_File();
  virtual bool Delete_File(XFILE* file);

  virtual XDIR* Create_Dir();
  virtual bool Delete_Dir(XDIR* dir);

  virtual XSYSTEM* CreateSystem();
  virtual bool DeleteSystem(XSYSTEM* system);

  virtual XCONSOLE* CreateConsole();
  virtual bool DeleteConsole(XCONSOLE* console);

  virtual XMUTEX* Create_Mutex();
  virtual bool Delete_Mutex(XMUTEX* mutex);

  // A thread, not started. name is by convention "CLASS::Method".
  virtual XTHREAD* Create_Thread(int groupid, const XCHAR* name, XTHREADFUNCTION function, void* param);
  virtual bool Delete_Thread(int groupid, XTHREAD* thread);

  // True when the hardware stores multi-byte values least significant
  // byte first; set once at start-up.
  bool HardwareUseLittleEndian() const { return hardwareuselittleendian; }
  void SetHardwareUseLittleEndian(bool little) { hardwareuselittleendian = little; }

 private:
  bool hardwareuselittleendian;
};

// The process's factory: created first at start-up, deleted last at
// shut-down. Null outside that span; users treat null as failure.
extern XFACTORY* xfactory;
