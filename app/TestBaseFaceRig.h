// TESTBASEFACERIG (test 13): the facial animation of "facerig.fbx" (blend
// shapes driven by a curve on a layer that stops at its end) plays with its
// sound track "facerig.ogg"; whenever the layer has finished, the stack is
// rewound and played again and the track starts again in the same frame.
// Without the scene file, the sound factory or the track the start fails.
#pragma once

#include "TestBase.h"

class SNDELEMENT;
class SNDFACTORY;

#define TESTBASEFACERIG_SCENE u"facerig.fbx"
#define TESTBASEFACERIG_TRACK u"facerig.ogg"

class TESTBASEFACERIG : public TESTBASE
{
 public:
  explicit TESTBASEFACERIG(GRPAPPLICATION* owner)
      : TESTBASE(owner), sound(nullptr), soundfactory(nullptr), object(nullptr)
  {
  }

  bool IniResources() override;
  bool EndResources() override { return true; }
  bool Update() override;

  GRPOBJECT* GetObject() { return object; }

 private:
  SNDELEMENT* sound;
  SNDFACTORY* soundfactory;
  GRPOBJECT* object;
};
