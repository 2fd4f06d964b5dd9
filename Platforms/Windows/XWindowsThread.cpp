#include "XWindowsThread.h"

#include <memory>
#include <new>

#include "host/HostTime.h"

XWINDOWSTHREAD::XWINDOWSTHREAD(int groupid, const XCHAR* name, XTHREADFUNCTION function, void* param)
    : XTHREAD(groupid, name, function, param), abandoned(false)
{
}

XWINDOWSTHREAD::~XWINDOWSTHREAD()
{
  End();
}

bool XWINDOWSTHREAD::Ini(bool run)
{
  if (thread.IsStarted() || abandoned)
    return false;
  if (!run)
    SetStatus(XTHREADSTATUS_STOP);
  else if (!Run(true))
    return false;

  host::ThreadPriority hostpriority = host::ThreadPriority::Normal;
  switch (priority)
  {
    case XTHREADPRIORITY_LOW: hostpriority = host::ThreadPriority::Lowest; break;
    case XTHREADPRIORITY_HIGH: hostpriority = host::ThreadPriority::Highest; break;
    case XTHREADPRIORITY_REALTIME: hostpriority = host::ThreadPriority::TimeCritical; break;
    default: break;
  }

  // The worker holds its own reference to the shared state.
  auto* share = new (std::nothrow) std::shared_ptr<XTHREADSHARED>(shared);
  if (!share)
    return false;
  if (!thread.Start(Worker, share, stacksize, hostpriority))
  {
    delete share;
    SetStatus(XTHREADSTATUS_NONE);
    return false;
  }
  return true;
}

void XWINDOWSTHREAD::Worker(void* arg)
{
  std::unique_ptr<std::shared_ptr<XTHREADSHARED>> holder((std::shared_ptr<XTHREADSHARED>*)arg);
  XTHREADSHARED* state = holder->get();
  if (!state || !state->function)
    return;

  state->started = true;
  for (;;)
  {
    int status = state->status.load();
    if (status == XTHREADSTATUS_EXIT || status == XTHREADSTATUS_END)
      break;
    if (status == XTHREADSTATUS_RUN)
    {
      state->insidefunction = true;
      state->function(state->param);
      state->insidefunction = false;
    }
    host::SleepMilliSeconds(10);
  }
  state->status = XTHREADSTATUS_END;
}

bool XWINDOWSTHREAD::Wait(int milliseconds)
{
  host::SleepMilliSeconds(milliseconds > 0 ? (uint32_t)milliseconds : 1u);
  return true;
}

bool XWINDOWSTHREAD::End()
{
  if (abandoned)
    return false;
  // From the worker itself there is no waiting for its own end: the worker
  // is only asked to leave after the turn it is in.
  if (thread.IsCurrent())
  {
    RequestEnd();
    return false;
  }
  if (GetStatus() == XTHREADSTATUS_END)
  {
    if (thread.IsStarted())
      thread.Join();
    return false;
  }

  SetStatus(XTHREADSTATUS_EXIT);
  if (WaitToEnd(10))
  {
    if (thread.IsStarted())
      thread.Join();
    return true;
  }

  // The function hangs: let the worker go. It holds its own reference to the
  // shared state and touches nothing of this object.
  if (thread.IsStarted())
  {
    thread.Detach();
    abandoned = true;
  }
  return false;
}
