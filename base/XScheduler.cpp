// Timed tasks and the scheduler's thread.
#include "XScheduler.h"

#include <new>

#include "XFactory.h"
#include "XMutex.h"
#include "XPublisher.h"
#include "XSleep.h"
#include "XThread.h"
#include "XTimer.h"

XSCHEDULERTASK::XSCHEDULERTASK(XSCHEDULER* scheduler)
    : scheduler(scheduler),
      timer(nullptr),
      id(0),
      active(false),
      startimmediatelly(false),
      nruns(0),
      nrepeatleft(0),
      nrepeat(0),
      inwindow(false),
      weekdaysmask(0)
{
  // Without a factory the task has no timer, and Check then never lets an interval wait pass.
  if (xfactory) timer = xfactory->CreateTimer();
}

XSCHEDULERTASK::~XSCHEDULERTASK()
{
  if (timer && xfactory) xfactory->DeleteTimer(timer);
  timer = nullptr;
}

bool XSCHEDULERTASK::SetNRepeat(int runs, XDATETIME* intervaltime)
{
  // Any negative count becomes -1, the endless marker: Check never decrements an nrepeatleft of
  // -1, and nrepeat becomes the largest uint32_t.
  if (runs < 0) runs = -1;
  nrepeat = static_cast<uint32_t>(runs);
  nrepeatleft = runs;
  if (intervaltime) interval = *intervaltime;
  return true;
}

bool XSCHEDULERTASK::SetNRepeat(int runs, uint64_t intervalmilliseconds)
{
  XDATETIME duration;
  // Only whole seconds are kept: 1500 ms gives an interval of 1 s, and 999 ms gives 0 s.
  duration.SetDateFromSeconds(intervalmilliseconds / 1000, true);
  return SetNRepeat(runs, &duration);
}

void XSCHEDULERTASK::SetTimeLimits(XDATETIME* starttime, XDATETIME* endtime)
{
  if (starttime) start = *starttime;
  if (endtime) end = *endtime;
}

bool XSCHEDULERTASK::Check(XDATETIME* now, XTIMER* tasktimer)
{
  if (!now) return false;
  uint64_t seconds = now->GetSecondsFromDate(true);

  // An invalid start or end date is no bound, and inwindow is only updated by the bounds that are
  // set.
  if (start.IsValidDate())
  {
    if (seconds >= start.GetSecondsFromDate(true))
    {
      inwindow = true;
    }
    else
    {
      // Before the window the interval has not begun.
      inwindow = false;
      // Resetting on every check before the window opens makes the first interval count from about
      // the moment the window opens.
      if (tasktimer) tasktimer->Reset();
      return false;
    }
  }

  if (end.IsValidDate())
  {
    if (seconds <= end.GetSecondsFromDate(true))
    {
      inwindow = true;
    }
    else
    {
      inwindow = false;
      return false;
    }
  }

  // Example: mask 0x3E has bits 1 to 5 set, Monday to Friday; on a Sunday (day 0) bit 0 is clear,
  // so the task is not due.
  if (weekdaysmask && !(weekdaysmask & (1 << now->GetDayOfWeek())))
  {
    // An excluded day: the interval begins again on the next allowed day.
    if (tasktimer) tasktimer->Reset();
    return false;
  }

  // Once the runs are used up, a count of 0 stays 0 and the task is never due again.
  if (!nrepeatleft) return false;

  // The interval wait is skipped for the first run of a start-immediately task, and also when no
  // valid interval is set; in that case the task is due on every check.
  if (!(startimmediatelly && !nruns) && interval.IsValidDate())
  {
    if (!tasktimer) return false;
    uint64_t intervalseconds = interval.GetSecondsFromDate(true);
    // An interval longer than a 32-bit count of seconds can hold makes the task never due.
    if (intervalseconds > UINT32_MAX) return false;
    if (tasktimer->GetMeasureSeconds() < static_cast<uint32_t>(intervalseconds)) return false;
  }

  if (nrepeatleft != -1) nrepeatleft--;
  // The timer restarts at each run, so the next interval is measured from this run.
  if (tasktimer) tasktimer->Reset();
  nruns++;
  return true;
}

XSCHEDULER::XSCHEDULER()
    : mutex(nullptr), thread(nullptr), timer(nullptr), running(false), datetime(nullptr), indextask(0)
{
  // Registering in the constructor lets observers subscribe before Ini, since subscribing needs a
  // registered type.
  if (xfactory) timer = xfactory->CreateTimer();
  RegisterEvent(XEVENT_TYPE_SCHEDULER);
}

XSCHEDULER::~XSCHEDULER()
{
  DeRegisterEvent(XEVENT_TYPE_SCHEDULER);
  End();
  if (timer && xfactory) xfactory->DeleteTimer(timer);
  timer = nullptr;
}

void XSCHEDULER::Lock()
{
  if (mutex) mutex->Lock();
}

void XSCHEDULER::UnLock()
{
  if (mutex) mutex->UnLock();
}

bool XSCHEDULER::Ini()
{
  XFACTORY* factory = xfactory;
  if (!factory) return false;
  // A second start would lose the running thread.
  if (thread || mutex || datetime) return false;

  mutex = factory->Create_Mutex();
  datetime = factory->CreateDateTime();
  if (mutex && datetime)
  {
    thread = factory->Create_Thread(XSCHEDULER_THREADGROUP, u"XSCHEDULER::Ini", ThreadFunction, this);
  }
  if (thread)
  {
    // Set before the thread starts, so its first turn is not stopped by the running check.
    running = true;
    if (thread->Ini(true)) return true;
    running = false;
  }

  // Give back whatever was taken, so that a later start can try again.
  if (thread) factory->Delete_Thread(XSCHEDULER_THREADGROUP, thread);
  if (mutex) factory->Delete_Mutex(mutex);
  if (datetime) factory->DeleteDateTime(datetime);
  thread = nullptr;
  mutex = nullptr;
  datetime = nullptr;
  return false;
}

bool XSCHEDULER::End()
{
  // Cleared first, so any turn that starts from now on returns before it touches the tasks.
  running = false;
  XFACTORY* factory = xfactory;
  if (thread)
  {
    thread->End();
    if (factory) factory->Delete_Thread(XSCHEDULER_THREADGROUP, thread);
    thread = nullptr;
  }
  // The tasks are deleted while the mutex still exists, so their deletion is still done under the
  // lock.
  DeleteAllTasks();
  if (mutex)
  {
    if (factory) factory->Delete_Mutex(mutex);
    mutex = nullptr;
  }
  if (datetime)
  {
    if (factory) factory->DeleteDateTime(datetime);
    datetime = nullptr;
  }
  indextask = 0;
  return true;
}

bool XSCHEDULER::AddTask(XSCHEDULERTASK* task)
{
  if (!task) return false;
  Lock();
  // A task held twice would be deleted twice.
  bool result = false;
  if (tasks.Find(task) < 0)
  {
    // The timer restarts when the task is added, so its interval counts from the moment it joins.
    if (task->GetTimer()) task->GetTimer()->Reset();
    result = tasks.Add(task);
  }
  UnLock();
  return result;
}

XSCHEDULERTASK* XSCHEDULER::GetTask(uint32_t index)
{
  Lock();
  XSCHEDULERTASK* task = tasks.Get(index);
  UnLock();
  return task;
}

XSCHEDULERTASK* XSCHEDULER::GetTaskByID(uint32_t id)
{
  // Without a mutex the scheduler has not started, or has ended, and lookups and deletions refuse.
  if (!mutex) return nullptr;
  XSCHEDULERTASK* found = nullptr;
  Lock();
  for (uint32_t c = 0; c < tasks.GetSize(); c++)
  {
    XSCHEDULERTASK* task = tasks.GetUnchecked(c);
    if (task && task->GetID() == id)
    {
      found = task;
      break;
    }
  }
  UnLock();
  return found;
}

bool XSCHEDULER::DeleteTask(uint32_t index)
{
  if (!mutex) return false;
  Lock();
  XSCHEDULERTASK* task = tasks.Get(index);
  bool result = false;
  // An index past the end gives null from Get, and nothing is deleted.
  if (task && tasks.DeleteIndex(index))
  {
    delete task;
    result = true;
  }
  UnLock();
  return result;
}

bool XSCHEDULER::DeleteTaskByID(uint32_t id)
{
  if (!mutex) return false;
  Lock();
  bool result = false;
  for (uint32_t c = 0; c < tasks.GetSize(); c++)
  {
    XSCHEDULERTASK* task = tasks.GetUnchecked(c);
    if (task && task->GetID() == id)
    {
      tasks.DeleteIndex(c);
      delete task;
      result = true;
      break;
    }
  }
  UnLock();
  return result;
}

bool XSCHEDULER::DeleteAllTasks()
{
  Lock();
  bool result = !tasks.IsEmpty();
  if (result)
  {
    tasks.DeleteContents();
    tasks.DeleteAll();
  }
  UnLock();
  return result;
}

void XSCHEDULER::ThreadFunction(void* param)
{
  XSCHEDULER* scheduler = static_cast<XSCHEDULER*>(param);
  if (!scheduler || !scheduler->mutex || !scheduler->datetime) return;

  // Each turn waits 10 ms first. With three tasks, one cycle is four turns (indices 0, 1 and 2,
  // then the wrap), so a task is checked at best about every 40 ms.
  if (xsleep) xsleep->MilliSeconds(10);

  if (!scheduler->running) return;

  scheduler->Lock();
  XSCHEDULERTASK* task = scheduler->tasks.Get(scheduler->indextask);
  if (!task)
  {
    // Past the last task: the next turn starts the cycle again.
    scheduler->indextask = 0;
    scheduler->UnLock();
    return;
  }

  scheduler->datetime->Read();
  // Check runs only for active tasks and under the lock, since it reads the shared date-time and
  // counts the run.
  bool due = task->IsActive() && task->Check(scheduler->datetime, task->GetTimer());
  scheduler->indextask++;
  scheduler->UnLock();

  // Posted after the lock is released; the event points at the scheduler's shared date-time, which
  // is valid only during the delivery.
  if (due)
  {
    XSCHEDULERXEVENT event(scheduler, task, scheduler->datetime);
    scheduler->PostEvent(&event);
  }
}
