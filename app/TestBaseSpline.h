// TESTBASESPLINE (test 3): one cubic Bezier segment from (0, 0) to (1, 1)
// with both control points at (0, 1), sampled by the object builder and
// drawn as a white line by the scene's visual debugger, scaled by 0.25.
#pragma once

#include "TestBase.h"

// Points per cubic segment of the sampled line.
inline constexpr int TESTBASESPLINE_POINTS = 50;

class TESTBASESPLINE : public TESTBASE
{
 public:
  explicit TESTBASESPLINE(GRPAPPLICATION* owner) : TESTBASE(owner) {}

  bool Notify(int type, GRPSUBJECT* subject) override { return false; }
  bool IniResources() override;
  bool EndResources() override { return true; }
  bool Update() override { return true; }
};
