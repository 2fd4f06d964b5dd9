/*
 * Builds one object from two copies of the builder's cube, each placed and rotated by its own node
 * and baked into its mesh, then merged into one element. IniResources loads the texture and gives
 * the object a root node scaled by 50. It builds both elements with BakedCube, the second sharing
 * the first one's mesh, and hangs their nodes under the root. Then it sets the material and
 * program, merges, adds the object to the scene and turns on debug drawing. Update advances the
 * angle kept at file level and puts the scene camera on a circle of radius 100 at height 100.
 */
#include "TestBaseObjMerging.h"

#include <cmath>
#include <new>

#include "GRPApplication.h"
#include "base/XDebugCtrl.h"
#include "base/XPath.h"
#include "base/XPathsManager.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPShader.h"
#include "graphic/render/GRPVisualDebugger.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"

namespace
{

// The orbit's angle: one per process, as the program keeps it.
float accumulator = 0.0f;

// A new element sharing mesh (or the mesh of other), on a new scene node at
// position with rotation, its node transform baked into a mesh of its own.
GRPELEMENT* BakedCube(GRPSCENE* scene, GRPMESH* mesh, GRPELEMENT* other, const GRPVECTOR& position,
                      const GRPVECTOR& rotation)
{
  GRPELEMENT* element = new (std::nothrow) GRPELEMENT();
  if (!element) return nullptr;
  GRPNODE* node = scene->CreateNode();
  // The second cube references the first element's mesh rather than the builder's cube.
  bool shared = other ? element->ReferenceMesh(other) : element->ReferenceMesh(mesh);
  if (!node || !shared)
  {
    delete element;
    return nullptr;
  }
  element->SetNode(node);
  node->SetPosition(position.x, position.y, position.z);
  node->SetRotation(rotation.x, rotation.y, rotation.z);
  // The world matrix is refreshed before the bake, so ApplyNodeTransform works from this position
  // and rotation.
  node->UpdateWorldMatrix();
  if (!element->ApplyNodeTransform())
  {
    delete element;
    return nullptr;
  }
  return element;
}

}  // namespace

bool TESTBASEOBJMERGING::IniResources()
{
  GRPSCENE* scene = owner ? owner->GetMainScene() : nullptr;
  if (!scene) return false;

  // The sections and the material library's folder follow the test's folder.
  SetResourceLocation(u"objmerguing");
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();

  XPATH texture;
  texture.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 1, u"coord.png");
  XTRACE_PRINTCOLOR(0x81, u"%s", texture.Get());
  // If the texture fails to load, the start fails before any object is made.
  if (!library || library->Load(texture.Get(), u"coord.png") == GRPMATERIALLIBRARY_LOAD_FAILED)
  {
    XTRACE_PRINTCOLOR(0x81, u"Error loading Texture data");
    return false;
  }

  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPMESH* cube = builder ? builder->cube() : nullptr;
  object = new (std::nothrow) GRPOBJECT();
  GRPNODE* root = object ? scene->CreateNode() : nullptr;
  // When the object could not be allocated, root is never created, so this one check covers all
  // three failures.
  if (!cube || !root)
  {
    delete object;
    object = nullptr;
    return false;
  }
  object->SetNode(root);
  root->SetScale(50.0f, 50.0f, 50.0f);

  GRPELEMENT* first = BakedCube(scene, cube, nullptr, GRPVECTOR(-0.5f, 0.0f, 0.0f), GRPVECTOR(45.0f, 0.5f, 0.5f));
  if (first) object->AddElement(first);
  // The second cube is only tried once the first exists, because it shares the first one's mesh.
  GRPELEMENT* second = first ? BakedCube(scene, nullptr, first, GRPVECTOR(0.5f, 0.0f, 0.0f),
                                         GRPVECTOR(0.5f, 45.0f, 0.5f))
                             : nullptr;
  if (second) object->AddElement(second);
  if (!first || !second)
  {
    // By now the object may already hold the first element.
    delete object;
    object = nullptr;
    return false;
  }
  // Parenting to the root carries its scale of 50 over to both cubes.
  if (first->GetNode()) first->GetNode()->SetParent(root);
  if (second->GetNode()) second->GetNode()->SetParent(root);

  object->SetMaterial(library->FindMaterial(u"coord.png"));
  GRPSHADERLIBRARY* shaders = GRPSHADERLIBRARY::GetInstance();
  object->SetProgram(shaders ? shaders->GetProgramByKey("STX") : nullptr);
  // Merging happens after material and program are set; the trace after it reports how many
  // elements remain.
  object->MergeElements();
  scene->AddObject(object);
  XTRACE_PRINTCOLOR(0x80, u"Merged elements: %d", (int)object->GetElements()->GetSize());

  if (GRPVISUALDEBUGGER* debugger = scene->GetVisualDebugger())
  {
    debugger->SetScale(0.3);
    debugger->AddDebugObjects(GRPVISUALDEBUGGER_FLAG_LOCATOR | GRPVISUALDEBUGGER_FLAG_NORMALS |
                              GRPVISUALDEBUGGER_FLAG_BOUNDINGBOX);
  }
  // This start position only lasts until the first Update moves the camera onto the circle.
  if (GRPCAMERA* camera = scene->GetCamera()) camera->SetPosition(100.0f, 100.0f, 100.0f);
  return true;
}

bool TESTBASEOBJMERGING::Update()
{
  accumulator += 0.01f;
  GRPSCENE* scene = owner ? owner->GetMainScene() : nullptr;
  GRPCAMERA* camera = scene ? scene->GetCamera() : nullptr;
  // For example, at angle 0 the camera sits at (0, 100, 100); after about 157 frames (angle 1.57)
  // it sits near (100, 100, 0).
  if (camera) camera->SetPosition(100.0f * std::sin(accumulator), 100.0f, 100.0f * std::cos(accumulator));
  return true;
}
