/*
 * Loads a scene and adds two passes to it: a stencil pass holding the teapot element, and a
 * background pass using the logo material. It then selects camera 1, makes the last light brighter
 * and plays the animations. Notify traces whenever a pass named "pass2" applies its state, and
 * Update maps keys to camera indices.
 */
#include "TestBasePasses.h"

#include <new>

#include "GRPApplication.h"
#include "base/XDebugCtrl.h"
#include "base/XPathsManager.h"
#include "graphic/render/GRPBackgroundPass.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPStencilPass.h"
#include "graphic/scene/GRPLight.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPObject.h"

bool TESTBASEPASSES::Notify(int type, GRPSUBJECT* subject)
{
  // The subject type is checked first, so the static_cast only ever sees passes.
  if (type == GRPSUBJECT_EVENT_PASSAPPLIED && subject && subject->GetSubjectType() == GRPPASS_SUBJECTTYPE)
  {
    GRPPASS* pass = static_cast<GRPPASS*>(subject);
    // Compare gives zero on a match, hence the negation.
    if (pass->GetName() && !pass->GetName()->Compare(u"pass2")) XTRACE_PRINTCOLOR(0x84, u"PassEvent");
  }
  return true;
}

bool TESTBASEPASSES::IniResources()
{
  GRPSCENE* scene = MainScene();
  if (!scene) return false;
  GRPOBJECT* object = LoadTestScene(u"passes", TESTBASEPASSES_SCENE);
  if (!object) return false;
  scene->AddObject(object);

  GRPELEMENT* teapot = object->FindFirstElement(TESTBASEPASSES_TEAPOT);
  if (!teapot) return MissingInScene(TESTBASEPASSES_TEAPOT);
  GRPSTENCILPASS* stencil = new (std::nothrow) GRPSTENCILPASS(u"Stencilpass");
  if (!stencil) return false;
  scene->AddPass(stencil, false);
  stencil->AddElement(teapot);

  XPATH graphics;
  // The material library's location is set to the graphics section before the logo loads.
  XPATHSMANAGER::GetInstance().GetPathOfSection(XPATHSMANAGERSECTIONTYPE_GRAPHICS, graphics);
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  if (library) library->SetResourceLocation(graphics);
  XPATH logo;
  logo.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 1, TESTBASEPASSES_LOGO);
  XTRACE_PRINTCOLOR(0x81, u"%s", logo.Get());
  if (!library || library->Load(logo.Get(), TESTBASEPASSES_LOGO) == GRPMATERIALLIBRARY_LOAD_FAILED)
  {
    XTRACE_PRINTCOLOR(0x81, u"Error loading Texture data");
    return false;
  }
  GRPBACKGROUNDPASS* background = new (std::nothrow) GRPBACKGROUNDPASS(u"Backgroundpass");
  if (!background) return false;
  background->SetMaterial(library->Select(TESTBASEPASSES_LOGO));
  scene->AddPass(background, false);

  GRPLIGHT* light = LastLight(scene->GetLights());
  if (!light) return MissingInScene(u"a light");
  // Camera 1 is the start camera; key 2 (button 41) selects it again.
  scene->SelectCameraByIndex(1);
  Observe(scene);
  light->SetMultiplier(100.0f);
  object->PlayAll();
  return true;
}

bool TESTBASEPASSES::Update()
{
  GRPSCENE* scene = MainScene();
  if (!keyboard || !scene) return true;
  for (int index = 0; index < 5; index++)
    if (KeyPressed(TESTBASEPASSES_BUTTON_1 + index)) scene->SelectCameraByIndex(index);
  return true;
}
