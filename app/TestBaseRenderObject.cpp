/*
 * Times matrix products, loads two fonts, a ring model and an object described in XML, then plays
 * the object with stack 0 active. Update turns the object about y while W or S is held, and
 * switches stacks on keys 1 to 8. The timer is owned by the test: it is created in IniResources
 * and deleted through xfactory in the destructor, while Notify resets it.
 */
#include "TestBaseRenderObject.h"

#include "GRPApplication.h"
#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XPath.h"
#include "base/XPathsManager.h"
#include "base/XTimer.h"
#include "graphic/images/GRPFont.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/render/GRPPass.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPViewport.h"
#include "graphic/scene/GRPAnimationControl.h"
#include "graphic/scene/GRPAnimationStack.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPMatrix.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"
#include "input/INPButton.h"

TESTBASERENDEROBJECT::~TESTBASERENDEROBJECT()
{
  // Deleting needs xfactory too, so without a factory the timer is left alone.
  if (timer && xfactory) xfactory->DeleteTimer(timer);
  timer = nullptr;
}

bool TESTBASERENDEROBJECT::Notify(int type, GRPSUBJECT* subject)
{
  if (timer) timer->Reset();
  return false;
}

bool TESTBASERENDEROBJECT::IniResources()
{
  GRPSCENE* scene = MainScene();
  if (!scene) return false;

  SetResourceLocation(u"renderobject");
  timer = xfactory ? xfactory->CreateTimer() : nullptr;
  if (!timer) return false;

  TraceMatrixTiming(scene, timer, false);
  // The timer is reset after the timing trace, so later readings start from here.
  timer->Reset();

  XPATH graphics;
  XPATHSMANAGER::GetInstance().GetPathOfSection(XPATHSMANAGERSECTIONTYPE_GRAPHICS, graphics);
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  if (!library) return false;
  library->SetResourceLocation(graphics);

  GRPFONTATTRIBUTES attributes;
  attributes.Clean();
  attributes.quality = 4;
  attributes.unifynormals = true;
  attributes.reversenormals = false;
  if (!LoadFonts(&attributes, {{u"arial.ttf", u"arial.ttf"}, {u"Arial Black Italic.ttf", u"arialblack.ttf"}}))
    return false;

  library->SetResourceLocation(graphics);
  XPATH ringpath;
  ringpath.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 1, u"ring.fbx");
  GRPOBJECT* ring = LoadObject(nullptr, ringpath.Get(), 509, 3, 0);
  if (!ring)
  {
    XTRACE_PRINTCOLOR(0x84, u"Loading FBX Failed!");
    return false;
  }
  scene->AddObject(ring);

  XPATH xmlpath;
  xmlpath.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 1, u"renderobject.xml");
  object = LoadObject(nullptr, xmlpath.Get(), 509, 3, 0);
  if (!object)
  {
    XTRACE_PRINTCOLOR(0x84, u"Loading FBX Failed!");
    return false;
  }
  // Animations are linked before stack 0 is activated and playback starts.
  object->LinkAnimations();
  if (GRPANIMATIONCONTROL* control = object->GetAnimationControl())
    if (GRPANIMATIONSTACK* stack = control->GetStack(0)) stack->SetActive(true);
  object->PlayAll();
  scene->AddObject(object);
  if (GRPNODE* root = object->GetNode()) root->SetPosition(0.0f, 61.0f, 0.0f);

  if (GRPPASS* pass = scene->GetCurrentPass())
  {
    // Clearing is turned off, and the pass is refilled after both objects are in the scene.
    pass->SetClearFlags(0);
    scene->RefillPass();
  }
  AddBlendingPass(scene);
  return true;
}

bool TESTBASERENDEROBJECT::Update()
{
  GRPNODE* root = object ? object->GetNode() : nullptr;
  if (!root) return true;
  GRPVECTOR* rotation = root->GetRotation();
  // Each frame W is held adds one degree to the y rotation, and S takes one away.
  if (ButtonIs(keyboard, TESTBASERENDEROBJECT_BUTTON_W, INPBUTTON_STATE_HOLD))
    root->SetRotation(rotation->x, rotation->y + 1.0f, rotation->z);
  if (ButtonIs(keyboard, TESTBASERENDEROBJECT_BUTTON_S, INPBUTTON_STATE_HOLD))
    root->SetRotation(rotation->x, rotation->y - 1.0f, rotation->z);

  GRPANIMATIONCONTROL* control = object->GetAnimationControl();
  if (!control) return true;
  for (int id = 1; id <= 8; id++)
  {
    // Key id maps to button 39 + id; for example, key 3 is button 42, and its release leaves only
    // stack 3 active, stack 0 included in the DeactivateAll.
    if (!ButtonIs(keyboard, TESTBASERENDEROBJECT_BUTTON_1 + id - 1, INPBUTTON_STATE_RELEASED)) continue;
    control->DeactivateAll();
    if (GRPANIMATIONSTACK* stack = control->GetStack(id)) stack->SetActive(true);
    XTRACE_PRINTCOLOR(0x80, u"Stack %d on", id);
  }
  return true;
}
