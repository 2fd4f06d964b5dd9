// Loader tasks: jobs (typically loading one file each) that run on worker
// threads of their own, and the loader that starts them and sums their
// progress into one percentage.
//
// The task is a graphics subject as well as an event subject, so it lives in
// the scene library, above the base library that holds threads and events.
#pragma once

#include <atomic>
#include <cstdint>

#include "GRPSubject.h"
#include "base/XObserver.h"
#include "base/XString.h"
#include "base/XSubject.h"
#include "base/XVector.h"

class XLOADER;
class XMUTEX;
class XTHREAD;
class XTIMER;

// Thread group of the loader tasks' worker threads.
inline constexpr int XLOADERTASK_THREADGROUP = 24;

class XLOADERTASK : public XSUBJECT, public GRPSUBJECT, public virtual GRPNAMED
{
 public:
  // text: the task's text (its file path), also the name of its thread.
  explicit XLOADERTASK(const XCHAR* text);
  // Ends the task, then gives its thread, timer and mutex back to the
  // factory. A derived task that shares members with its Run calls End in
  // its own destructor.
  ~XLOADERTASK() override;

  // One turn of work on the task's thread; nothing in the base.
  virtual void Run() {}
  // The file name is kept, not owned.
  virtual void SetFileName(XSTRING* name) { filename = name; }
  // The characters of the file name (empty without one).
  virtual const XCHAR* GetFileName();
  virtual void SetTotal(float value) { total.store(value); }
  virtual float GetTotal() { return total.load(); }
  virtual void SetCurrent(float value) { current.store(value); }
  virtual float GetCurrent() { return current.load(); }
  virtual void SetPercent(float value) { percent.store(value); }
  virtual float GetPercent() { return percent.load(); }
  // Marks the task ended and pauses its thread; Run is not called again
  // once End returns (a turn in progress is waited for, at most 10 s).
  virtual void End();
  virtual bool IsEnd() { return ended.load(); }
  // Traces the text without prefix, then hands it to the owner loader.
  virtual void Log(uint8_t level, const XCHAR* text);
  // percent = current / total x 100; nothing when the total is 0.
  virtual void UpdatePercent();
  // current += step, then UpdatePercent.
  virtual void AddProgress(float step);

  // Resets the timer and starts the thread, creating timer, mutex and thread
  // through the factory when missing (a thread whose worker has ended is
  // replaced). False when the timer or the mutex cannot be made; true
  // otherwise, also without a thread.
  bool Ini();
  // Formats with the string formatter and passes the result to Log.
  void LogFormat(uint8_t level, const XCHAR* format, ...);

  int GetSubjectType() override { return 0; }
  // Owner, ended, timer, thread, mutex, file name and complete to null or
  // false; total 1; current and percent 0.
  void Clean() override;

  XLOADER* GetOwner() { return owner; }
  void SetOwner(XLOADER* loader) { owner = loader; }
  bool IsComplete() { return complete.load(); }
  void SetComplete(bool value) { complete.store(value); }
  XSTRING* GetText() { return &text; }
  XTIMER* GetTimer() { return timer; }
  XTHREAD* GetThread() { return thread; }
  // For the derived task's own use; the base never locks it.
  XMUTEX* GetMutex() { return mutex; }

 private:
  static void ThreadRoutine(void* param);

  XLOADER* owner;
  // Written by the task's thread and read by the loader's thread.
  std::atomic<bool> ended;
  std::atomic<float> total;
  std::atomic<float> current;
  std::atomic<float> percent;
  XSTRING* filename;
  XSTRING text;
  XTIMER* timer;
  XTHREAD* thread;
  XMUTEX* mutex;
  std::atomic<bool> complete;
};

class XLOADER : public XSUBJECT, public XOBSERVER
{
 public:
  XLOADER();
  // Ends and deletes every task, and deletes every path. Running tasks call
  // their owner's Log (and derived loaders' observer parts) on their own
  // threads: a derived loader that gives those a body calls EndTasks in its
  // own destructor, while that body still exists.
  ~XLOADER() override;

  // A new task for the path (this loader its owner); derived loaders make
  // their own kind.
  virtual XLOADERTASK* CreateTask(const XCHAR* path);
  virtual XVECTOR<XLOADERTASK*>* GetTasks() { return &tasks; }
  virtual void Log(uint8_t level, const XCHAR* text) = 0;
  // Waits until every task is complete (progress summed meanwhile). A task
  // that has ended, or whose thread is gone, never started, ending or paused,
  // is not waited for. Returns the number of tasks.
  virtual unsigned int WaitToEnd();

  void HandleEvent(XEVENT* event) override {}

  void SetText(const XCHAR* value) { text.Set(value ? value : u""); }
  XSTRING* GetText() { return &text; }

  // Appends a copy of the path to the file list.
  bool AddFile(const XCHAR* path);
  XVECTOR<XSTRING*>* GetFiles() { return &files; }
  // One task per path, in list order; then starts every task. Returns the
  // number of tasks.
  unsigned int Start();
  // Appends a task (owned from then on), sets its owner and sums progress.
  // False for a null task and for one the loader already holds.
  bool AddTask(XLOADERTASK* task);
  // Sums totals and currents of all tasks, marks the tasks whose current
  // reached their total complete, and computes the percentage.
  void UpdateProgress();
  float GetPercent() { return percent.load(); }
  float GetTotal() { return total.load(); }
  float GetCurrent() { return current.load(); }
  // True when every task is complete (true for no tasks).
  bool AreTasksComplete();

 protected:
  // Ends every task, in list order (each waits for a turn in progress); no
  // task's Run is called after this returns. The tasks stay held.
  void EndTasks();

 private:
  XSTRING text;
  std::atomic<float> total;
  std::atomic<float> current;
  std::atomic<float> percent;
  XVECTOR<XSTRING*> files;
  XVECTOR<XLOADERTASK*> tasks;
};
