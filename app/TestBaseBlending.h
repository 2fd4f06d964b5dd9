// TESTBASEBLENDING (test 15): the elements of "TestBlending.FBX" drawn
// through a blending pass, all but the backdrop "Model::Plane", which stays
// opaque in the main pass. Keys 1 to 5 pick the blend mode (none, additive,
// multiplicative, subtractive, alpha blend); two keys in one frame both
// trace and the later one in that order is kept.
#pragma once

#include "TestBase.h"

class GRPBLENDINGPASS;

// Button ids of the keys 1 to 5.
inline constexpr int TESTBASEBLENDING_BUTTON_1 = 40;

#define TESTBASEBLENDING_SCENE u"TestBlending.FBX"
#define TESTBASEBLENDING_PLANE u"Model::Plane"

class TESTBASEBLENDING : public TESTBASE
{
 public:
  explicit TESTBASEBLENDING(GRPAPPLICATION* owner) : TESTBASE(owner) {}

  bool Notify(int type, GRPSUBJECT* subject) override { return true; }
  bool IniResources() override;
  bool EndResources() override { return true; }
  bool Update() override;

  // The pass belongs to the scene once added.
  GRPBLENDINGPASS* GetBlendingPass() { return blending; }

 private:
  GRPBLENDINGPASS* blending = nullptr;
};
