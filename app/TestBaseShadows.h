// TESTBASESHADOWS (test 17): the light of "omni.fbx" casts shadows through a
// shadow pass (a light with a target: the directional map; otherwise the
// point-light cube map). Keys 1 to 7 set the shadow-map size factor (0.25
// to 1.75) and make the map again; the arrows change the shadow bias. The
// first of those keys pressed acts, once per press, and keeps that frame
// from the camera navigation of the base, which runs in every other frame
// (a held arrow moves the camera after its first frame).
#pragma once

#include "TestBase.h"

// Button ids of the keys 1 to 7 (in a row from 40).
inline constexpr int TESTBASESHADOWS_BUTTON_1 = 40;

#define TESTBASESHADOWS_SCENE u"omni.fbx"

class TESTBASESHADOWS : public TESTBASE
{
 public:
  explicit TESTBASESHADOWS(GRPAPPLICATION* owner) : TESTBASE(owner) {}

  bool Notify(int type, GRPSUBJECT* subject) override { return true; }
  bool IniResources() override;
  bool EndResources() override { return true; }
  bool ManageInput() override;
  bool Update() override { return true; }
};
