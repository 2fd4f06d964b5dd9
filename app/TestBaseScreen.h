// TESTBASESCREEN (test 26): animates the clear colour of the main scene's
// pass, red sin t, green cos t, blue sin t x cos t, with t growing by 0.1
// each frame, to show that the window and the frame loop run.
#pragma once

#include "TestBase.h"

class GRPCOLOR;

class TESTBASESCREEN : public TESTBASE
{
 public:
  explicit TESTBASESCREEN(GRPAPPLICATION* owner) : TESTBASE(owner) {}

  bool IniResources() override;
  bool EndResources() override { return true; }
  bool Update() override;

  // The animation time, shared by the process; 0 at start.
  static double GetTime() { return time; }
  static void ResetTime() { time = 0.0; }
  // The clear colour of time t.
  static GRPCOLOR ColorAt(double t);

 private:
  bool SetClearColor(const GRPCOLOR& colour);

  static inline double time = 0.0;
};
