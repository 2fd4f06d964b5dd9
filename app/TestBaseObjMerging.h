// TESTBASEOBJMERGING (test 7): two unit cubes, turned 45 degrees about
// different axes and set side by side, are baked into their own meshes and
// merged into one element textured with "coord.png"; the object stands at
// 50 times their size, its locators, normals and bounding box shown by the
// visual debugger, while the scene camera circles it at a height of 100
// (one turn about every 628 frames). Without the texture the start fails.
#pragma once

#include "TestBase.h"

class TESTBASEOBJMERGING : public TESTBASE
{
 public:
  explicit TESTBASEOBJMERGING(GRPAPPLICATION* owner) : TESTBASE(owner), object(nullptr) {}

  bool Notify(int type, GRPSUBJECT* subject) override { return true; }
  bool IniResources() override;
  bool EndResources() override { return true; }
  bool Update() override;

  // The merged object (the scene owns it once added), or null.
  GRPOBJECT* GetObject() { return object; }

 private:
  GRPOBJECT* object;
};
