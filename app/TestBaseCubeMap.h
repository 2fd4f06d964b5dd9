// The cube-map tests. TESTBASECUBEMAP (test 20): the object of
// "TestCubeMap.fbx" shows the cube map "cubemap" made of six sky images,
// which a sky box pass also draws behind everything. TESTBASEENVIRONMENTMAPPING
// (test 31): the element "Model::EnvMap" of "EnvMap.FBX" shows the scene
// around it through the cube map an environment-map pass renders each
// frame from its node.
#pragma once

#include "TestBase.h"

#define TESTBASECUBEMAP_SCENE u"TestCubeMap.fbx"
#define TESTBASECUBEMAP_MATERIAL u"cubemap"
#define TESTBASEENVIRONMENTMAPPING_SCENE u"EnvMap.FBX"
#define TESTBASEENVIRONMENTMAPPING_NODE u"Model::EnvMap"

class TESTBASECUBEMAP : public TESTBASE
{
 public:
  explicit TESTBASECUBEMAP(GRPAPPLICATION* owner) : TESTBASE(owner) {}

  // The sky images in cube-face order (+X, -X, +Y, -Y, +Z, -Z): the bottom
  // image fills +Y and the top one -Y.
  static const XCHAR* const faces[6];

  bool Notify(int type, GRPSUBJECT* subject) override { return true; }
  // False when an image is missing or unreadable: no "cubemap" is made.
  bool IniResources() override;
  bool EndResources() override { return true; }
  bool Update() override { return true; }
};

class TESTBASEENVIRONMENTMAPPING : public TESTBASE
{
 public:
  explicit TESTBASEENVIRONMENTMAPPING(GRPAPPLICATION* owner) : TESTBASE(owner) {}

  bool Notify(int type, GRPSUBJECT* subject) override { return true; }
  bool IniResources() override;
  bool EndResources() override { return true; }
  bool Update() override { return true; }
};
