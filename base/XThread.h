// A worker thread that calls one function per turn and sleeps 10 ms after
// each turn. Made through XFACTORY::Create_Thread, given back through
// XFACTORY::Delete_Thread; the platform class ends the thread first.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "XFactory.h"
#include "XString.h"

enum XTHREADSTATUS
{
  XTHREADSTATUS_NONE = 0,  // created, not started
  XTHREADSTATUS_EXIT = 1,  // end requested
  XTHREADSTATUS_STOP = 2,  // paused
  XTHREADSTATUS_RUN = 3,   // running
  XTHREADSTATUS_END = 4    // ended
};

enum XTHREADPRIORITY
{
  XTHREADPRIORITY_NORMAL = 0,
  XTHREADPRIORITY_LOW = 1,
  XTHREADPRIORITY_NORMALALT = 2,
  XTHREADPRIORITY_HIGH = 3,
  XTHREADPRIORITY_REALTIME = 4
};

// What the owner and the worker routine share. The worker keeps its own
// reference, so a worker abandoned by End (its function hung) never touches
// freed memory even after the thread object is deleted.
struct XTHREADSHARED
{
  XTHREADFUNCTION function = nullptr;
  void* param = nullptr;
  std::atomic<bool> started{false};
  std::atomic<bool> insidefunction{false};
  std::atomic<int> status{XTHREADSTATUS_NONE};
};

class XTHREAD
{
 public:
  XTHREAD(int groupid, const XCHAR* name, XTHREADFUNCTION function, void* param);
  virtual ~XTHREAD();

  // Starts the operating-system thread, running or paused. False when it
  // already runs or cannot be made.
  virtual bool Ini(bool run = true) { return false; }
  // Sleeps the calling thread; 0 counts as 1.
  virtual bool Wait(int milliseconds = 10) { return false; }
  // Stops the thread and waits for it (at most 10 s).
  virtual bool End() { return false; }
  // Waits until the worker has ended; false when seconds run out first.
  virtual bool WaitToEnd(int seconds);

  bool IsRunning() const { return GetStatus() == XTHREADSTATUS_RUN; }
  // run true: status 3 unless already 3; run false: status 2 when 3.
  bool Run(bool run);
  // Asks the worker loop to leave without waiting for it (status 1); false
  // when the thread has already ended.
  bool RequestEnd();

  XTHREADFUNCTION GetFunction() const { return function; }
  void* GetParam() const { return param; }
  int GetGroupID() const { return groupid; }
  XSTRING* GetName() { return &name; }

  XTHREADSTATUS GetStatus() const { return (XTHREADSTATUS)shared->status.load(); }
  bool IsStarted() const { return shared->started.load(); }
  bool IsInFunction() const { return shared->insidefunction.load(); }

  int GetPriority() const { return priority; }
  void SetPriority(int value) { priority = value; }
  uint32_t GetStackSize() const { return stacksize; }
  void SetStackSize(uint32_t size) { stacksize = size; }

 protected:
  void SetStatus(XTHREADSTATUS status) { shared->status.store(status); }

  int groupid;
  XSTRING name;
  XTHREADFUNCTION function;
  void* param;
  int priority;
  uint32_t stacksize;
  std::shared_ptr<XTHREADSHARED> shared;
};
