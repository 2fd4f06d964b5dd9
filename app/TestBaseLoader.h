// TESTBASELOADER (test 24): a loading screen drawn by the "MRV" program over
// the image "loading.jpg"; key 1 loads "facerig.fbx" on a worker thread, key
// 2 loads the renderer folder's "base.FBX" with two animation-only files
// into the same object. Only the first key pressed starts a load. The loaded
// object joins the main scene when its task reports success; a failed load
// ends the program as a serious error.
//
// TESTBASEPHY (test 16): loads "TestPHY.fbx" and says that physics is not
// available in this build.
#pragma once

#include <atomic>

#include "TestBase.h"

class GRPLOADERINTERFACE;

class TESTBASELOADER : public TESTBASE
{
 public:
  explicit TESTBASELOADER(GRPAPPLICATION* owner);
  ~TESTBASELOADER() override;

  // Called on the loader task's thread.
  bool Notify(int type, GRPSUBJECT* subject) override;
  bool IniResources() override;
  bool EndResources() override;
  bool ManageInput() override;
  bool Update() override;

 private:
  bool StartLoad(int key);

  bool loading;
  GRPLOADERINTERFACE* loadingscreen;
  // A failure seen on the worker: the main thread ends the program.
  std::atomic<bool> failed;
};

class TESTBASEPHY : public TESTBASE
{
 public:
  explicit TESTBASEPHY(GRPAPPLICATION* owner) : TESTBASE(owner) {}

  bool IniResources() override;
  bool EndResources() override { return true; }
  bool Update() override { return true; }
};
