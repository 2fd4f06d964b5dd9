// TESTBASERENDEROBJECT (test 0): times 900,000 products of two 4 x 4
// matrices ("time: %lld", microseconds), loads two fonts, "ring.fbx" and
// the XML scene "renderobject.xml" (eight boxes, one stack per box on
// stacks 1 to 8) lifted to y = 61, with a blending pass for the
// transparent parts. Keys 1 to 8 (on release) leave only that stack
// switched on; W and S (held) turn the XML scene about y by one degree per
// frame.
#pragma once

#include "TestBase.h"

class XTIMER;

enum TESTBASERENDEROBJECT_BUTTON
{
  TESTBASERENDEROBJECT_BUTTON_1 = 40,
  TESTBASERENDEROBJECT_BUTTON_8 = 47,
  TESTBASERENDEROBJECT_BUTTON_S = 67,
  TESTBASERENDEROBJECT_BUTTON_W = 71
};

class TESTBASERENDEROBJECT : public TESTBASE
{
 public:
  explicit TESTBASERENDEROBJECT(GRPAPPLICATION* owner) : TESTBASE(owner), object(nullptr), timer(nullptr) {}
  ~TESTBASERENDEROBJECT() override;

  // Restarts the timer.
  bool Notify(int type, GRPSUBJECT* subject) override;
  bool IniResources() override;
  bool EndResources() override { return true; }
  bool Update() override;

  GRPOBJECT* GetObject() const { return object; }

 private:
  GRPOBJECT* object;
  XTIMER* timer;
};
