// TESTBASEMERGEANIMATIONLAYERS (test 2): "TestMergeAnimationLayers_A.fbx"
// (models, camera, light and a stack) is loaded, then the stack of
// "TestMergeAnimationLayers_B.fbx" is merged into the same object as stack
// 1 (its models are matched by name with A's). Both stacks play; every
// node of the scene is traced as a camera, a light or a node; the object's
// last light shines five times as strong. Either file missing, or a first
// file without a light, fails the start.
#pragma once

#include "TestBase.h"

class TESTBASEMERGEANIMATIONLAYERS : public TESTBASE
{
 public:
  explicit TESTBASEMERGEANIMATIONLAYERS(GRPAPPLICATION* owner) : TESTBASE(owner) {}

  bool Notify(int type, GRPSUBJECT* subject) override { return true; }
  bool IniResources() override;
  bool EndResources() override { return true; }
  bool Update() override { return true; }
};
