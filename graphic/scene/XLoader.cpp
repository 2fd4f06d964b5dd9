#include "XLoader.h"

#include <cstdarg>
#include <new>

#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XMutex.h"
#include "base/XThread.h"
#include "base/XTimer.h"

// ---- XLOADERTASK -------------------------------------------------------

XLOADERTASK::XLOADERTASK(const XCHAR* source)
    : owner(nullptr), ended(false), total(1.0f), current(0.0f), percent(0.0f), filename(nullptr), timer(nullptr),
      thread(nullptr), mutex(nullptr), complete(false)
{
  XLOADERTASK::Clean();
  if (source) text.Set(source);
}

XLOADERTASK::~XLOADERTASK()
{
  End();
  // The thread goes first: its worker must be gone before anything it may
  // touch is freed.
  if (xfactory)
  {
    if (thread) xfactory->Delete_Thread(XLOADERTASK_THREADGROUP, thread);
    if (timer) xfactory->DeleteTimer(timer);
    if (mutex) xfactory->Delete_Mutex(mutex);
  }
  thread = nullptr;
  timer = nullptr;
  mutex = nullptr;
}

void XLOADERTASK::Clean()
{
  GRPSUBJECT::Clean();
  owner = nullptr;
  ended.store(false);
  timer = nullptr;
  thread = nullptr;
  mutex = nullptr;
  filename = nullptr;
  complete.store(false);
  total.store(1.0f);
  current.store(0.0f);
  percent.store(0.0f);
}

const XCHAR* XLOADERTASK::GetFileName()
{
  return filename ? filename->Get() : u"";
}

void XLOADERTASK::ThreadRoutine(void* param)
{
  XLOADERTASK* task = static_cast<XLOADERTASK*>(param);
  // Checked on every turn: End waits for a turn that passed this test.
  if (!task || task->ended.load()) return;
  task->Run();
}

bool XLOADERTASK::Ini()
{
  complete.store(false);
  if (!xfactory) return false;

  if (!timer)
  {
    timer = xfactory->CreateTimer();
    if (!timer) return false;
  }
  timer->Reset();

  if (!mutex)
  {
    mutex = xfactory->Create_Mutex();
    if (!mutex) return false;
  }

  // A worker that has ended (or is ending) cannot be started again: a task
  // started anew gets a new one.
  if (thread)
  {
    const XTHREADSTATUS status = thread->GetStatus();
    if (status == XTHREADSTATUS_END || status == XTHREADSTATUS_EXIT)
    {
      xfactory->Delete_Thread(XLOADERTASK_THREADGROUP, thread);
      thread = nullptr;
    }
  }
  if (!thread) thread = xfactory->Create_Thread(XLOADERTASK_THREADGROUP, text.Get(), ThreadRoutine, this);
  if (thread)
  {
    // A thread that starts here starts running. Only one that was already
    // started (a task started again) is set running: setting it after a fresh
    // start would resume a worker whose first turn has paused it, and marking
    // a thread that could not start as running would make it look busy for
    // ever.
    if (!thread->Ini(true) && thread->IsStarted()) thread->Run(true);
  }
  return true;
}

void XLOADERTASK::End()
{
  ended.store(true);
  if (!thread) return;
  thread->Run(false);
  // Wait for a turn in progress, at most 10 s. A worker that enters the
  // routine after this point sees the ended flag and leaves at once.
  for (int c = 0; c < 1000 && thread->IsInFunction(); c++) thread->Wait(10);
}

void XLOADERTASK::Log(uint8_t level, const XCHAR* logtext)
{
  if (!logtext) return;
  XTRACE_PRINTCOLOR(level | 0x80, u"%s", logtext);
  if (owner) owner->Log(level, logtext);
}

void XLOADERTASK::LogFormat(uint8_t level, const XCHAR* format, ...)
{
  if (!format) return;
  XSTRING line;
  va_list arg;
  va_start(arg, format);
  line.FormatArg(format, arg);
  va_end(arg);
  Log(level, line.Get());
}

void XLOADERTASK::UpdatePercent()
{
  const float t = total.load();
  if (t == 0.0f) return;
  percent.store(current.load() / t * 100.0f);
}

void XLOADERTASK::AddProgress(float step)
{
  current.store(current.load() + step);
  UpdatePercent();
}

// ---- XLOADER -----------------------------------------------------------

XLOADER::XLOADER() : total(0.0f), current(0.0f), percent(0.0f) {}

XLOADER::~XLOADER()
{
  EndTasks();
  tasks.DeleteContents();
  tasks.DeleteAll();
  files.DeleteContents();
  files.DeleteAll();
}

void XLOADER::EndTasks()
{
  for (uint32_t c = 0; c < tasks.GetSize(); c++)
  {
    XLOADERTASK* task = tasks.Get(c);
    if (task) task->End();
  }
}

XLOADERTASK* XLOADER::CreateTask(const XCHAR* path)
{
  XLOADERTASK* task = new (std::nothrow) XLOADERTASK(path);
  if (task) task->SetOwner(this);
  return task;
}

bool XLOADER::AddFile(const XCHAR* path)
{
  if (!path) return false;
  XSTRING* copy = new (std::nothrow) XSTRING(path);
  if (!copy) return false;
  if (!files.Add(copy))
  {
    delete copy;
    return false;
  }
  return true;
}

unsigned int XLOADER::Start()
{
  for (uint32_t c = 0; c < files.GetSize(); c++)
  {
    XSTRING* path = files.Get(c);
    if (!path) continue;
    XLOADERTASK* task = CreateTask(path->Get());
    if (!task) continue;
    task->SetFileName(path);
    if (!tasks.Add(task)) delete task;
  }
  for (uint32_t c = 0; c < tasks.GetSize(); c++)
  {
    XLOADERTASK* task = tasks.Get(c);
    if (task) task->Ini();
  }
  return tasks.GetSize();
}

bool XLOADER::AddTask(XLOADERTASK* task)
{
  if (!task) return false;
  // The loader deletes every task it holds: one held twice would be deleted
  // twice.
  if (tasks.Find(task) >= 0) return false;
  if (!tasks.Add(task)) return false;
  task->SetOwner(this);
  UpdateProgress();
  return true;
}

void XLOADER::UpdateProgress()
{
  float sumtotal = 0.0f;
  float sumcurrent = 0.0f;
  for (uint32_t c = 0; c < tasks.GetSize(); c++)
  {
    XLOADERTASK* task = tasks.Get(c);
    if (!task) continue;
    const float t = task->GetTotal();
    const float n = task->GetCurrent();
    sumtotal += t;
    sumcurrent += n;
    if (n >= t) task->SetComplete(true);
  }
  total.store(sumtotal);
  current.store(sumcurrent);
  percent.store(sumtotal == 0.0f ? 0.0f : sumcurrent / sumtotal * 100.0f);
}

bool XLOADER::AreTasksComplete()
{
  for (uint32_t c = 0; c < tasks.GetSize(); c++)
  {
    XLOADERTASK* task = tasks.Get(c);
    if (task && !task->IsComplete()) return false;
  }
  return true;
}

unsigned int XLOADER::WaitToEnd()
{
  for (uint32_t c = 0; c < tasks.GetSize(); c++)
  {
    XLOADERTASK* task = tasks.Get(c);
    if (!task) continue;
    for (;;)
    {
      // A task that can make no more progress is not waited for: ended, or
      // its thread gone, never started, ending or paused (a paused worker
      // runs no turn until someone resumes it). Its state is taken before the
      // sum, so progress made up to that point is counted.
      XTHREAD* thread = task->GetThread();
      bool stalled = task->IsEnd() || !thread;
      if (!stalled)
      {
        const XTHREADSTATUS status = thread->GetStatus();
        stalled = (status != XTHREADSTATUS_RUN);
      }
      UpdateProgress();
      if (task->IsComplete() || stalled) break;
      thread->Wait(1);
    }
  }
  return tasks.GetSize();
}
