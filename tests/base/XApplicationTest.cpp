/*
 * Runs XAPPLICATION through its start, update and end steps, using a counting timer factory and a
 * subclass that records each step it runs. The fixture makes TimerFactory the global xfactory
 * before each test. Afterwards it clears that pointer and deletes the XPUBLISHER instance.
 * RecordingApplication appends one letter per step and returns the answer set in its fields. The
 * letters therefore show which steps IniApplication, UpdateApplication and EndApplication ran, and
 * the factory counters show one timer taken at start and given back at end.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/XApplication.h"
#include "base/XEvent.h"
#include "base/XFactory.h"
#include "base/XMain.h"
#include "base/XPublisher.h"
#include "base/XSubject.h"
#include "base/XSystem.h"
#include "base/XTimer.h"

namespace
{

// Timers only, counting what is handed out and given back.
class TimerFactory : public XFACTORY
{
 public:
  // With givetimers cleared it hands out null and counts nothing, which is how a test makes
  // IniApplication fail for want of a timer.
  XTIMER* CreateTimer() override
  {
    if (!givetimers)
      return nullptr;
    created++;
    return new XTIMER();
  }
  // A null pointer is refused without counting, so deleted counts only timers actually freed.
  bool DeleteTimer(XTIMER* timer) override
  {
    if (!timer)
      return false;
    deleted++;
    delete timer;
    return true;
  }
  bool givetimers = true;
  int created = 0;
  int deleted = 0;
};

// Writes one letter per step run and answers as told.
class RecordingApplication : public XAPPLICATION
{
 public:
  // Each step records its letter (I, F, U, L, E) and returns the matching field, so steps shows
  // which steps ran and in what order.
  bool Ini() override { return Step('I', ini); }
  bool FirstUpdate() override { return Step('F', firstupdate); }
  bool Update() override { return Step('U', update); }
  bool LastUpdate() override { return Step('L', lastupdate); }
  bool End() override { return Step('E', end); }

  bool Step(char letter, bool answer)
  {
    steps += letter;
    return answer;
  }

  bool ini = true, firstupdate = true, update = true, lastupdate = true, end = true;
  std::string steps;
};

class Source : public XSUBJECT
{
};

class XApplicationTest : public ::testing::Test
{
 protected:
  void SetUp() override { xfactory = &factory; }
  // The global is cleared so it does not point at this fixture's factory once the fixture is
  // destroyed, and the publisher instance goes so no registration reaches the next test.
  void TearDown() override
  {
    xfactory = nullptr;
    XPUBLISHER::DelInstance();
  }

  TimerFactory factory;
  XSYSTEM system;
  XVECTOR<XSTRING*> params;
};

TEST_F(XApplicationTest, LifeCycleTable)
{
  // The rows show that a failing Ini skips FirstUpdate, that a failing Ini or FirstUpdate fails
  // the start, that LastUpdate runs even after a failed start, and that a failing LastUpdate skips
  // End. For example "Ini and LastUpdate fail" records I, then IL, and both calls answer false.
  struct Case
  {
    const char* name;
    bool ini, firstupdate, lastupdate, end;
    bool started;             // IniApplication's answer
    const char* startsteps;
    bool ended;               // EndApplication's answer
    const char* allsteps;
  } cases[] = {
      {"all succeed", true, true, true, true, true, "IF", true, "IFLE"},
      {"Ini fails: no FirstUpdate", false, true, true, true, false, "I", true, "ILE"},
      {"FirstUpdate fails", true, false, true, true, false, "IF", true, "IFLE"},
      {"LastUpdate fails: no End", true, true, false, true, true, "IF", false, "IFL"},
      {"End fails", true, true, true, false, true, "IF", false, "IFLE"},
      {"Ini and LastUpdate fail", false, true, false, true, false, "I", false, "IL"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Counters are reset per row so the final one-created, one-deleted checks belong to this row
    // alone.
    factory.created = factory.deleted = 0;
    RecordingApplication application;
    application.ini = c.ini;
    application.firstupdate = c.firstupdate;
    application.lastupdate = c.lastupdate;
    application.end = c.end;

    EXPECT_EQ(application.IniApplication(&system, &params), c.started);
    EXPECT_EQ(application.steps, c.startsteps);
    EXPECT_EQ(application.GetSystem(), &system);
    EXPECT_EQ(application.GetExecParams(), &params);
    // The timer exists even in rows where Ini failed, so it is taken before Ini runs.
    EXPECT_NE(application.GetTimer(), nullptr);

    EXPECT_EQ(application.EndApplication(), c.ended);
    EXPECT_EQ(application.steps, c.allsteps);
    // The timer goes back whatever the steps answered.
    EXPECT_EQ(application.GetTimer(), nullptr);
    EXPECT_EQ(factory.created, 1);
    EXPECT_EQ(factory.deleted, 1);
  }
}

// A null system, no global factory and a factory giving no timer each make IniApplication fail
// before Ini runs, as the empty letters show.
TEST_F(XApplicationTest, StartNeedsFactorySystemAndTimer)
{
  RecordingApplication application;
  EXPECT_FALSE(application.IniApplication(nullptr, &params));
  EXPECT_EQ(application.steps, "");

  xfactory = nullptr;
  EXPECT_FALSE(application.IniApplication(&system, &params));
  EXPECT_EQ(application.steps, "");

  xfactory = &factory;
  factory.givetimers = false;
  EXPECT_FALSE(application.IniApplication(&system, &params));
  EXPECT_EQ(application.steps, "");
}

TEST_F(XApplicationTest, FailedLastUpdateStillClearsEventRegistrations)
{
  RecordingApplication application;
  application.lastupdate = false;
  ASSERT_TRUE(application.IniApplication(&system, &params));

  Source source;
  ASSERT_TRUE(XPUBLISHER::GetInstance().RegisterEvent(0x1234, &source));
  ASSERT_TRUE(XPUBLISHER::GetInstance().SubscribeEvent(0x1234, &source, &application));

  // The false answer comes from LastUpdate and End is skipped, yet registrations are cleared and
  // the timer is returned.
  EXPECT_FALSE(application.EndApplication());
  EXPECT_EQ(application.steps, "IFL");
  // The registration is gone: it can be made again.
  EXPECT_TRUE(XPUBLISHER::GetInstance().RegisterEvent(0x1234, &source));
  EXPECT_EQ(factory.deleted, 1);
}

TEST_F(XApplicationTest, FirstExitTypeStays)
{
  RecordingApplication application;
  EXPECT_EQ(application.GetExitType(), XAPPLICATIONEXITTYPE_NONE);
  // Setting NONE does not count as a first type; only BYUSER, the first real one, stays.
  application.SetExitType(XAPPLICATIONEXITTYPE_NONE);
  EXPECT_EQ(application.GetExitType(), XAPPLICATIONEXITTYPE_NONE);
  application.SetExitType(XAPPLICATIONEXITTYPE_BYUSER);
  application.SetExitType(XAPPLICATIONEXITTYPE_APPEND);
  application.SetExitType(XAPPLICATIONEXITTYPE_APPERROR);
  EXPECT_EQ(application.GetExitType(), XAPPLICATIONEXITTYPE_BYUSER);
}

TEST_F(XApplicationTest, UpdateAnswerDoesNotEndTheLoop)
{
  RecordingApplication application;
  application.update = false;
  ASSERT_TRUE(application.IniApplication(&system, &params));
  // A loop in the platform main's manner: only the exit type stops it.
  int frames = 0;
  while (application.GetExitType() == XAPPLICATIONEXITTYPE_NONE && frames < 100)
  {
    // Each call hands back Update's false answer without ending the loop.
    EXPECT_FALSE(application.UpdateApplication());
    if (++frames == 3)
      application.SetExitType(XAPPLICATIONEXITTYPE_APPEND);
  }
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(application.steps, "IFUUU");
  application.EndApplication();
}

TEST(XMain, OwnsItsParameters)
{
  class TESTMAIN : public MAIN
  {
  };
  TESTMAIN main;
  // DeleteExecParams answers false with nothing to free, true after freeing the two strings, then
  // false again.
  EXPECT_FALSE(main.DeleteExecParams());
  main.GetExecParams()->Add(new XSTRING(u"32"));
  main.GetExecParams()->Add(new XSTRING(u""));
  EXPECT_EQ(main.GetExecParams()->GetSize(), 2u);
  EXPECT_TRUE(main.Update());
  EXPECT_TRUE(main.End());
  EXPECT_TRUE(main.DeleteExecParams());
  EXPECT_TRUE(main.GetExecParams()->IsEmpty());
  EXPECT_FALSE(main.DeleteExecParams());
  // Strings left at destruction are freed by the destructor (the leak
  // checker would see them otherwise).
  main.GetExecParams()->Add(new XSTRING(u"left"));
}

TEST(XApplicationBase, NameAndMain)
{
  // A plain application never started: its name begins empty, GetMain returns what
  // SetApplicationHandle set, and GetExecParams answers null.
  XAPPLICATION application;
  EXPECT_TRUE(application.GetApplicationName()->IsEmpty());
  application.GetApplicationName()->Set(u"Vantrel Demo");
  EXPECT_EQ(std::u16string(application.GetApplicationName()->Get()), u"Vantrel Demo");
  class TESTMAIN : public MAIN
  {
  } main;
  application.SetApplicationHandle(&main);
  EXPECT_EQ(application.GetMain(), &main);
  EXPECT_EQ(application.GetExecParams(), nullptr);
}

}  // namespace
