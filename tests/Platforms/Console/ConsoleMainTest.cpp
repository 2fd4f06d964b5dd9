// The console platform main's start-up and shut-down around an application.
#include <gtest/gtest.h>

#include <string>

#include "Console/ConsoleMain.h"
#include "base/XApplication.h"
#include "base/XFactory.h"
#include "base/XLanguage.h"
#include "base/XLog.h"
#include "base/XPathsManager.h"
#include "base/XPublisher.h"
#include "base/XSleep.h"
#include "dataio/DIOFactory.h"

namespace
{

// Seen records what the probe application observed: each flag is taken once in Ini, and steps
// collects one letter per lifecycle call in call order (I Ini, F FirstUpdate, U Update, L
// LastUpdate, E End).
struct Seen
{
  bool factory = false, sleep = false, system = false, main = false, language = false, dataio = false;
  std::u16string root;
  std::u16string firstparam;
  std::string steps;
};

// These globals are shared by the probe and XAPPLICATION::Create; SetUp resets them because every
// test runs in the same process.
Seen seen;
bool makeapplication = true;
bool failini = false;
int framesbeforeexit = 2;

class PROBE : public XAPPLICATION
{
 public:
  bool Ini() override
  {
    seen.steps += 'I';
    seen.factory = xfactory != nullptr;
    seen.sleep = xsleep != nullptr;
    seen.system = GetSystem() != nullptr;
    seen.main = GetMain() != nullptr;
    // This is true only when xlanguage exists and reports zero available languages.
    seen.language = xlanguage != nullptr && xlanguage->GetNAvailable() == 0;
    seen.dataio = DIOFACTORY::GetInstance() != nullptr;
    XPATH root;
    XPATHSMANAGER::GetInstance().GetPathOfSection(XPATHSMANAGERSECTIONTYPE_ROOT, root, true);
    seen.root = root.Get();
    if (GetExecParams() && GetExecParams()->GetSize())
      seen.firstparam = GetExecParams()->Get(0)->Get();
    // When failini is set, a false return makes Run return 1 and skip FirstUpdate and the frames,
    // while LastUpdate and End still run.
    return !failini;
  }
  bool FirstUpdate() override
  {
    seen.steps += 'F';
    return true;
  }
  bool Update() override
  {
    seen.steps += 'U';
    // With the default of 2, the first Update leaves 1 and the second reaches 0 and asks to exit,
    // which gives the two U letters in "IFUULE".
    if (--framesbeforeexit <= 0)
      SetExitType(XAPPLICATIONEXITTYPE_BYUSER);
    // The false return does not stop the frames: a second Update follows the first, so only
    // SetExitType ends the loop.
    return false;
  }
  bool LastUpdate() override
  {
    seen.steps += 'L';
    return true;
  }
  bool End() override
  {
    seen.steps += 'E';
    return true;
  }
};

class ConsoleMainTest : public ::testing::Test
{
 protected:
  void SetUp() override
  {
    seen = Seen();
    makeapplication = true;
    failini = false;
    framesbeforeexit = 2;
  }
  // After a run, every global and singleton that the main set up must be cleared again, and the
  // main must hold no application, system, parameters or folder.
  void ExpectAllTakenDown(CONSOLEMAIN& main)
  {
    EXPECT_EQ(xfactory, nullptr);
    EXPECT_EQ(xsleep, nullptr);
    EXPECT_EQ(xlanguage, nullptr);
    EXPECT_EQ(DIOFACTORY::GetInstance(), nullptr);
    EXPECT_EQ(main.GetApplication(), nullptr);
    EXPECT_EQ(main.GetSystem(), nullptr);
    EXPECT_TRUE(main.GetExecParams()->IsEmpty());
    EXPECT_TRUE(main.GetExecutableFolder().IsEmpty());
    // The singletons are gone: deleting them again finds nothing.
    EXPECT_FALSE(XPATHSMANAGER::DelInstance());
    EXPECT_FALSE(XPUBLISHER::DelInstance());
    EXPECT_FALSE(XLOG::DelInstance());
  }
};

TEST_F(ConsoleMainTest, RunsTheWholeLifeCycle)
{
  CONSOLEMAIN main;
  char program[] = "qorconsole";
  char first[] = "32";
  char* argv[] = {program, first, nullptr};
  // argc is 2 and leaves out the terminating nullptr, so the first parameter after the program
  // name is "32".
  EXPECT_EQ(main.Run(2, argv), 0);
  EXPECT_EQ(seen.steps, "IFUULE");
  EXPECT_TRUE(seen.factory && seen.sleep && seen.system && seen.main && seen.language && seen.dataio);
  EXPECT_EQ(seen.firstparam, u"32");
  // The root section was the running program's folder.
  XPATH folder;
  ASSERT_TRUE(CONSOLEMAIN::GetExecutableFolder(folder));
  EXPECT_EQ(seen.root, std::u16string(folder.Get()));
  // The executable folder ends with a slash, and the root section matches it exactly.
  EXPECT_EQ(folder.GetLastCharacter(), u'/');
  ExpectAllTakenDown(main);
}

TEST_F(ConsoleMainTest, FailedStartStillEnds)
{
  failini = true;
  CONSOLEMAIN main;
  char program[] = "qorconsole";
  char* argv[] = {program, nullptr};
  EXPECT_EQ(main.Run(1, argv), 1);
  // No FirstUpdate, no frame; the end still runs on the partly started
  // application.
  EXPECT_EQ(seen.steps, "ILE");
  ExpectAllTakenDown(main);
}

TEST_F(ConsoleMainTest, NoApplicationFailsStartUp)
{
  makeapplication = false;
  CONSOLEMAIN main;
  // Ini fails without an application, but xfactory already exists, so the factory is made before
  // the application is asked for; End must still take it down.
  EXPECT_FALSE(main.Ini(nullptr));
  EXPECT_NE(xfactory, nullptr);
  EXPECT_FALSE(main.Update());
  EXPECT_TRUE(main.End());
  EXPECT_EQ(seen.steps, "");
  ExpectAllTakenDown(main);
}

}  // namespace

// The application factory of this test program.
XAPPLICATION* XAPPLICATION::Create()
{
  // The main calls this hook to get its application; when makeapplication is false it returns
  // nullptr and start-up fails.
  return makeapplication ? new PROBE() : nullptr;
}
