/*
 * Loads a model and merges a second file's animations into the same object, then plays every
 * stack. IniResources loads file A as the object, loads file B into it, links the animations and
 * activates each stack before adding the object to the main scene. It then lists the scene's nodes
 * by kind, turns on visual debug objects and raises the object's last light. A failed load or a
 * missing light makes IniResources answer false.
 */
#include "TestBaseMergeAnimationLayers.h"

#include "GRPApplication.h"
#include "base/XDebugCtrl.h"
#include "base/XPath.h"
#include "base/XPathsManager.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPVisualDebugger.h"
#include "graphic/scene/GRPAnimationControl.h"
#include "graphic/scene/GRPAnimationStack.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPLight.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"

bool TESTBASEMERGEANIMATIONLAYERS::IniResources()
{
  GRPSCENE* scene = owner ? owner->GetMainScene() : nullptr;
  if (!scene) return false;

  // The sections and the material library's folder follow the test's folder.
  SetResourceLocation(u"mergeanimationlayers");

  XPATH first, second;
  first.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 1, u"TestMergeAnimationLayers_A.fbx");
  second.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 1, u"TestMergeAnimationLayers_B.fbx");
  GRPOBJECT* object = LoadObject(nullptr, first.Get(), 509, 3, 0);
  if (!object)
  {
    XTRACE_PRINTCOLOR(0x84, u"Loading FBX Failed!");
    return false;
  }
  // The scene holds the object from here on, whatever the second load does.
  if (!LoadObject(object, second.Get(), 14, 1, 1))
  {
    scene->AddObject(object);
    XTRACE_PRINTCOLOR(0x84, u"Loading FBX Failed!");
    return false;
  }

  // Linking runs after both files are loaded; every stack from 0 up to the count the control holds
  // is then activated and played.
  object->LinkAnimations();
  if (GRPANIMATIONCONTROL* control = object->GetAnimationControl())
  {
    uint32_t count = control->GetStacks()->GetSize();
    for (uint32_t id = 0; id < count; id++)
      if (GRPANIMATIONSTACK* stack = control->GetStack(id)) stack->SetActive(true);
  }
  object->PlayAll();
  scene->AddObject(object);

  XVECTOR<GRPNODE*>* nodes = scene->GetNodes();
  // Each node is traced with its index as Camera, Light or Node, by its subject type; null entries
  // are skipped.
  for (uint32_t i = 0; i < nodes->GetSize(); i++)
  {
    GRPNODE* node = nodes->Get(i);
    if (!node) continue;
    const XCHAR* name = node->GetName()->Get();
    switch (node->GetSubjectType())
    {
      case GRPCAMERA_SUBJECTTYPE: XTRACE_PRINTCOLOR(0x80, u"Camera : [%d] %s ", (int)i, name); break;
      case GRPLIGHT_SUBJECTTYPE: XTRACE_PRINTCOLOR(0x80, u"Light  : [%d] %s ", (int)i, name); break;
      default: XTRACE_PRINTCOLOR(0x80, u"Node\t  : [%d] %s ", (int)i, name); break;
    }
  }

  if (GRPVISUALDEBUGGER* debugger = scene->GetVisualDebugger()) debugger->AddDebugObjects(0x3FFE);
  scene->SetVisible(1);

  // The last light in the object's list gets a multiplier of 5; without one, IniResources answers
  // false although the object is already in the scene and playing.
  GRPLIGHT* light = object->GetLights()->GetLast();
  if (!light)
  {
    XTRACE_PRINTCOLOR(0x84, u"No light in %s", first.Get());
    return false;
  }
  light->SetMultiplier(5.0f);
  XTRACE_PRINTCOLOR(0x80, u"Resources Initialized");
  return true;
}
