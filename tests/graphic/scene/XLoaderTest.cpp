#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Platforms/Windows/XWindowsFactory.h"
#include "Platforms/Windows/XWindowsThread.h"
#include "TraceRecorder.h"
#include "XLoader.h"
#include "base/XThread.h"

namespace
{
// A loader whose Log keeps what it is given.
class TESTLOADER : public XLOADER
{
 public:
  void Log(uint8_t level, const XCHAR* text) override
  {
    levels.push_back(level);
    texts.push_back(text);
  }
  std::vector<uint8_t> levels;
  std::vector<std::u16string> texts;
};

// A task that does one unit of work per turn on its thread.
class WORKTASK : public XLOADERTASK
{
 public:
  WORKTASK(const XCHAR* path, float work) : XLOADERTASK(path) { SetTotal(work); }
  ~WORKTASK() override { End(); }
  void Run() override
  {
    if (std::this_thread::get_id() == mainthread) onmain.store(true);
    turns.fetch_add(1);
    if (GetCurrent() < GetTotal()) AddProgress(1.0f);
  }
  std::atomic<int> turns{0};
  std::atomic<bool> onmain{false};
  std::thread::id mainthread = std::this_thread::get_id();
};

class WORKLOADER : public TESTLOADER
{
 public:
  XLOADERTASK* CreateTask(const XCHAR* path) override
  {
    // The work of a task is the length of its path.
    WORKTASK* task = new WORKTASK(path, static_cast<float>(XSTRING::GetSize(path)));
    task->SetOwner(this);
    return task;
  }
};

class XLOADERTest : public ::testing::Test
{
 protected:
  void SetUp() override
  {
    saved = xfactory;
    xfactory = new XWINDOWSFACTORY();
  }
  void TearDown() override
  {
    delete xfactory;
    xfactory = saved;
  }
  XFACTORY* saved = nullptr;
};
}  // namespace

TEST_F(XLOADERTest, WithoutTasks)
{
  TESTLOADER loader;
  EXPECT_EQ(loader.Start(), 0u);
  EXPECT_EQ(loader.WaitToEnd(), 0u);
  EXPECT_EQ(loader.GetPercent(), 0);
  EXPECT_TRUE(loader.AreTasksComplete());
}

TEST_F(XLOADERTest, ProgressIsWeightedByTotals)
{
  TESTLOADER loader;
  XLOADERTASK* first = new XLOADERTASK(u"a.fbx");
  XLOADERTASK* second = new XLOADERTASK(u"b.fbx");
  first->SetTotal(10);
  first->SetCurrent(10);
  second->SetTotal(30);
  ASSERT_TRUE(loader.AddTask(first));
  ASSERT_TRUE(loader.AddTask(second));
  EXPECT_EQ(first->GetOwner(), &loader);
  EXPECT_FLOAT_EQ(loader.GetPercent(), 25);
  EXPECT_TRUE(first->IsComplete());
  EXPECT_FALSE(second->IsComplete());
  EXPECT_FALSE(loader.AreTasksComplete());

  // A task of no work counts as complete; its own percent stays.
  second->SetTotal(0);
  second->SetPercent(12);
  second->UpdatePercent();
  EXPECT_EQ(second->GetPercent(), 12);
  loader.UpdateProgress();
  EXPECT_TRUE(second->IsComplete());
  EXPECT_TRUE(loader.AreTasksComplete());
  EXPECT_FLOAT_EQ(loader.GetPercent(), 100);
}

TEST_F(XLOADERTest, ATaskIsHeldOnce)
{
  // The loader deletes what it holds: a task handed in twice, or one that
  // Start already made, must not be held (and deleted) twice.
  TESTLOADER loader;
  XLOADERTASK* task = new XLOADERTASK(u"a.fbx");
  ASSERT_TRUE(loader.AddTask(task));
  EXPECT_FALSE(loader.AddTask(task));
  EXPECT_EQ(loader.GetTasks()->GetSize(), 1u);

  ASSERT_TRUE(loader.AddFile(u"b.fbx"));
  EXPECT_EQ(loader.Start(), 2u);
  EXPECT_FALSE(loader.AddTask(loader.GetTasks()->Get(1)));
  EXPECT_EQ(loader.GetTasks()->GetSize(), 2u);
  EXPECT_FALSE(loader.AddTask(nullptr));
}

TEST_F(XLOADERTest, TaskBasics)
{
  XLOADERTASK task(u"scene.fbx");
  EXPECT_EQ(task.GetSubjectType(), 0);
  EXPECT_EQ(task.GetTotal(), 1);
  EXPECT_EQ(task.GetCurrent(), 0);
  EXPECT_FALSE(task.IsEnd());
  EXPECT_EQ(task.GetOwner(), nullptr);
  EXPECT_EQ(task.GetFileName()[0], 0);
  task.AddProgress(2.5f);
  EXPECT_FLOAT_EQ(task.GetCurrent(), 2.5f);
  EXPECT_FLOAT_EQ(task.GetPercent(), 250);
  XSTRING name(u"graphics/scene.fbx");
  task.SetFileName(&name);
  EXPECT_EQ(XSTRING::Compare(task.GetFileName(), u"graphics/scene.fbx"), 0);

  // Ini makes timer, mutex and a thread of group 24 named by the text.
  ASSERT_TRUE(task.Ini());
  ASSERT_NE(task.GetThread(), nullptr);
  EXPECT_NE(task.GetTimer(), nullptr);
  EXPECT_NE(task.GetMutex(), nullptr);
  EXPECT_EQ(task.GetThread()->GetGroupID(), 24);
  EXPECT_EQ(task.GetThread()->GetName()->Compare(u"scene.fbx"), 0);
  task.End();
  EXPECT_TRUE(task.IsEnd());
  EXPECT_FALSE(task.GetThread()->IsRunning());
}

TEST_F(XLOADERTest, IniWithoutFactoryFails)
{
  XFACTORY* factory = xfactory;
  xfactory = nullptr;
  XLOADERTASK task(u"x");
  EXPECT_FALSE(task.Ini());
  EXPECT_EQ(task.GetThread(), nullptr);
  xfactory = factory;
}

TEST_F(XLOADERTest, LogsGoToTheTraceAndTheOwner)
{
  TRACERECORDER trace;
  TESTLOADER loader;
  XLOADERTASK* task = loader.CreateTask(u"model.obj");
  ASSERT_NE(task, nullptr);
  loader.AddTask(task);
  task->LogFormat(3, u"Loaded %d of %s", 7, u"model.obj");
  ASSERT_EQ(trace.lines.size(), 1u);
  EXPECT_TRUE(trace.Has(u"Loaded 7 of model.obj"));
  EXPECT_EQ(trace.levels[0], 0x83);
  ASSERT_EQ(loader.texts.size(), 1u);
  EXPECT_EQ(loader.texts[0], u"Loaded 7 of model.obj");
  EXPECT_EQ(loader.levels[0], 3);
}

TEST_F(XLOADERTest, TasksRunOnTheirThreadsAndCanBeAwaited)
{
  WORKLOADER loader;
  loader.SetText(u"Loading");
  ASSERT_TRUE(loader.AddFile(u"abc"));         // 3 units of work
  ASSERT_TRUE(loader.AddFile(u"abcdefghij"));  // 10 units
  ASSERT_TRUE(loader.AddFile(u"abcdef"));      // 6 units
  EXPECT_EQ(loader.Start(), 3u);
  EXPECT_EQ(loader.WaitToEnd(), 3u);
  EXPECT_TRUE(loader.AreTasksComplete());
  EXPECT_FLOAT_EQ(loader.GetPercent(), 100);
  EXPECT_FLOAT_EQ(loader.GetTotal(), 19);

  XVECTOR<XLOADERTASK*>* tasks = loader.GetTasks();
  for (uint32_t c = 0; c < tasks->GetSize(); c++)
  {
    WORKTASK* task = static_cast<WORKTASK*>(tasks->Get(c));
    EXPECT_GE(task->turns.load(), 1);
    EXPECT_FALSE(task->onmain.load());
    EXPECT_EQ(task->GetFileName(), loader.GetFiles()->Get(c)->Get());
    EXPECT_FLOAT_EQ(task->GetPercent(), 100);
    task->End();
  }
  // Once ended, a task's Run is not called again.
  std::vector<int> turns;
  for (uint32_t c = 0; c < tasks->GetSize(); c++) turns.push_back(static_cast<WORKTASK*>(tasks->Get(c))->turns.load());
  tasks->Get(0)->GetThread()->Wait(30);
  for (uint32_t c = 0; c < tasks->GetSize(); c++) EXPECT_EQ(static_cast<WORKTASK*>(tasks->Get(c))->turns.load(), turns[c]);
}

TEST_F(XLOADERTest, WaitingEndsForTasksThatCannotProgress)
{
  // A base task does no work: it never reaches its total. Once it has ended
  // the wait does not hang on it.
  TESTLOADER loader;
  loader.AddFile(u"never.fbx");
  EXPECT_EQ(loader.Start(), 1u);
  loader.GetTasks()->Get(0)->End();
  EXPECT_EQ(loader.WaitToEnd(), 1u);
  EXPECT_FALSE(loader.AreTasksComplete());
  EXPECT_FLOAT_EQ(loader.GetPercent(), 0);
}

namespace
{
// A worker thread whose start returns only once its first turn has paused
// the thread: the slowest start a task may meet.
class SLOWSTARTTHREAD : public XWINDOWSTHREAD
{
 public:
  using XWINDOWSTHREAD::XWINDOWSTHREAD;
  bool Ini(bool run) override
  {
    const bool started = XWINDOWSTHREAD::Ini(run);
    for (int c = 0; started && c < 2000 && GetStatus() == XTHREADSTATUS_RUN; c++) Wait(1);
    return started;
  }
};

// A platform factory whose worker threads are of class THREAD.
template <class THREAD>
class THREADFACTORY : public XWINDOWSFACTORY
{
 public:
  XTHREAD* Create_Thread(int groupid, const XCHAR* name, XTHREADFUNCTION function, void* param) override
  {
    return new THREAD(groupid, name, function, param);
  }
};

using SLOWSTARTFACTORY = THREADFACTORY<SLOWSTARTTHREAD>;

// A worker thread that the system cannot start.
class UNSTARTABLETHREAD : public XWINDOWSTHREAD
{
 public:
  using XWINDOWSTHREAD::XWINDOWSTHREAD;
  bool Ini(bool run) override
  {
    SetStatus(XTHREADSTATUS_NONE);
    return false;
  }
};

using UNSTARTABLEFACTORY = THREADFACTORY<UNSTARTABLETHREAD>;

// A task whose load fails: one step of progress short of its total, then it
// pauses its own thread.
class FAILINGTASK : public XLOADERTASK
{
 public:
  FAILINGTASK() : XLOADERTASK(u"broken.fbx") { SetTotal(5); }
  ~FAILINGTASK() override { End(); }
  void Run() override
  {
    turns.fetch_add(1);
    AddProgress(1.0f);
    GetThread()->Run(false);
  }
  std::atomic<int> turns{0};
};
}  // namespace

TEST_F(XLOADERTest, WaitingEndsForATaskThatPausedItself)
{
  // No turn of a paused task runs unless someone resumes it, so the wait
  // does not hang on it.
  TESTLOADER loader;
  FAILINGTASK* task = new FAILINGTASK();
  ASSERT_TRUE(loader.AddTask(task));
  EXPECT_EQ(loader.Start(), 1u);
  EXPECT_EQ(loader.WaitToEnd(), 1u);
  EXPECT_FALSE(loader.AreTasksComplete());
  EXPECT_EQ(task->turns.load(), 1);
  EXPECT_FLOAT_EQ(loader.GetPercent(), 20);
  EXPECT_FALSE(task->IsEnd());

  // Starting the loader again sets the paused worker running once more.
  EXPECT_EQ(loader.Start(), 1u);
  EXPECT_EQ(loader.WaitToEnd(), 1u);
  EXPECT_EQ(task->turns.load(), 2);
  EXPECT_FLOAT_EQ(loader.GetPercent(), 40);
}

TEST_F(XLOADERTest, WaitingEndsForATaskWhoseThreadCouldNotStart)
{
  // A thread that failed to start is not marked running: nothing would ever
  // run the task, so the wait must not hang on it.
  delete xfactory;
  xfactory = new UNSTARTABLEFACTORY();
  TESTLOADER loader;
  FAILINGTASK* task = new FAILINGTASK();
  ASSERT_TRUE(loader.AddTask(task));
  EXPECT_EQ(loader.Start(), 1u);
  EXPECT_NE(task->GetThread()->GetStatus(), XTHREADSTATUS_RUN);
  EXPECT_EQ(loader.WaitToEnd(), 1u);
  EXPECT_EQ(task->turns.load(), 0);
  EXPECT_FALSE(loader.AreTasksComplete());
}

TEST_F(XLOADERTest, StartingDoesNotResumeAWorkerThatPausedItself)
{
  // Even when the worker's first turn has already paused it by the time its
  // start returns, starting the task leaves it paused: it runs once.
  delete xfactory;
  xfactory = new SLOWSTARTFACTORY();
  TESTLOADER loader;
  FAILINGTASK* task = new FAILINGTASK();
  ASSERT_TRUE(loader.AddTask(task));
  EXPECT_EQ(loader.Start(), 1u);
  EXPECT_EQ(task->GetThread()->GetStatus(), XTHREADSTATUS_STOP);
  EXPECT_EQ(loader.WaitToEnd(), 1u);
  EXPECT_EQ(task->turns.load(), 1);
  EXPECT_FLOAT_EQ(loader.GetPercent(), 20);
}

TEST_F(XLOADERTest, ATaskWhoseWorkerEndedStartsAgain)
{
  // A task that finishes pauses its worker and asks it to end. Starting the
  // loader again gives the task a worker that runs, instead of marking the
  // ended one as running (which nothing would ever run, nor finish).
  class FINISHINGTASK : public XLOADERTASK
  {
   public:
    FINISHINGTASK() : XLOADERTASK(u"scene.fbx") { SetTotal(2); }
    ~FINISHINGTASK() override { End(); }
    void Run() override
    {
      turns.fetch_add(1);
      AddProgress(1.0f);
      if (GetCurrent() < GetTotal()) return;
      GetThread()->Run(false);
      GetThread()->RequestEnd();
    }
    std::atomic<int> turns{0};
  };
  TESTLOADER loader;
  FINISHINGTASK* task = new FINISHINGTASK();
  ASSERT_TRUE(loader.AddTask(task));
  EXPECT_EQ(loader.Start(), 1u);
  EXPECT_EQ(loader.WaitToEnd(), 1u);
  EXPECT_TRUE(loader.AreTasksComplete());
  for (int c = 0; c < 2000 && task->GetThread()->GetStatus() != XTHREADSTATUS_END; c++) task->GetThread()->Wait(1);
  ASSERT_EQ(task->GetThread()->GetStatus(), XTHREADSTATUS_END);
  EXPECT_EQ(task->turns.load(), 2);

  task->SetCurrent(0);
  EXPECT_EQ(loader.Start(), 1u);
  EXPECT_EQ(loader.WaitToEnd(), 1u);
  EXPECT_TRUE(loader.AreTasksComplete());
  EXPECT_EQ(task->turns.load(), 4);
  EXPECT_EQ(task->GetThread()->GetGroupID(), 24);
}

TEST_F(XLOADERTest, DeletingARunningLoaderStopsItsTasks)
{
  WORKLOADER* loader = new WORKLOADER();
  loader->AddFile(u"a-long-long-long-long-long-long-long-long-path");
  loader->AddFile(u"another-long-long-long-long-long-long-path");
  loader->Start();
  delete loader;  // tasks still running
}

TEST_F(XLOADERTest, DeletingALoaderWhoseTasksLogWhileRunning)
{
  // Running tasks reach their owner's Log on their threads. A loader that
  // gives Log its own body ends its tasks in its own destructor, before that
  // body goes away.
  class CHATTYTASK : public XLOADERTASK
  {
   public:
    CHATTYTASK() : XLOADERTASK(u"chatty.fbx") { SetTotal(1.0e9f); }
    ~CHATTYTASK() override { End(); }
    void Run() override
    {
      AddProgress(1.0f);
      LogFormat(2, u"step %d", static_cast<int>(GetCurrent()));
    }
  };
  class CHATTYLOADER : public XLOADER
  {
   public:
    ~CHATTYLOADER() override { EndTasks(); }
    void Log(uint8_t level, const XCHAR* text) override { lines.fetch_add(1); }
    std::atomic<int> lines{0};
  };
  TRACERECORDER trace;
  for (int round = 0; round < 5; round++)
  {
    CHATTYLOADER* loader = new CHATTYLOADER();
    for (int c = 0; c < 3; c++) loader->AddTask(new CHATTYTASK());
    EXPECT_EQ(loader->Start(), 3u);
    // Let the tasks get going, then delete the loader under them.
    XLOADERTASK* first = loader->GetTasks()->Get(0);
    for (int c = 0; c < 1000 && first->GetCurrent() < 2; c++) first->GetThread()->Wait(1);
    EXPECT_GE(first->GetCurrent(), 1);
    delete loader;
  }
}
