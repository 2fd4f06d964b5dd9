// Scene loading on worker threads: notices, progress, failures, and several
// tasks loading at once (this program also runs under ThreadSanitizer).
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "FBXTestTools.h"
#include "graphic/files/GRPLoader.h"
#include "graphic/render/GRPConsole.h"

namespace
{
// Notices arrive from the loader's worker threads, so each count is changed under the lock and the
// tests read them under it too.
class LISTENER : public GRPOBSERVER
{
 public:
  bool Notify(int type, GRPSUBJECT* subject) override
  {
    std::lock_guard<std::mutex> guard(lock);
    if (type == GRPLOADER_NOTICE_PROGRESS)
      progress++;
    else if (type == GRPLOADER_NOTICE_COMPLETE)
      complete++;
    else if (type == GRPLOADER_NOTICE_FAILED)
      failed++;
    // A null subject is not counted; any other subject must be a loader task.
    if (subject && subject->GetSubjectType() != GRPLOADERTASK_SUBJECTTYPE) wrongsubject++;
    return true;
  }
  std::mutex lock;
  int progress = 0;
  int complete = 0;
  int failed = 0;
  int wrongsubject = 0;
};

bool WaitFinished(GRPLOADERTASK* task)
{
  // Polls every 5 ms for at most 2000 rounds, about 10 seconds, and reports the final state, so a
  // hung task fails the assertion instead of blocking the test.
  for (int c = 0; c < 2000 && !task->IsFinished(); c++) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return task->IsFinished();
}
}  // namespace

TEST_F(FBXTEST, TaskLoadsOnItsThreadAndTheLoaderRelaysItsNotices)
{
  GRPLOADER loader;
  LISTENER listener;
  loader.AddObserver(&listener);
  const std::string good = Write("good.fbx", SmallScene());

  GRPLOADERTASK* task = static_cast<GRPLOADERTASK*>(loader.CreateTask(U16(good).c_str()));
  ASSERT_NE(nullptr, task);
  task->SetVerbose(0);
  ASSERT_TRUE(loader.AddTask(task));
  loader.Start();
  ASSERT_TRUE(WaitFinished(task));
  loader.WaitToEnd();

  EXPECT_TRUE(task->IsDone());
  EXPECT_FALSE(task->IsFailed());
  ASSERT_NE(nullptr, task->GetObject());
  // The loaded object is handed to the fixture's objects list.
  objects.push_back(task->GetObject());
  EXPECT_EQ(1u, task->GetObject()->GetElements()->GetSize());
  EXPECT_NEAR(100.0f, task->GetPercent(), 0.5f);
  std::lock_guard<std::mutex> guard(listener.lock);
  EXPECT_EQ(1, listener.complete);
  EXPECT_EQ(0, listener.failed);
  // A single small file must still produce more than ten progress notices, all relayed through the
  // loader to the listener.
  EXPECT_GT(listener.progress, 10);
  EXPECT_EQ(0, listener.wrongsubject);
}

TEST_F(FBXTEST, FailedTaskReportsAndFinishesSoWaitingEnds)
{
  GRPLOADER loader;
  LISTENER listener;
  loader.AddObserver(&listener);
  // Only the index list passed to SmallScene differs from a good file, and with it the load fails.
  const std::string bad = Write("bad.fbx", SmallScene("Maya", "0,1,2,-4,0,1,-3"));

  GRPLOADERTASK* task = static_cast<GRPLOADERTASK*>(loader.CreateTask(U16(bad).c_str()));
  task->SetVerbose(0);
  loader.AddTask(task);
  loader.Start();
  ASSERT_TRUE(WaitFinished(task));
  // Waiting on every task returns although this one failed.
  loader.WaitToEnd();
  EXPECT_TRUE(task->IsFailed());
  EXPECT_EQ(nullptr, task->GetObject());
  std::lock_guard<std::mutex> guard(listener.lock);
  EXPECT_EQ(1, listener.failed);
  EXPECT_EQ(0, listener.complete);
}

TEST_F(FBXTEST, SeveralTasksLoadAtOnce)
{
  GRPLOADER loader;
  LISTENER listener;
  loader.AddObserver(&listener);
  std::vector<GRPLOADERTASK*> tasks;
  for (int c = 0; c < 4; c++)
  {
    // Each file names its material differently, and one fails.
    std::string text = SmallScene("Maya", c == 3 ? "0,1,2,-4,0,1,-3" : "0,1,-3,0,2,-4");
    // 13 is the length of "Material::Red", so its first occurrence becomes, for c = 2,
    // "Material::Red2".
    text.replace(text.find("Material::Red"), 13, "Material::Red" + std::to_string(c));
    const std::string path = Write("scene" + std::to_string(c) + ".fbx", text);
    GRPLOADERTASK* task = static_cast<GRPLOADERTASK*>(loader.CreateTask(U16(path).c_str()));
    task->SetVerbose(0);
    loader.AddTask(task);
    tasks.push_back(task);
  }
  loader.Start();
  for (GRPLOADERTASK* task : tasks) ASSERT_TRUE(WaitFinished(task));
  loader.WaitToEnd();
  for (int c = 0; c < 4; c++)
  {
    // Only the fourth file, c = 3, carries the failing index list, so only it must end not done
    // while the other three still finish.
    EXPECT_EQ(c != 3, tasks[c]->IsDone()) << c;
    // A failed task leaves no object, so only the done ones are handed to the fixture.
    if (tasks[c]->GetObject()) objects.push_back(tasks[c]->GetObject());
  }
  std::lock_guard<std::mutex> guard(listener.lock);
  EXPECT_EQ(3, listener.complete);
  EXPECT_EQ(1, listener.failed);
}

// A console that keeps what it is asked to print, with its colour index.
class RECORDINGCONSOLE : public GRPCONSOLE
{
 public:
  // Locked because tasks may log from worker threads; the colour index is kept with each line so
  // the test can compare it with the log level.
  bool PrintColorIndex(int index, const XCHAR* text) override
  {
    std::lock_guard<std::mutex> guard(lock);
    lines.emplace_back(index, std::u16string(text));
    return true;
  }
  std::mutex lock;
  std::vector<std::pair<int, std::u16string>> lines;
};

TEST_F(FBXTEST, TaskLogLinesReachTheLogTargetInTheirLevelsColour)
{
  GRPLOADER loader;
  const std::string path = Write("log.fbx", SmallScene("Maya", "0,1,-3"));
  GRPLOADERTASK* task = static_cast<GRPLOADERTASK*>(loader.CreateTask(U16(path).c_str()));
  loader.AddTask(task);
  // Logged before any target is set, so this line goes nowhere and the console later holds only
  // one line.
  task->Log(2, u"before any target");
  RECORDINGCONSOLE console;
  loader.SetLogTarget(&console);
  // Logged on this thread without starting the loader, the line reaches the console with its level
  // 3 as the colour index.
  task->Log(3, u"Loading line");
  std::lock_guard<std::mutex> guard(console.lock);
  ASSERT_EQ(1u, console.lines.size());
  EXPECT_EQ(3, console.lines[0].first);
  EXPECT_EQ(u"Loading line", console.lines[0].second);
}
