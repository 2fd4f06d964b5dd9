/*
 * Keeps a single library of named meshes and element templates, made on first use, along with a
 * loader from a factory that can be installed. The constructor asks the factory for its loader, so
 * SetLoaderMaker must run before the first GetInstance for the library to have one. Items record
 * an element's mesh, node material and program. CreateInstance makes a new element and node that
 * share them.
 */
#include "GRPObjectLibrary.h"

#include <new>

#include "GRPElement.h"
#include "GRPMesh.h"
#include "GRPNamedMap.h"
#include "GRPNode.h"
#include "XLoader.h"

GRPOBJECTLIBRARY* GRPOBJECTLIBRARY::instance = nullptr;
XLOADER* (*GRPOBJECTLIBRARY::loadermaker)() = nullptr;

GRPELEMENT* GRPOBJECTLIBRARYITEM::CreateElement()
{
  GRPELEMENT* element = new (std::nothrow) GRPELEMENT();
  GRPNODE* node = new (std::nothrow) GRPNODE();
  // If either allocation fails, both are freed, so no half-built element is returned.
  if (!element || !node)
  {
    delete element;
    delete node;
    return nullptr;
  }
  element->SetNode(node);
  element->ReferenceMesh(mesh);
  element->SetProgram(program);
  if (element->GetNode()) element->GetNode()->SetMaterial(material);
  return element;
}

GRPOBJECTLIBRARY* GRPOBJECTLIBRARY::GetInstance()
{
  if (!instance) instance = new GRPOBJECTLIBRARY();
  return instance;
}

void GRPOBJECTLIBRARY::DelInstance()
{
  // Deleting null does nothing, so repeat calls are harmless, and the next GetInstance builds a
  // fresh library.
  delete instance;
  instance = nullptr;
}

void GRPOBJECTLIBRARY::SetLoaderMaker(XLOADER* (*maker)())
{
  loadermaker = maker;
}

GRPOBJECTLIBRARY::GRPOBJECTLIBRARY() : loader(nullptr)
{
  GRPOBJECTLIBRARY::Clean();
  loader = loadermaker ? loadermaker() : nullptr;
}

GRPOBJECTLIBRARY::~GRPOBJECTLIBRARY()
{
  // Observers hear of the deletion before the meshes and items go.
  Publish(GRPSUBJECT_EVENT_DELETED);
  meshes.DeleteKeyContents();
  meshes.DeleteElementContents();
  meshes.DeleteAll();
  items.DeleteKeyContents();
  items.DeleteElementContents();
  items.DeleteAll();
  delete loader;
  loader = nullptr;
}

void GRPOBJECTLIBRARY::Clean()
{
  GRPSUBJECT::Clean();
  loader = nullptr;
}

int GRPOBJECTLIBRARY::FindMeshIndex(const XCHAR* name)
{
  return GRPNAMEDMAP_FindIndex(meshes, name);
}

GRPMESH* GRPOBJECTLIBRARY::FindMesh(const XCHAR* name)
{
  return GRPNAMEDMAP_Find(meshes, name);
}

bool GRPOBJECTLIBRARY::AddMesh(const XCHAR* name, GRPMESH* mesh)
{
  if (!name || !mesh) return false;
  const int index = FindMeshIndex(name);
  // For a known name, a mesh that is already stored only succeeds if it sits under this same name.
  // Otherwise the new mesh replaces the old one in that slot.
  if (index >= 0)
  {
    // One mesh may not stand under two names.
    if (meshes.values.Find(mesh) >= 0) return meshes.GetElement(static_cast<uint32_t>(index)) == mesh;
    return meshes.values.Set(static_cast<uint32_t>(index), mesh);
  }
  XSTRING* key = new (std::nothrow) XSTRING(name);
  if (!key) return false;
  if (!meshes.Add(key, mesh))
  {
    delete key;
    return false;
  }
  return true;
}

GRPOBJECTLIBRARYITEM* GRPOBJECTLIBRARY::FindItem(const XCHAR* name)
{
  return GRPNAMEDMAP_Find(items, name);
}

bool GRPOBJECTLIBRARY::AddItem(const XCHAR* name, GRPELEMENT* element)
{
  if (!name || !element) return false;
  GRPOBJECTLIBRARYITEM* item = new (std::nothrow) GRPOBJECTLIBRARYITEM();
  XSTRING* key = new (std::nothrow) XSTRING(name);
  // The item is added before it is filled. If anything fails, both allocations are freed.
  if (!item || !key || !items.Add(key, item))
  {
    delete item;
    delete key;
    return false;
  }
  item->SetName(name);
  GRPNODE* node = element->GetNode();
  item->Set(element->GetMesh(), node ? node->GetMaterial() : nullptr, element->GetProgram());
  return true;
}

GRPELEMENT* GRPOBJECTLIBRARY::CreateInstance(const XCHAR* name)
{
  GRPOBJECTLIBRARYITEM* item = FindItem(name);
  return item ? item->CreateElement() : nullptr;
}
