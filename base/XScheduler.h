// Timed tasks.
//
// Each XSCHEDULERTASK says when it is due (a date window, days of the week,
// an interval, a number of runs). The scheduler's thread visits the tasks one
// after another, one per turn, and for each task that is due posts an
// XSCHEDULERXEVENT to the observers subscribed to the scheduler. The observer
// does the work in its HandleEvent, on the scheduler's thread; the task list
// lock is released before the post, so a handler may add or delete tasks.
#pragma once

#include <atomic>
#include <cstdint>

#include "XBase.h"
#include "XDateTime.h"
#include "XEvent.h"
#include "XSubject.h"
#include "XVector.h"

class XMUTEX;
class XTHREAD;
class XTIMER;
class XSCHEDULER;

// The event type (and family) of the scheduler's posts.
#define XEVENT_TYPE_SCHEDULER 0xF000u

// Group id of the scheduler's thread.
#define XSCHEDULER_THREADGROUP 3

class XSCHEDULERTASK
{
 public:
  // The scheduler given is only kept for the task's owner.
  explicit XSCHEDULERTASK(XSCHEDULER* scheduler);
  virtual ~XSCHEDULERTASK();
  XSCHEDULERTASK(const XSCHEDULERTASK&) = delete;
  XSCHEDULERTASK& operator=(const XSCHEDULERTASK&) = delete;

  XSCHEDULER* GetScheduler() const { return scheduler; }

  // Measures the time since the task last ran (null without a factory).
  XTIMER* GetTimer() const { return timer; }

  uint32_t GetID() const { return id; }
  void SetID(uint32_t number) { id = number; }

  // May be switched while the scheduler runs.
  bool IsActive() const { return active.load(); }
  void SetIsActive(bool on) { active = on; }

  // The first run does not wait for the interval.
  bool IsStartImmediatelly() const { return startimmediatelly; }
  void SetIsStartImmediatelly(bool on) { startimmediatelly = on; }

  // Bit 0 Sunday, bit 1 Monday ... bit 6 Saturday; 0 means every day.
  uint8_t GetWeekDaysMask() const { return weekdaysmask; }
  void SetWeekDaysMask(uint8_t mask) { weekdaysmask = mask; }

  int GetNRuns() const { return nruns; }
  int GetNRepeatLeft() const { return nrepeatleft; }
  uint32_t GetNRepeat() const { return nrepeat; }
  bool IsInWindow() const { return inwindow; }

  XDATETIME& GetInterval() { return interval; }
  XDATETIME& GetStart() { return start; }
  XDATETIME& GetEnd() { return end; }

  // runs below 0 mean without end. The interval, when given, is a duration:
  // a date-time counted from the calendar origin (zero seconds).
  bool SetNRepeat(int runs, XDATETIME* intervaltime = nullptr);
  // The same with the interval in milliseconds, kept as whole seconds.
  bool SetNRepeat(int runs, uint64_t intervalmilliseconds);

  // Copies each limit that is given; an invalid date means no limit.
  void SetTimeLimits(XDATETIME* starttime, XDATETIME* endtime);

  // True when the task is due at now (and counts the run).
  virtual bool Check(XDATETIME* now, XTIMER* tasktimer);

 private:
  XSCHEDULER* scheduler;
  XTIMER* timer;
  uint32_t id;
  std::atomic<bool> active;
  bool startimmediatelly;
  int nruns;
  int nrepeatleft;
  uint32_t nrepeat;
  XDATETIME interval;
  XDATETIME start;
  XDATETIME end;
  bool inwindow;
  uint8_t weekdaysmask;
};

class XSCHEDULER : public XSUBJECT
{
 public:
  // Registers the scheduler's event type.
  XSCHEDULER();
  // Deregisters the event type, ends the thread and deletes the tasks.
  ~XSCHEDULER() override;
  XSCHEDULER(const XSCHEDULER&) = delete;
  XSCHEDULER& operator=(const XSCHEDULER&) = delete;

  // Takes the lock and the date-time and starts the thread.
  bool Ini();
  // Ends the thread (waiting for it up to 10 s), deletes every task and gives
  // the lock and the date-time back. Must not be called from a handler of
  // the scheduler's own events.
  bool End();

  bool IsRunning() const { return running.load(); }

  // The scheduler owns an added task; false for null or a task it already
  // holds.
  bool AddTask(XSCHEDULERTASK* task);
  XSCHEDULERTASK* GetTask(uint32_t index);
  XSCHEDULERTASK* GetTaskByID(uint32_t id);
  bool DeleteTask(uint32_t index);
  bool DeleteTaskByID(uint32_t id);
  bool DeleteAllTasks();

  // One turn of the scheduler's thread: checks the next task.
  static void ThreadFunction(void* param);

 private:
  void Lock();
  void UnLock();

  XMUTEX* mutex;
  XTHREAD* thread;
  XTIMER* timer;
  std::atomic<bool> running;
  XDATETIME* datetime;
  XVECTOR<XSCHEDULERTASK*> tasks;
  uint32_t indextask;
};

// Posted for a task that is due. The pointers are valid during the delivery
// only.
class XSCHEDULERXEVENT : public XEVENT
{
 public:
  XSCHEDULERXEVENT(XSCHEDULER* scheduler, XSCHEDULERTASK* task, XDATETIME* datetime)
      : XEVENT(scheduler, XEVENT_TYPE_SCHEDULER, XEVENT_TYPE_SCHEDULER),
        scheduler(scheduler),
        task(task),
        datetime(datetime)
  {
  }

  XSCHEDULER* GetScheduler() const { return scheduler; }
  XSCHEDULERTASK* GetTask() const { return task; }
  XDATETIME* GetDateTime() const { return datetime; }

 private:
  XSCHEDULER* scheduler;
  XSCHEDULERTASK* task;
  XDATETIME* datetime;
};
