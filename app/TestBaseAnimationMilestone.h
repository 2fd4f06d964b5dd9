// TESTBASEANIMATIONMILESTONE (test 5): "TestMilestone.FBX" plays its stack
// 0, which carries twelve decelerating milestones over overlapping frame
// windows (3i to 36 + 3i), all inactive at first. The element of the node
// "Model::Quesito_12" is drawn by the "DIT" program, whose uniform
// "interpolator" follows |sin t| (t grows by 0.01 a frame). F1 starts the
// stack again and plays it, F2 starts it and switches it off, F3 to F5
// activate milestones 0 to 2; each key acts once per press. Without the
// scene file or its node "Model::Quesito_12" the start fails.
#pragma once

#include "TestBase.h"

class GRPANIMATIONSTACK;

class TESTBASEANIMATIONMILESTONE : public TESTBASE
{
 public:
  explicit TESTBASEANIMATIONMILESTONE(GRPAPPLICATION* owner) : TESTBASE(owner), object(nullptr) {}

  bool IniResources() override;
  bool EndResources() override { return true; }
  bool ManageInput() override;
  bool Update() override;

  GRPOBJECT* GetObject() { return object; }
  // Stack 0 of the loaded object, or null.
  GRPANIMATIONSTACK* GetStack();

  static constexpr int MILESTONES = 12;

 private:
  GRPOBJECT* object;
};
