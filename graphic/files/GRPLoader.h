// Scene loading on worker threads. The loader (one per program, owned by the
// object library) makes one task per scene file; a started task loads its
// main file through a front end on a thread of its own, then any extra
// animation files into the same object, and publishes notices: 17 after
// every progress step, 20 when the object is complete, 12 when a load
// failed. The loader publishes the same notices again to its own observers,
// on the task's thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/XMap.h"
#include "base/XString.h"
#include "graphic/scene/GRPObserver.h"
#include "graphic/scene/GRPSubject.h"
#include "graphic/scene/XLoader.h"

class GRPCONSOLE;
class GRPFILE3D;
class GRPOBJECT;

inline constexpr int GRPLOADERTASK_SUBJECTTYPE = 33;
inline constexpr int GRPLOADER_SUBJECTTYPE = 34;

// Notices of the loader and its tasks.
inline constexpr int GRPLOADER_NOTICE_FAILED = 12;
inline constexpr int GRPLOADER_NOTICE_PROGRESS = 17;
inline constexpr int GRPLOADER_NOTICE_COMPLETE = 20;

class GRPLOADERTASK : public XLOADERTASK
{
 public:
  explicit GRPLOADERTASK(const XCHAR* text);
  // Ends the worker first, then deletes the file names and the front end.
  // The object is never deleted by the task.
  ~GRPLOADERTASK() override;

  void Run() override;
  void SetCurrent(float value) override { XLOADERTASK::SetCurrent(value); }
  void UpdatePercent() override;
  void AddProgress(float step) override;
  // An extra animation file (a name in the graphics folder) with its load
  // flags; the index is not kept. Returns 0.
  virtual int AddAnimationFile(const XCHAR* name, int index, unsigned int flags);

  int GetSubjectType() override { return GRPLOADERTASK_SUBJECTTYPE; }
  void Clean() override;

  // The file name string, owned by the task from now on.
  void SetOwnedFileName(XSTRING* name)
  {
    ownedname = name;
    SetFileName(name);
  }
  GRPOBJECT* GetObject() { return object; }
  void SetObject(GRPOBJECT* value) { object = value; }
  void SetLoadFlags(int flags) { loadflags = flags; }
  void SetVerbose(int value) { verbose = value; }
  // True once Run has ended, whether the load succeeded or failed.
  bool IsFinished() const { return finished.load(); }
  bool IsFailed() const { return failed.load(); }
  bool IsDone() const { return done.load(); }
  XMAP<XSTRING*, unsigned int>* GetExtraFiles() { return &extrafiles; }

 private:
  void Finish(bool ok);

  GRPOBJECT* object;
  GRPFILE3D* frontend;
  XMAP<XSTRING*, unsigned int> extrafiles;
  int loadflags;
  int verbose;
  float accumulated;
  XSTRING* ownedname;
  std::atomic<bool> done;
  std::atomic<bool> failed;
  std::atomic<bool> finished;
};

class GRPLOADER : public XLOADER, public GRPOBSERVER, public GRPSUBJECT
{
 public:
  GRPLOADER();
  // Ends every task while the relay still exists.
  ~GRPLOADER() override;

  // Makes the object library create a GRPLOADER as its loader.
  static void Install();

  // A new task for the path, observed by the loader; neither added nor
  // started.
  XLOADERTASK* CreateTask(const XCHAR* path) override;
  virtual void TaskMessage(uint8_t level, const XCHAR* text);
  virtual void SetLogTarget(GRPCONSOLE* console) { logtarget = console; }
  void Log(uint8_t level, const XCHAR* text) override { TaskMessage(level, text); }
  // Relays notices 12, 17 and 20 of its tasks (subject type 33).
  bool Notify(int type, GRPSUBJECT* subject) override;
  // Stop flag, then every task ended in list order.
  void Stop();
  bool IsStopped() const { return stopped.load(); }

  int GetSubjectType() override { return GRPLOADER_SUBJECTTYPE; }

 private:
  GRPCONSOLE* logtarget;
  std::atomic<bool> stopped;
};
