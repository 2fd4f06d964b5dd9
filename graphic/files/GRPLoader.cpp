/*
 * Loads scene files on worker threads. A task's Run uses the object it was given, or makes one,
 * and loads the main file and then each extra animation file into it through a new GRPFILE3D front
 * end. It publishes notice 12, 17 or 20 before Finish stores the outcome and lets its thread stop,
 * while accumulated sums the progress of files already read. GRPLOADER makes tasks it observes
 * itself, relays their notices to its own observers after updating its progress, and passes log
 * lines to a console once one is set as target.
 */
#include "GRPLoader.h"

#include <new>

#include "GRPFile3D.h"
#include "base/XDebugCtrl.h"
#include "base/XPath.h"
#include "base/XThread.h"
#include "graphic/render/GRPConsole.h"
#include "graphic/scene/GRPObject.h"
#include "graphic/scene/GRPObjectLibrary.h"

// ---- GRPLOADERTASK -------------------------------------------------------------

GRPLOADERTASK::GRPLOADERTASK(const XCHAR* text)
    : XLOADERTASK(text),
      object(nullptr),
      frontend(nullptr),
      loadflags(0x1FD),
      verbose(0),
      accumulated(0.0f),
      ownedname(nullptr),
      done(false),
      failed(false),
      finished(false)
{
  // Duplicate keys are allowed, so a file name added twice is loaded twice, each time with its own
  // flags.
  extrafiles.SetAllowDuplicates(true);
}

GRPLOADERTASK::~GRPLOADERTASK()
{
  // The worker may be inside Run: it ends before anything it uses goes.
  End();
  // Waits at most 1000 turns of Wait(10) for the thread to leave its function before the members
  // below are deleted.
  if (XTHREAD* thread = GetThread())
    for (int c = 0; c < 1000 && thread->IsInFunction(); c++) thread->Wait(10);
  delete frontend;
  frontend = nullptr;
  // The keys are the XSTRING copies AddAnimationFile made; the elements are plain flag values.
  extrafiles.DeleteKeyContents();
  extrafiles.DeleteAll();
  if (ownedname)
  {
    // The base lets go of the name before the string it points at is deleted.
    SetFileName(nullptr);
    delete ownedname;
    ownedname = nullptr;
  }
}

void GRPLOADERTASK::Clean()
{
  XLOADERTASK::Clean();
  object = nullptr;
  frontend = nullptr;
  loadflags = 0;
  verbose = 0;
  accumulated = 0.0f;
}

int GRPLOADERTASK::AddAnimationFile(const XCHAR* name, int index, unsigned int flags)
{
  if (!name) return 0;
  XSTRING* copy = new (std::nothrow) XSTRING(name);
  if (!copy) return 0;
  // A copy the map does not take is deleted here; one it takes is freed by the destructor.
  if (!extrafiles.Add(copy, flags)) delete copy;
  return 0;
}

void GRPLOADERTASK::UpdatePercent()
{
  XLOADERTASK::UpdatePercent();
  const uint32_t n = extrafiles.GetSize();
  // With extra files the percent is finished progress plus the current file's, over the file
  // count: current 50, accumulated 100 and two extra files give 150 / 3 = 50. Without them it is
  // current over total times 100, and a zero total leaves the base's value.
  if (n)
    SetPercent((GetCurrent() + accumulated) / (float)(n + 1));
  else if (GetTotal() != 0.0f)
    SetPercent(GetCurrent() / GetTotal() * 100.0f);
}

void GRPLOADERTASK::AddProgress(float step)
{
  // Current first, then the percent, then the notice, so observers read the updated percent.
  SetCurrent(GetCurrent() + step);
  UpdatePercent();
  Publish(GRPLOADER_NOTICE_PROGRESS, this);
}

void GRPLOADERTASK::Finish(bool ok)
{
  // The outcome is stored before finished, so a thread that sees IsFinished true reads the
  // matching IsDone and IsFailed.
  done.store(ok);
  failed.store(!ok);
  finished.store(true);
  // Its worker loop stops after this turn: a paused thread is not waited
  // for, so waiting on a failed task ends too.
  if (XTHREAD* thread = GetThread()) thread->Run(false);
}

void GRPLOADERTASK::Run()
{
  bool created = false;
  // created decides below whether a failed main load deletes the object.
  if (!object)
  {
    created = true;
    object = new (std::nothrow) GRPOBJECT();
    if (!object)
    {
      Publish(GRPLOADER_NOTICE_FAILED, this);
      Finish(false);
      return;
    }
  }
  accumulated = 0.0f;
  // A front end left by an earlier run is deleted first.
  delete frontend;
  frontend = new (std::nothrow) GRPFILE3D();
  if (!frontend)
  {
    Finish(false);
    return;
  }
  frontend->SetObject(object);
  frontend->SetVerbose(verbose);
  frontend->SetLoadFlags(loadflags);
  frontend->SetTask(this);

  auto fail = [this]() {
    delete frontend;
    frontend = nullptr;
    Publish(GRPLOADER_NOTICE_FAILED, this);
    Finish(false);
  };

  const XCHAR* main = GetFileName();
  // With no main file name the run goes straight to the extra files, into the given or new object.
  if (main && main[0])
  {
    XTRACE_PRINTCOLOR(0x80, u"Starting Load");
    GRPOBJECT* result = frontend->Load(main);
    if (!result)
    {
      // The reader took back what it added. An object this run made goes;
      // one the caller gave stays the caller's.
      if (created) delete object;
      object = nullptr;
      fail();
      return;
    }
    object = result;
    // The finished file's progress moves into accumulated and the count restarts at zero for the
    // next file.
    accumulated += GetCurrent();
    SetCurrent(0.0f);
  }

  for (uint32_t c = 0; c < extrafiles.GetSize(); c++)
  {
    // An ended task leaves the loop between files; what was loaded stays and completion is still
    // published.
    if (IsEnd()) break;
    XSTRING* name = extrafiles.GetKey(c);
    // Each extra file is read with its own flags, not the task's loadflags.
    frontend->SetLoadFlags((int)extrafiles.GetElement(c));
    frontend->SetTask(this);
    XPATH path;
    path.Create(7, 1, name ? name->Get() : u"");
    if (!frontend->Load(path.Get()))
    {
      fail();
      return;
    }
    accumulated += GetCurrent();
    SetCurrent(0.0f);
  }
  if (extrafiles.GetSize()) object->LinkAnimations();

  Publish(GRPLOADER_NOTICE_COMPLETE, this);
  Finish(true);
}

// ---- GRPLOADER -----------------------------------------------------------------

static XLOADER* MakeLoader() { return new (std::nothrow) GRPLOADER(); }

void GRPLOADER::Install() { GRPOBJECTLIBRARY::SetLoaderMaker(MakeLoader); }

GRPLOADER::GRPLOADER() : logtarget(nullptr), stopped(false) {}

GRPLOADER::~GRPLOADER()
{
  // Tasks are ended before the loader stops observing them.
  EndTasks();
  XVECTOR<XLOADERTASK*>* tasks = GetTasks();
  for (uint32_t c = 0; c < tasks->GetSize(); c++)
    if (XLOADERTASK* task = tasks->Get(c)) task->RemoveObserver(this);
}

XLOADERTASK* GRPLOADER::CreateTask(const XCHAR* path)
{
  GRPLOADERTASK* task = new (std::nothrow) GRPLOADERTASK(path);
  if (!task) return nullptr;
  task->SetOwner(this);
  task->AddObserver(this);
  XSTRING* name = new (std::nothrow) XSTRING(path ? path : u"");
  // The task keeps its own copy of the path, so the caller's string need not outlive it.
  if (name) task->SetOwnedFileName(name);
  return task;
}

void GRPLOADER::TaskMessage(uint8_t level, const XCHAR* text)
{
  // A task's log line goes to the console set as the log target, in the
  // colour of its level's index; without a target there is nothing to print
  // on (the task has traced the line already).
  if (logtarget && text) logtarget->PrintColorIndex(level, text);
}

bool GRPLOADER::Notify(int type, GRPSUBJECT* subject)
{
  // Every notice gets true; only the three task notices from task subjects are relayed.
  if (!subject || subject->GetSubjectType() != GRPLOADERTASK_SUBJECTTYPE) return true;
  if (type != GRPLOADER_NOTICE_FAILED && type != GRPLOADER_NOTICE_PROGRESS && type != GRPLOADER_NOTICE_COMPLETE)
    return true;
  UpdateProgress();
  Publish(type, subject);
  return true;
}

void GRPLOADER::Stop()
{
  stopped.store(true);
  EndTasks();
}
