/*
 * Sets up two cube-map tests. The first loads six sky images into the cube map "cubemap", gives it
 * to the object with the "CUB" program and draws it again behind the scene through a sky box pass.
 * The second adds an environment-map pass at the node "Model::EnvMap" and draws the element of the
 * same name with the "CubeMap" program. Both add their object to the main scene before checking
 * what the scene must contain, and neither does any work after start-up.
 */
#include "TestBaseCubeMap.h"

#include <new>

#include "GRPApplication.h"
#include "base/XPathsManager.h"
#include "base/XString.h"
#include "graphic/render/GRPBackgroundPass.h"
#include "graphic/render/GRPEnvMapPass.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPViewport.h"
#include "graphic/render/GRPVisualDebugger.h"
#include "graphic/scene/GRPAnimationControl.h"
#include "graphic/scene/GRPAnimationStack.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPLight.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPObject.h"

const XCHAR* const TESTBASECUBEMAP::faces[6] = {u"sky_right.png", u"sky_left.png",  u"sky_bottom.png",
                                                u"sky_top.png",   u"sky_front.png", u"sky_back.png"};

bool TESTBASECUBEMAP::IniResources()
{
  GRPSCENE* scene = MainScene();
  if (!scene) return false;
  GRPOBJECT* object = LoadTestScene(u"cubemap", TESTBASECUBEMAP_SCENE);
  if (!object) return false;
  scene->AddObject(object);
  // Takes the last light in the scene's list. Without one the start fails, with the object already
  // in the scene.
  GRPLIGHT* light = LastLight(scene->GetLights());
  if (!light) return MissingInScene(u"a light");

  XVECTOR<XSTRING*> paths;
  for (const XCHAR* face : faces)
  {
    XPATH path;
    path.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 1, face);
    XSTRING* text = new (std::nothrow) XSTRING(path.Get());
    // A path string that cannot be allocated is dropped, and the size check below then refuses the
    // load.
    if (text) paths.Add(text);
  }
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  const bool loaded = paths.GetSize() == 6 && library && library->LoadCubeMap(&paths, TESTBASECUBEMAP_MATERIAL);
  // The path strings are freed whether or not the load worked, before any failure return.
  paths.DeleteContents();
  paths.DeleteAll();
  if (!loaded) return false;

  GRPMATERIAL* material = library->Select(TESTBASECUBEMAP_MATERIAL);
  object->SetMaterial(material);
  object->SetProgram(ProgramByKey("CUB"));
  GRPANIMATIONCONTROL* control = object->GetAnimationControl();
  GRPANIMATIONSTACK* stack = control ? control->GetStack(0) : nullptr;
  // Stack 0 is switched off, so the object is not animated.
  if (stack) stack->SetActive(false);

  GRPSKYBOXPASS* sky = new (std::nothrow) GRPSKYBOXPASS();
  if (!sky) return false;
  sky->SetMaterial(material);
  scene->AddPass(sky, false);

  if (GRPVISUALDEBUGGER* debugger = scene->GetVisualDebugger()) debugger->AddDebugObjects(0x3FFE);
  scene->SetVisible(1);
  light->SetMultiplier(50.0f);
  return true;
}

bool TESTBASEENVIRONMENTMAPPING::IniResources()
{
  GRPSCENE* scene = MainScene();
  if (!scene) return false;
  GRPOBJECT* object = LoadTestScene(u"shadows", TESTBASEENVIRONMENTMAPPING_SCENE);
  if (!object) return false;
  scene->AddObject(object);

  GRPNODE* node = scene->FindNode(TESTBASEENVIRONMENTMAPPING_NODE);
  GRPELEMENT* element = scene->FindElement(TESTBASEENVIRONMENTMAPPING_NODE);
  // Both lookups use the same name: the node places the pass and the element gets the program.
  if (!node || !element) return MissingInScene(TESTBASEENVIRONMENTMAPPING_NODE);
  GRPENVMAPPASS* pass = new (std::nothrow) GRPENVMAPPASS(u"EnvMapPass", node);
  if (!pass) return false;
  if (GRPVIEWPORT* viewport = scene->GetViewport()) viewport->SetName(u"MainView");
  scene->AddPass(pass, true);
  element->SetProgram(ProgramByName(u"CubeMap"));
  object->PlayAll();
  return true;
}
