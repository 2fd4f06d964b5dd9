/*
 * Each Get method first looks its key up in its map and returns the cached item. Otherwise it
 * builds the item, gives it a new scene node, the default material and a shader program by key,
 * and stores it. A store that fails deletes the new item, and the caller gets null. Models come
 * through the loader and are measured by copying their meshes into a throwaway object. Without a
 * scene, new items have no nodes.
 */
#include "UIGRPObjectBuilder.h"

#include <new>

#include "UI3DObjectLoader.h"
#include "graphic/images/GRPFont.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPShader.h"
#include "graphic/render/GRPTextBox.h"
#include "graphic/scene/GRPAABB.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"

namespace
{
// Null when no shader library exists; callers pass it on unchecked.
GRPSHADERPROGRAM* Program(const char* key)
{
  GRPSHADERLIBRARY* library = GRPSHADERLIBRARY::GetInstance();
  return library ? library->GetProgramByKey(key) : nullptr;
}

// The node's position, scale and rotation onto the target.
void CopyPlacement(GRPNODE* source, GRPNODE* target)
{
  // Either side null, as when no scene makes nodes, makes this do nothing.
  if (!source || !target) return;
  GRPVECTOR* p = source->GetPosition();
  GRPVECTOR* s = source->GetScale();
  GRPVECTOR* r = source->GetRotation();
  target->SetPosition(p->x, p->y, p->z);
  target->SetScale(s->x, s->y, s->z);
  target->SetRotation(r->x, r->y, r->z);
}
}  // namespace

UIGRPOBJECTBUILDER::UIGRPOBJECTBUILDER(GRPSCENE* scene)
    : loader(nullptr), scene(scene), defaultmaterial(nullptr), quads(true), textboxes(true), objects(true)
{
  // A failed allocation leaves the loader null, and GetObjectEntry then loads nothing.
  loader = new (std::nothrow) UI3DOBJECTLOADER();
  defaultmaterial = new (std::nothrow) GRPMATERIAL();
  if (!defaultmaterial) return;
  defaultmaterial->SetName(u"UIDefaultMaterial");
  GRPMATERIALATTRIBUTES* attributes = defaultmaterial->GetAttributes();
  attributes->GetDiffuse()->Set(0.8f, 0.0f, 0.8f, 1.0f);
  attributes->GetEmissive()->Set(1.0f, 0.0f, 0.0f, 1.0f);
  attributes->SetChanged(true);
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  // Once the library holds the material, the builder keeps only a pointer and never deletes it.
  if (!library || !library->Add(defaultmaterial))
  {
    // Nobody would own it.
    delete defaultmaterial;
    defaultmaterial = nullptr;
  }
}

UIGRPOBJECTBUILDER::~UIGRPOBJECTBUILDER()
{
  // The cache owns each value, so each is deleted here.
  for (auto it = quads.tree.begin(); it != quads.tree.end(); ++it) delete it->value;
  for (auto it = textboxes.tree.begin(); it != textboxes.tree.end(); ++it) delete it->value;
  for (auto it = objects.tree.begin(); it != objects.tree.end(); ++it)
  {
    OBJECTENTRY* entry = it->value;
    if (!entry) continue;
    delete entry->box;
    // Models go through the loader's Delete so that their nodes are freed too.
    UI3DOBJECTLOADER::Delete(entry->object);
    delete entry;
  }
  delete loader;
  loader = nullptr;
}

GRPELEMENT* UIGRPOBJECTBUILDER::GetQuad(const PROPERTIES& key)
{
  GRPELEMENT* found = quads.Get(key);
  if (found) return found;
  // A miss with any other value makes nothing: only key 0 builds the plane, so at most one quad is
  // cached.
  if (key.value != 0.0f) return nullptr;
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPELEMENT* element = builder ? builder->CreatePlane(1, false) : nullptr;
  if (!element) return nullptr;
  // Without a scene the plane has no node, pivot matrices or material.
  GRPNODE* node = scene ? scene->CreateNode() : nullptr;
  element->SetNode(node);
  if (node)
  {
    node->BuildPivotMatrices();
    node->SetMaterial(defaultmaterial);
  }
  element->SetProgram(Program("STX"));
  if (!quads.Add(key, element))
  {
    delete element;
    return nullptr;
  }
  return element;
}

GRPTEXTBOX* UIGRPOBJECTBUILDER::GetTextBox(const TEXTPROPERTIES& key)
{
  // Empty text is refused before the lookup, so it is never cached.
  if (key.text.IsEmpty()) return nullptr;
  GRPTEXTBOX* found = textboxes.Get(key);
  if (found) return found;

  GRPTEXTBOX* box = new (std::nothrow) GRPTEXTBOX(scene);
  if (!box) return nullptr;
  GRPNODE* node = scene ? scene->CreateNode() : nullptr;
  box->SetNode(node);
  box->SetMaterial(defaultmaterial);
  if (node) node->SetMaterial(defaultmaterial);

  const XCHAR* fontname = u"UI";
  // Bold and italic together take the combined font; either alone takes its own, and neither takes
  // "UI".
  if (key.bold && key.italic)
    fontname = u"UI-Bold-Italic";
  else if (key.bold)
    fontname = u"UI-Bold";
  else if (key.italic)
    fontname = u"UI-Italic";
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPFONTMANAGER* fonts = builder ? builder->GetFontManager() : nullptr;
  box->SetFont(fonts ? fonts->Get(fontname) : nullptr);

  box->SetProgram(Program("SDF"));
  box->SetAlign(0);
  // The text is data, not a format.
  box->SetValue(u"%s", key.text.Get());
  // The laid-out glyphs are merged, and the first merged element's bounding box is refreshed when
  // it has a mesh.
  box->MergeElements();
  GRPELEMENT* first = box->GetElements()->Get(0);
  if (first && first->GetMesh()) first->UpdateBoundingBox();
  box->SetProgram(Program("SDF"));

  if (!textboxes.Add(key, box))
  {
    delete box;
    return nullptr;
  }
  return box;
}

GRPBB* UIGRPOBJECTBUILDER::Measure(GRPOBJECT* loaded)
{
  // Works on a throwaway object so the loaded model is not changed. Each element only references
  // its source's mesh, takes a copy of its source node's placement, and hangs under a root placed
  // like the model's node.
  GRPOBJECT* temporary = new (std::nothrow) GRPOBJECT();
  if (!temporary) return nullptr;
  GRPNODE* root = scene ? scene->CreateNode() : nullptr;
  temporary->SetNode(root);
  CopyPlacement(loaded->GetNode(), root);

  GRPBB* box = nullptr;
  bool complete = true;
  XVECTOR<GRPELEMENT*>* elements = loaded->GetElements();
  for (uint32_t c = 0; c < elements->GetSize(); c++)
  {
    GRPELEMENT* source = elements->GetUnchecked(c);
    if (!source) continue;
    GRPELEMENT* element = new (std::nothrow) GRPELEMENT();
    if (!element)
    {
      // If one element cannot be made, the loop stops and no box is returned.
      complete = false;
      break;
    }
    element->ReferenceMesh(source);
    GRPNODE* node = scene ? scene->CreateNode() : nullptr;
    CopyPlacement(source->GetNode(), node);
    element->SetNode(node);
    // The node transform is applied to the element so the merged bounding box covers the elements
    // where they are placed.
    element->ApplyNodeTransform();
    temporary->AddElement(element);
    if (node) node->SetParent(root);
  }
  if (complete)
  {
    temporary->MergeElements();
    GRPELEMENT* first = temporary->GetElements()->Get(0);
    if (first)
    {
      first->UpdateBoundingBox();
      // The box is copied because the temporary object and its merged element are deleted next.
      box = new (std::nothrow) GRPBB(*first->GetBoundingBox());
    }
  }
  delete temporary;
  return box;
}

UIGRPOBJECTBUILDER::OBJECTENTRY* UIGRPOBJECTBUILDER::GetObjectEntry(const XCHAR* filename)
{
  if (!filename) return nullptr;
  XSTRING key(filename);
  OBJECTENTRY* found = objects.Get(key);
  if (found) return found;
  if (!loader) return nullptr;

  GRPOBJECT* loaded = loader->Load(filename);
  if (!loaded) return nullptr;
  GRPBB* box = Measure(loaded);
  // A model whose measure failed makes no entry. It is deleted, and the next request loads it
  // again.
  OBJECTENTRY* entry = box ? new (std::nothrow) OBJECTENTRY() : nullptr;
  if (!entry || !objects.Add(key, entry))
  {
    delete entry;
    delete box;
    UI3DOBJECTLOADER::Delete(loaded);
    return nullptr;
  }
  // The fields are filled after the map takes the entry; a failed Add above frees the entry, the
  // box and the model together.
  entry->object = loaded;
  entry->box = box;
  return entry;
}
