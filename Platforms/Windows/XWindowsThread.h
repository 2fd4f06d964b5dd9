// Worker thread over a host thread: one call of the function per turn,
// 10 ms of sleep after each turn.
#pragma once

#include "base/XThread.h"
#include "host/HostThread.h"

class XWINDOWSTHREAD : public XTHREAD
{
 public:
  XWINDOWSTHREAD(int groupid, const XCHAR* name, XTHREADFUNCTION function, void* param);
  // Ends the worker first.
  ~XWINDOWSTHREAD() override;

  bool Ini(bool run = true) override;
  bool Wait(int milliseconds = 10) override;
  // True when the worker ended. A worker whose function does not return
  // within 10 s is let go: End answers false, and the worker keeps its own
  // share of the thread state, so it may outlive this object safely.
  bool End() override;

 private:
  static void Worker(void* arg);

  host::Thread thread;
  bool abandoned;
};
