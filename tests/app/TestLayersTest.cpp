// Test 28's start-up without a window. With "layers.xml" missing, the
// loader's task fails at its first turn, and the test must end as a serious
// error whichever runs first, that turn or the rest of the start-up on the
// main thread: one case lets the task's thread take its first turn before
// the loader's start returns (a thread that turns on the caller's stack
// when started), the other runs a real worker thread. Without the logo of
// its loading screen the test does not start at all.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "GRPApplication.h"
#include "Platforms/TempFolder.h"
#include "Platforms/Windows/GRPWindowsFactory.h"
#include "Platforms/Windows/XWindowsFactory.h"
#include "TestLayers.h"
#include "base/XPathsManager.h"
#include "base/XThread.h"
#include "graphic/files/GRPLoader.h"
#include "graphic/images/GRPBitmap.h"
#include "graphic/images/GRPFileBitmap.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/RenderTestTools.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPObjectLibrary.h"

namespace
{
// A worker whose first turn runs inside Ini, before the start returns, as
// a thread scheduled at once would; later turns are not run.
class FIRSTTURNTHREAD : public XTHREAD
{
 public:
  using XTHREAD::XTHREAD;
  bool Ini(bool run) override
  {
    if (IsStarted()) return false;
    shared->started.store(true);
    SetStatus(run ? XTHREADSTATUS_RUN : XTHREADSTATUS_STOP);
    if (!run) return true;
    shared->insidefunction.store(true);
    function(param);
    shared->insidefunction.store(false);
    return true;
  }
  bool Wait(int) override { return true; }
  bool End() override
  {
    SetStatus(XTHREADSTATUS_END);
    return true;
  }
};

// The platform factory, with the first kind of worker when asked for.
class FACTORY : public XWINDOWSFACTORY
{
 public:
  explicit FACTORY(bool firstturn) : firstturn(firstturn) {}
  XTHREAD* Create_Thread(int groupid, const XCHAR* name, XTHREADFUNCTION function, void* param) override
  {
    if (!firstturn) return XWINDOWSFACTORY::Create_Thread(groupid, name, function, param);
    return new FIRSTTURNTHREAD(groupid, name, function, param);
  }

 private:
  bool firstturn;
};

class OWNER : public GRPAPPLICATION
{
 public:
  OWNER(GRPSCREEN* window, GRPSCENE* scene)
  {
    screen = window;
    mainscene = scene;
  }
  ~OWNER() override
  {
    screen = nullptr;
    mainscene = nullptr;
  }
};
}  // namespace

class TestLayersTest : public RENDERFIXTURE
{
 protected:
  void SetUp() override
  {
    RENDERFIXTURE::SetUp();
    if (IsSkipped()) return;
    savedfactory = xfactory;
    if (!xfactory) xfactory = owned = new XWINDOWSFACTORY();
    basefactory = xfactory;
    savedgraphics = grpfactory;
    grpfactory = graphics = new GRPWINDOWSFACTORY();
    GRPLOADER::Install();
    XPATHSMANAGER::GetInstance().AddPathSection(XPATHSMANAGERSECTIONTYPE_ROOT, XSTRING(folder.path.c_str()).Get());
    // The logo of the loading screen, and no "layers.xml" beside it.
    std::filesystem::create_directories(folder / "layers/graphics");
    GRPBITMAP* logo = grpfactory->CreateBitmap(4, 4, GRPPROPERTYMODE_24_RGB_888);
    ASSERT_NE(logo, nullptr);
    GRPFILEBITMAP file;
    const bool saved = file.Save(XSTRING((folder / "layers/graphics/qor_logo.jpg").c_str()).Get(), logo);
    delete logo;
    ASSERT_TRUE(saved);
    scene = std::make_unique<GRPSCENE>(&screen);
    ASSERT_TRUE(scene->CreateViewport(GRPSCENE_SETUP_MAINPASS));
  }
  void TearDown() override
  {
    if (IsSkipped()) return;
    scene.reset();
    GRPOBJECTLIBRARY::DelInstance();
    GRPOBJECTBUILDER::DelInstance();
    GRPMATERIALLIBRARY::DelInstance();
    XPATHSMANAGER::DelInstance();
    delete graphics;
    grpfactory = savedgraphics;
    xfactory = savedfactory;
    delete owned;
    RENDERFIXTURE::TearDown();
  }

  XFACTORY* savedfactory = nullptr;
  XFACTORY* owned = nullptr;
  XFACTORY* basefactory = nullptr;
  GRPFACTORY* savedgraphics = nullptr;
  GRPFACTORY* graphics = nullptr;
  TempFolder folder;
  std::unique_ptr<GRPSCENE> scene;
};

TEST_F(TestLayersTest, AFailedLoadEndsTheTestWhicheverThreadRunsFirst)
{
  if (IsSkipped()) GTEST_SKIP();
  for (bool firstturn : {true, false})
  {
    SCOPED_TRACE(firstturn ? "the task's first turn before the start returns" : "a worker thread of its own");
    FACTORY factory(firstturn);
    xfactory = &factory;
    {
      OWNER owner(&screen, scene.get());
      TESTLAYERS test(&owner);
      ASSERT_TRUE(test.IniResources());
      // Frames until the test gives up; the worker needs a few turns of
      // 10 ms at most, the bound only keeps a broken run from hanging.
      bool running = true;
      for (int frame = 0; frame < 3000 && running; frame++)
      {
        running = test.Update();
        if (running) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      EXPECT_FALSE(running) << "the test still shows its loading screen";
      EXPECT_EQ(test.GetState(), TESTLAYERS_STATE_FAILED);
      EXPECT_EQ(owner.GetExitType(), XAPPLICATIONEXITTYPE_APPERROR);
    }
    // The loader's tasks give their threads back to the factory that made
    // them.
    GRPOBJECTLIBRARY::DelInstance();
    xfactory = basefactory;
  }
}

TEST_F(TestLayersTest, WithoutItsLoadingScreenTheTestDoesNotStart)
{
  if (IsSkipped()) GTEST_SKIP();
  // Without the logo the loading screen cannot be built, and the loader
  // that it would have taken is never started: the start fails rather than
  // leave the test loading for ever.
  std::filesystem::remove(folder / "layers/graphics/qor_logo.jpg");
  OWNER owner(&screen, scene.get());
  TESTLAYERS test(&owner);
  EXPECT_FALSE(test.IniResources());
  EXPECT_NE(test.GetState(), TESTLAYERS_STATE_LOADING);
}
