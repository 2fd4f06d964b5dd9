// TESTBASEREFLECTION (test 23): the floor "Model::Plane001" of
// "TestBaseReflection.fbx" becomes a mirror drawn by a planar reflection
// pass, which shows the other elements mirrored below it. The test reads no
// key: Escape does not end it, closing the window does.
#pragma once

#include "TestBase.h"

#define TESTBASEREFLECTION_SCENE u"TestBaseReflection.fbx"
#define TESTBASEREFLECTION_MIRROR u"Model::Plane001"

class TESTBASEREFLECTION : public TESTBASE
{
 public:
  explicit TESTBASEREFLECTION(GRPAPPLICATION* owner) : TESTBASE(owner) {}

  bool Notify(int type, GRPSUBJECT* subject) override { return false; }
  // Without the mirror the scene shows unreflected, and the test runs.
  bool IniResources() override;
  bool EndResources() override { return true; }
  bool ManageInput() override { return false; }
  bool Update() override { return true; }
};
