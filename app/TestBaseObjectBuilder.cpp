/*
 * Puts a textured plane into the main scene's current pass and, on key presses, makes cubes: a
 * master element registered in the object library, and instances cloned from it. The elements this
 * test puts in the pass are kept in `elements`, and EndResources takes each one out of the pass
 * and deletes it. Instances placed inside a new object go to the scene instead and never join that
 * list. IniResources must run first, because it sets `scene`; until then every creator returns
 * false.
 */
#include "TestBaseObjectBuilder.h"

#include <new>

#include "GRPApplication.h"
#include "base/XDebugCtrl.h"
#include "base/XPath.h"
#include "base/XPathsManager.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/render/GRPPass.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPShader.h"
#include "graphic/scene/GRPColor.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"
#include "graphic/scene/GRPObjectLibrary.h"
#include "input/INPButton.h"
#include "input/INPDevice.h"

// This counter is static, so the x offset of key-2 instances keeps growing across test objects in
// one process.
int TESTBASEOBJECTBUILDER::instancecount = 0;

namespace
{

GRPSHADERPROGRAM* Program(const char* key)
{
  GRPSHADERLIBRARY* shaders = GRPSHADERLIBRARY::GetInstance();
  // Null when there is no shader library; otherwise whatever GetProgramByKey gives for the key.
  return shaders ? shaders->GetProgramByKey(key) : nullptr;
}

GRPMATERIAL* Material(const XCHAR* name)
{
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  return library ? library->FindMaterial(name) : nullptr;
}

}  // namespace

TESTBASEOBJECTBUILDER::~TESTBASEOBJECTBUILDER()
{
  // EndResources empties the list, so a later second call returns at once.
  EndResources();
}

GRPPASS* TESTBASEOBJECTBUILDER::GetPass()
{
  return scene ? scene->GetCurrentPass() : nullptr;
}

bool TESTBASEOBJECTBUILDER::IniResources()
{
  scene = owner ? owner->GetMainScene() : nullptr;
  if (!scene) return false;
  SetResourceLocation(u"objectbuilder");
  GRPPASS* pass = GetPass();
  if (pass) pass->SetClearColor(GRPCOLOR(0.2f, 0.3f, 0.4f, 1.0f));

  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPELEMENT* plane = builder ? builder->CreatePlane(3, false) : nullptr;
  if (!plane) return false;
  GRPNODE* node = scene->CreateNode();
  // The plane is not in the list yet, so it is deleted here.
  if (!node)
  {
    delete plane;
    return false;
  }
  node->SetScale(0.5f);
  plane->SetNode(node);
  // The plane joins the list before the textures load, so a failed load still leaves it for
  // EndResources to remove.
  elements.Add(plane);
  if (pass) pass->AddElement(plane);
  plane->SetProgram(Program("STX"));

  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  const XCHAR* textures[] = {TESTBASEOBJECTBUILDER_PLANETEXTURE, TESTBASEOBJECTBUILDER_CUBETEXTURE};
  // Both textures must load; the cube texture is needed later by CreateMaster.
  for (const XCHAR* name : textures)
  {
    XPATH path;
    path.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 1, name);
    if (!library || library->Load(path.Get(), name) == GRPMATERIALLIBRARY_LOAD_FAILED)
    {
      XTRACE_PRINTCOLOR(0x84, u"TESTBASEOBJECTBUILDER::IniResources() : Error loading Texture data");
      return false;
    }
  }
  node->SetMaterial(Material(TESTBASEOBJECTBUILDER_PLANETEXTURE));

  // The scene file of key 3 is only named, never loaded.
  XPATH scenefile;
  scenefile.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 1, u"obj1.fbx");
  return true;
}

bool TESTBASEOBJECTBUILDER::EndResources()
{
  // The elements sit in the pass without the pass watching them: they leave
  // it before they go, so that no frame draws a deleted element.
  if (!elements.GetSize()) return true;
  // The pass is looked up once; without it the elements are only deleted.
  GRPPASS* pass = GetPass();
  for (uint32_t c = 0; c < elements.GetSize(); c++)
  {
    GRPELEMENT* element = elements.Get(c);
    if (pass) pass->RemoveElement(element);
    delete element;
  }
  elements.DeleteAll();
  return true;
}

bool TESTBASEOBJECTBUILDER::CreateMaster()
{
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPMESH* cube = builder ? builder->cube() : nullptr;
  if (!scene || !cube) return false;
  GRPELEMENT* element = new (std::nothrow) GRPELEMENT();
  // The node is only created if the element was allocated, so one check covers both.
  GRPNODE* node = element ? scene->CreateNode() : nullptr;
  if (!node)
  {
    delete element;
    return false;
  }
  element->ReferenceMesh(cube);
  node->SetScale(0.1f);
  element->SetNode(node);
  element->SetProgram(Program("STX"));
  node->SetMaterial(Material(TESTBASEOBJECTBUILDER_CUBETEXTURE));
  if (GRPPASS* pass = GetPass()) pass->AddElement(element);
  // Each press of key 1 makes a new element and registers it under the same name.
  if (GRPOBJECTLIBRARY* library = GRPOBJECTLIBRARY::GetInstance())
    library->AddItem(TESTBASEOBJECTBUILDER_MASTER, element);
  elements.Add(element);
  return true;
}

bool TESTBASEOBJECTBUILDER::CreateInstanceAlongX()
{
  GRPOBJECTLIBRARY* library = GRPOBJECTLIBRARY::GetInstance();
  GRPELEMENT* instance = (library && scene) ? library->CreateInstance(TESTBASEOBJECTBUILDER_MASTER) : nullptr;
  if (!instance) return false;
  GRPNODE* node = instance->GetNode();
  node->SetScale(0.1f);
  // The first instance lands at x = 0, the second at 0.1, the third at 0.2, and so on.
  node->SetPosition(0.1f * (float)instancecount, 0.0f, 0.0f);
  instancecount++;
  // The instance's node is not in the scene yet, so it is added here.
  scene->AddNode(node);
  if (GRPPASS* pass = GetPass()) pass->AddElement(instance);
  elements.Add(instance);
  return true;
}

bool TESTBASEOBJECTBUILDER::CreateInstanceObject()
{
  GRPOBJECTLIBRARY* library = GRPOBJECTLIBRARY::GetInstance();
  GRPELEMENT* instance = (library && scene) ? library->CreateInstance(TESTBASEOBJECTBUILDER_MASTER) : nullptr;
  if (!instance) return false;
  GRPOBJECT* object = new (std::nothrow) GRPOBJECT();
  GRPNODE* root = object ? scene->CreateNode() : nullptr;
  GRPNODE* node = instance->GetNode();
  if (!root)
  {
    // The instance's node is not in the scene yet: it goes with it.
    delete object;
    delete instance;
    delete node;
    return false;
  }
  object->SetNode(root);
  node->SetScale(0.1f);
  // This is a local position under the root, set before the node is parented.
  node->SetPosition(0.1f, 500.5f, 0.0f);
  node->SetParent(root);
  object->AddElement(instance);
  scene->AddNode(root);
  scene->AddNode(node);
  // The instance never joins `elements`, so EndResources leaves it to the scene.
  scene->AddObject(object);
  return true;
}

bool TESTBASEOBJECTBUILDER::ManageInput()
{
  INPBUTTON* button = keyboard ? keyboard->GetButton(TESTBASEOBJECTBUILDER_BUTTON_1) : nullptr;
  // Keys 1 and 2 act only on the PRESSED state; key 4 uses IsPressed and so acts on every frame it
  // reads pressed.
  if (button && button->GetState() == INPBUTTON_STATE_PRESSED) CreateMaster();

  button = keyboard ? keyboard->GetButton(TESTBASEOBJECTBUILDER_BUTTON_2) : nullptr;
  if (button && button->GetState() == INPBUTTON_STATE_PRESSED) CreateInstanceAlongX();

  button = keyboard ? keyboard->GetButton(TESTBASEOBJECTBUILDER_BUTTON_3) : nullptr;
  // The flag limits key 3 to its first press.
  if (button && button->IsPressed() && !thirdkeyused)
  {
    thirdkeyused = true;
    XPATH scenefile;
    scenefile.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 1, u"obj1.fbx");
  }

  button = keyboard ? keyboard->GetButton(TESTBASEOBJECTBUILDER_BUTTON_4) : nullptr;
  if (button && button->IsPressed()) CreateInstanceObject();

  // The base handling runs after the test's own keys.
  return TESTBASE::ManageInput();
}
