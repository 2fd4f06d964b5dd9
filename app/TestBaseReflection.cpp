/*
 * Loads and plays a scene and adds seven state flags to the current pass with clearing turned off.
 * If the mirror element exists, it is marked as a mirror and a reflection pass is added. The
 * mirror then leaves the main pass and is drawn with blending.
 */
#include "TestBaseReflection.h"

#include <new>

#include "GRPApplication.h"
#include "base/XDebugCtrl.h"
#include "graphic/render/GRPReflectionPass.h"
#include "graphic/render/GRPScene.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPObject.h"

bool TESTBASEREFLECTION::IniResources()
{
  GRPSCENE* scene = MainScene();
  if (!scene) return false;
  GRPOBJECT* object = LoadTestScene(u"reflection", TESTBASEREFLECTION_SCENE);
  if (!object) return false;
  scene->AddObject(object);
  object->PlayAll();
  XTRACE_PRINTCOLOR(0x80, u"Prepare pass");

  GRPPASS* current = scene->GetCurrentPass();
  if (!current) return false;
  for (uint32_t bits : {GRPPASS_STATE_BLENDING, GRPPASS_STATE_STENCILTEST, GRPPASS_STATE_COLORWRITE,
                        GRPPASS_STATE_DEPTHTEST, GRPPASS_STATE_DEPTHWRITE, GRPPASS_STATE_DEPTHFUNCTION,
                        GRPPASS_STATE_CULLING})
    current->AddFlags(bits);
  current->SetClearFlags(0);

  GRPELEMENT* mirror = scene->FindElement(TESTBASEREFLECTION_MIRROR);
  if (mirror)
  {
    mirror->SetMirror(true);
    GRPREFLECTIONPASS* reflection = new (std::nothrow) GRPREFLECTIONPASS(u"ReflectPass");
    if (!reflection) return false;
    scene->AddPass(reflection, false);
    // The reflection pass collects its elements only after it is added to the scene.
    reflection->CollectElements();
    // The mirror is removed from the current pass so it is not also drawn there.
    current->RemoveElement(mirror);
    mirror->SetBlending(true);
  }
  else
    XTRACE_PRINTCOLOR(0x84, u"Missing in the scene file: %s", TESTBASEREFLECTION_MIRROR);
  XTRACE_PRINTCOLOR(0x80, u"Start");
  return true;
}
