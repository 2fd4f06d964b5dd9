// TESTLAYERS (test 28): loads the layered XML scene "layers.xml" on the
// threaded loader behind a loading screen (the logo "qor_logo.jpg" drawn by
// the "LDB" program), with the loader's lines on the console; then shows the
// scene with its animation running and a blending pass for its transparent
// parts, and sends the pressed keys' ids as commands to the scene's
// behaviour logic. Escape while loading stops the loader and ends the
// program as closed by the user; a failed load ends it as a serious error.
#pragma once

#include <atomic>

#include "TestBase.h"

class GRPBLENDINGPASS;
class GRPLOADERINTERFACE;
class GRPSCENE;

enum TESTLAYERS_STATE
{
  TESTLAYERS_STATE_NONE = 0,
  TESTLAYERS_STATE_LOADING = 1,
  TESTLAYERS_STATE_LOADED = 2,
  TESTLAYERS_STATE_RUNNING = 3,
  TESTLAYERS_STATE_FAILED = 4
};

class TESTLAYERS : public TESTBASE
{
 public:
  explicit TESTLAYERS(GRPAPPLICATION* owner);
  ~TESTLAYERS() override;

  // Loader notices, on the task's thread: they only record the outcome.
  bool Notify(int type, GRPSUBJECT* subject) override;
  bool IniResources() override;
  bool EndResources() override;
  bool ManageInput() override;
  bool Update() override;
  bool Load();

 private:
  void ReleaseLoader();

  GRPLOADERINTERFACE* loader;
  GRPOBJECT* object;
  GRPSCENE* scene;
  GRPBLENDINGPASS* blending;
  // Written by the loader's threads, read by the main thread, which copies
  // it into the base's state word.
  std::atomic<int> loadstate;
};
