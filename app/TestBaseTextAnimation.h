// TESTBASETEXTANIMATION (test 27): six rolling-digit counters in three
// colours stand on the nulls of "base.FBX", clipped to their windows by one
// stencil pass, all reading one interpolator that runs them towards 2000;
// F11 sets the target 2000 again, F10 sends them back towards 0. Before the
// scene is built the two matrix product routines are timed ("999 x 999 :").
// The test owns its counters, its timer and the interpolator and frees them
// when it ends. A font, the scene, one of its named nodes or the texture
// missing fails the start.
#pragma once

#include "TestBase.h"
#include "base/XVector.h"

class GRPSLOTNUMBER;
class XINTERPOLATOR;
class XTIMER;

class TESTBASETEXTANIMATION : public TESTBASE
{
 public:
  explicit TESTBASETEXTANIMATION(GRPAPPLICATION* owner);
  ~TESTBASETEXTANIMATION() override;

  bool Notify(int type, GRPSUBJECT* subject) override { return true; }
  bool IniResources() override;
  bool EndResources() override;
  bool ManageInput() override;
  bool Update() override;

  XVECTOR<GRPSLOTNUMBER*>* GetCounters() { return &counters; }
  XINTERPOLATOR* GetInterpolator() { return interpolator; }

  // Products in each timing loop: 999 x 999.
  static constexpr int LOOP = 999;
  static constexpr unsigned int TARGET_UP = 2000;
  static constexpr unsigned int TARGET_DOWN = 0;

 private:
  void SetTarget(unsigned int target);
  void Free();

  XVECTOR<GRPSLOTNUMBER*> counters;
  XTIMER* timer;
  XINTERPOLATOR* interpolator;
};
