/*
 * Reads a model file into a new GRPOBJECT and picks shader programs for the object and its
 * elements from the shared library by key. Delete takes such an object apart again, freeing the
 * object first and then the nodes it listed, each once. An object from Load is meant to be freed
 * with Delete.
 */
#include "UI3DObjectLoader.h"

#include <new>
#include <set>
#include <vector>

#include "base/XDebugCtrl.h"
#include "graphic/files/GRPFile3D.h"
#include "graphic/render/GRPShader.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPLight.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"

GRPOBJECT* UI3DOBJECTLOADER::Load(const XCHAR* filename)
{
  if (!filename) return nullptr;
  GRPOBJECT* object = new (std::nothrow) GRPOBJECT();
  if (!object) return nullptr;
  GRPFILE3D* file = new (std::nothrow) GRPFILE3D();
  if (!file)
  {
    delete object;
    return nullptr;
  }
  file->SetObject(object);
  file->SetVerbose(3);
  file->SetLoadFlags(509);
  XTRACE_PRINTCOLOR(0x80, u"Starting Load");
  GRPOBJECT* loaded = file->Load(filename);
  if (!loaded)
  {
    delete file;
    // The reader fills the object it was given; on failure nobody else
    // holds it.
    delete object;
    return nullptr;
  }

  GRPSHADERLIBRARY* library = GRPSHADERLIBRARY::GetInstance();
  // A missing library gives null programs rather than a failed load.
  auto program = [library](const char* key) { return library ? library->GetProgramByKey(key) : nullptr; };
  loaded->SetProgram(program("DOT"));
  XVECTOR<GRPELEMENT*>* elements = loaded->GetElements();
  for (uint32_t c = 0; c < elements->GetSize(); c++)
  {
    GRPELEMENT* element = elements->GetUnchecked(c);
    if (!element) continue;
    GRPNODE* node = element->GetNode();
    GRPMATERIAL* material = node ? node->GetMaterial() : nullptr;
    // An element with no material, or whose material has no layers, gets DDF of its own.
    if (!material || material->GetLayers()->GetSize() == 0) element->SetProgram(program("DDF"));
    if (element->GetSkin()) loaded->SetProgram(program("SKN"));
    // Skin and deformer choices are set on the whole object, so the last element that has one
    // decides; for an element with a material, MPH set below replaces MPD.
    if (element->GetDeformer()) loaded->SetProgram(program("MPD"));
    if (material)
    {
      if (element->GetSkin()) loaded->SetProgram(program("SKN"));
      if (element->GetDeformer()) loaded->SetProgram(program("MPH"));
    }
  }
  delete file;
  return loaded;
}

void UI3DOBJECTLOADER::Delete(GRPOBJECT* object)
{
  if (!object) return;
  // Cameras and lights are the object's own.
  std::set<const void*> owned;
  for (uint32_t c = 0; c < object->GetCameras()->GetSize(); c++) owned.insert(static_cast<GRPNODE*>(object->GetCameras()->Get(c)));
  for (uint32_t c = 0; c < object->GetLights()->GetSize(); c++) owned.insert(static_cast<GRPNODE*>(object->GetLights()->Get(c)));
  std::vector<GRPNODE*> nodes;
  std::set<const void*> seen;
  auto keep = [&](GRPNODE* node) {
    // A node listed twice, or also the root node, is kept once, so none is deleted twice.
    if (node && !owned.count(node) && seen.insert(node).second) nodes.push_back(node);
  };
  for (uint32_t c = 0; c < object->GetNodes()->GetSize(); c++) keep(object->GetNodes()->Get(c));
  keep(object->GetNode());
  delete object;
  // Every node is cut from its parent before any is deleted; the base-class call bypasses
  // GRPNODE's own SetParent.
  for (GRPNODE* node : nodes) node->GRPATTACHEABLE::SetParent(nullptr);
  for (GRPNODE* node : nodes) delete node;
}
