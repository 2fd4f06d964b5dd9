// Releasing an object that a scene-file load built outside any scene: the
// object deletes its cameras and lights, and its other nodes (which a scene
// would own) are deleted here, each once. Shared by the tests, the
// benchmarks and the fuzz target of the scene-file readers.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPLight.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"

// Deletes an object together with the nodes it lists (a scene would own
// them), each once.
inline void DeleteLoadedObject(GRPOBJECT* object)
{
  if (!object) return;
  std::set<void*> ownedbyobject;
  for (uint32_t c = 0; c < object->GetCameras()->GetSize(); c++) ownedbyobject.insert(object->GetCameras()->Get(c));
  for (uint32_t c = 0; c < object->GetLights()->GetSize(); c++) ownedbyobject.insert(object->GetLights()->Get(c));
  std::vector<GRPNODE*> nodes;
  std::set<void*> seen;
  for (uint32_t c = 0; c < object->GetNodes()->GetSize(); c++)
  {
    GRPNODE* node = object->GetNodes()->Get(c);
    if (node && !ownedbyobject.count(node) && seen.insert(node).second) nodes.push_back(node);
  }
  if (object->GetNode() && !ownedbyobject.count(object->GetNode()) && seen.insert(object->GetNode()).second)
    nodes.push_back(object->GetNode());
  delete object;
  for (GRPNODE* node : nodes) node->GRPATTACHEABLE::SetParent(nullptr);
  for (GRPNODE* node : nodes) delete node;
}
