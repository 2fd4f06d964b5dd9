// TESTBASEOBJECTBUILDER (test 25): a plane of the object builder textured
// with "coord.png" at the centre of the main scene, and cubes made by keys:
// key 1 makes a cube sharing the builder's unit cube mesh and registers it
// in the object library as "master"; key 2 stamps out an instance of
// "master" 0.1 further along x each time; key 3 only names a scene file the
// first time; key 4 puts an instance high above the scene inside an object
// of its own every frame it reads pressed. Before key 1 the instance keys do
// nothing.
#pragma once

#include "TestBase.h"
#include "base/XVector.h"

class GRPELEMENT;
class GRPPASS;
class GRPSCENE;

// Button ids of the keys 1 to 4.
enum TESTBASEOBJECTBUILDER_BUTTON
{
  TESTBASEOBJECTBUILDER_BUTTON_1 = 40,
  TESTBASEOBJECTBUILDER_BUTTON_2 = 41,
  TESTBASEOBJECTBUILDER_BUTTON_3 = 42,
  TESTBASEOBJECTBUILDER_BUTTON_4 = 43
};

#define TESTBASEOBJECTBUILDER_MASTER u"master"
#define TESTBASEOBJECTBUILDER_PLANETEXTURE u"coord.png"
#define TESTBASEOBJECTBUILDER_CUBETEXTURE u"qor_logo.jpg"

class TESTBASEOBJECTBUILDER : public TESTBASE
{
 public:
  explicit TESTBASEOBJECTBUILDER(GRPAPPLICATION* owner) : TESTBASE(owner), scene(nullptr), thirdkeyused(false) {}
  ~TESTBASEOBJECTBUILDER() override;

  bool Notify(int type, GRPSUBJECT* subject) override { return true; }
  bool IniResources() override;
  // Deletes every element of the list (taken out of the pass first).
  bool EndResources() override;
  bool ManageInput() override;
  bool Update() override { return true; }

  // Key 1: the "master" cube; false when nothing was made.
  bool CreateMaster();
  // Key 2: the next instance along x; false when "master" is not registered.
  bool CreateInstanceAlongX();
  // Key 4: an instance inside an object of its own; false without "master".
  bool CreateInstanceObject();

  XVECTOR<GRPELEMENT*>* GetElements() { return &elements; }
  // Instances made by key 2 in this process so far.
  static int GetInstanceCount() { return instancecount; }

 private:
  GRPPASS* GetPass();

  XVECTOR<GRPELEMENT*> elements;
  GRPSCENE* scene;
  bool thirdkeyused;

  static int instancecount;
};
