// TESTBASERENDERER (test 22): loads "Base.FBX" of the renderer folder into
// the main scene, times 900,000 matrix products by each of the two product
// routines of GRPMATRIX, then gives the element of the floor "Model::Fondo"
// the "STX" program and render priority 99. Without the scene file its
// start fails, and so the program's.
#pragma once

#include "TestBase.h"

class XTIMER;

class TESTBASERENDERER : public TESTBASE
{
 public:
  explicit TESTBASERENDERER(GRPAPPLICATION* owner) : TESTBASE(owner), timer(nullptr) {}

  bool Notify(int type, GRPSUBJECT* subject) override { return false; }
  bool IniResources() override;
  bool EndResources() override;
  bool Update() override { return true; }

 private:
  XTIMER* timer;
};
