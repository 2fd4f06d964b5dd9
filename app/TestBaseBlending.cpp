/*
 * Loads the blending scene and marks every element of its object for blending, except the backdrop
 * plane. It then adds a blending pass whose mode follows keys 1 to 5 in Update. IniResources must
 * have created the pass before Update can change modes; until then key presses are only traced.
 */
#include "TestBaseBlending.h"

#include <new>

#include "GRPApplication.h"
#include "base/XDebugCtrl.h"
#include "graphic/render/GRPBlendingPass.h"
#include "graphic/render/GRPScene.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPObject.h"

bool TESTBASEBLENDING::IniResources()
{
  GRPSCENE* scene = MainScene();
  if (!scene) return false;
  GRPOBJECT* object = LoadTestScene(u"blending", TESTBASEBLENDING_SCENE);
  if (!object) return false;

  object->SetProgram(ProgramByKey("STX"));
  XVECTOR<GRPELEMENT*>* elements = object->GetElements();
  // The elements are flagged before the object joins the scene, and RefillPass follows AddObject
  // once every flag is set.
  for (uint32_t c = 0; c < elements->GetSize(); c++)
  {
    GRPELEMENT* element = elements->Get(c);
    XTRACE_PRINTCOLOR(0x80, u"element: %s", element->GetName()->Get());
    element->SetBlending(true);
  }
  scene->AddObject(object);
  scene->RefillPass();

  GRPCAMERA* camera = object->GetActiveCamera();
  if (!camera) return MissingInScene(u"the object's camera");
  scene->SelectCamera(camera);
  GRPELEMENT* plane = object->FindElement(TESTBASEBLENDING_PLANE);
  if (!plane) return MissingInScene(TESTBASEBLENDING_PLANE);
  // The plane was flagged by the loop above and is switched back here, so it stays in the main
  // pass.
  plane->SetBlending(false);

  blending = new (std::nothrow) GRPBLENDINGPASS(u"blending", 5, 1);
  if (!blending) return false;
  scene->AddPass(blending, false);
  GRPPASS* main = scene->GetCurrentPass();
  // Traces the element counts of the main pass and the blending pass, with 0 for any missing list.
  XTRACE_PRINTCOLOR(0x83, u" Main %d blending %d", (main && main->GetElements()) ? (int)main->GetElements()->GetSize() : 0,
                    blending->GetElements() ? (int)blending->GetElements()->GetSize() : 0);
  object->PlayAll();
  return true;
}

bool TESTBASEBLENDING::Update()
{
  if (!keyboard) return true;
  static const XCHAR* const modes[] = {u"GRPBLENDINGMODE_NONE", u"GRPBLENDINGMODE_ADDITIVE",
                                       u"GRPBLENDINGMODE_MULTIPLICATIVE", u"GRPBLENDINGMODE_SUBSTRACTIVE",
                                       u"GRPBLENDINGMODE_ALPHABLEND"};
  int selected = 0;
  // Mode m is read from button TESTBASEBLENDING_BUTTON_1 + m - 1, so button 42 picks mode 3,
  // multiplicative. With keys 2 and 4 pressed together, both trace and selected ends at 4.
  for (int mode = 1; mode <= 5; mode++)
  {
    if (!KeyPressed(TESTBASEBLENDING_BUTTON_1 + mode - 1)) continue;
    XTRACE_PRINTCOLOR(0x80, u"Mode blending set to : %s", modes[mode - 1]);
    selected = mode;
  }
  // selected stays 0 when no key was pressed this frame, and the pass keeps its mode.
  if (selected && blending) blending->SetBlending(true, selected);
  return true;
}
