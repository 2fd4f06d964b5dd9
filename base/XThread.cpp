/*
 * Handles the platform-independent part of the worker thread: status changes use atomic
 * compare-exchange on the shared block, so owner and worker never overwrite each other's
 * transitions, and the wait for the worker to end is bounded, timed by a factory timer or the
 * steady clock.
 */
#include "XThread.h"

#include <chrono>
#include <thread>

#include "XTimer.h"

XTHREAD::XTHREAD(int groupid, const XCHAR* name, XTHREADFUNCTION function, void* param)
    : groupid(groupid), function(function), param(param), priority(XTHREADPRIORITY_NORMAL), stacksize(0),
      shared(std::make_shared<XTHREADSHARED>())
{
  if (name)
    this->name.Set(name);
  shared->function = function;
  shared->param = param;
}

XTHREAD::~XTHREAD()
{
}

bool XTHREAD::Run(bool run)
{
  if (run)
  {
    int current = shared->status.load();
    // compare_exchange_weak may fail spuriously and reloads current, hence the loop; false only
    // when already RUN, so any other status, even END, becomes RUN.
    while (current != XTHREADSTATUS_RUN)
    {
      if (shared->status.compare_exchange_weak(current, XTHREADSTATUS_RUN))
        return true;
    }
    return false;
  }
  int running = XTHREADSTATUS_RUN;
  // Only RUN becomes STOP; any other status stays and gives false.
  return shared->status.compare_exchange_strong(running, XTHREADSTATUS_STOP);
}

bool XTHREAD::RequestEnd()
{
  int current = shared->status.load();
  // Any status but END, including NONE or STOP, is replaced by EXIT.
  while (current != XTHREADSTATUS_END)
  {
    if (shared->status.compare_exchange_weak(current, XTHREADSTATUS_EXIT))
      return true;
  }
  return false;
}

bool XTHREAD::WaitToEnd(int seconds)
{
  // An unstarted thread has no worker to wait for, so it is marked ended at once.
  if (!shared->started.load())
  {
    SetStatus(XTHREADSTATUS_END);
    return true;
  }
  // Without a factory the wait still has to be bounded and real: answering
  // at once would let the owner free what a running worker still uses.
  XTIMER* timer = nullptr;
  if (xfactory)
  {
    timer = xfactory->CreateTimer();
    if (!timer)
      return false;
  }
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&]() -> uint32_t {
    if (timer)
      return timer->GetMeasureSeconds();
    return (uint32_t)std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
  };

  bool ended = true;
  while (GetStatus() != XTHREADSTATUS_END)
  {
    // A platform without its own sleep still must not spin.
    if (!Wait(10))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // With seconds 0 the loop leaves after one sleep.
    if (elapsed() >= (uint32_t)seconds)
    {
      // Re-read so a worker that ended during the last sleep still counts as ended.
      ended = GetStatus() == XTHREADSTATUS_END;
      break;
    }
  }
  if (timer)
    xfactory->DeleteTimer(timer);
  return ended;
}
