// FBX text scenes: arbitrary bytes through the FBX reader into an object
// that already holds a node of the caller's. A load either succeeds or
// leaves the caller's object as it was.
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "FuzzSupport.h"
#include "graphic/files/GRPFile3DFBX.h"
#include "graphic/render/GRPSceneServices.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPLight.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"

namespace
{
void Release(GRPOBJECT* object)
{
  std::set<void*> owned;
  for (uint32_t c = 0; c < object->GetCameras()->GetSize(); c++) owned.insert(object->GetCameras()->Get(c));
  for (uint32_t c = 0; c < object->GetLights()->GetSize(); c++) owned.insert(object->GetLights()->Get(c));
  std::vector<GRPNODE*> nodes;
  std::set<void*> seen;
  for (uint32_t c = 0; c < object->GetNodes()->GetSize(); c++)
  {
    GRPNODE* node = object->GetNodes()->Get(c);
    if (node && !owned.count(node) && seen.insert(node).second) nodes.push_back(node);
  }
  if (object->GetNode() && !owned.count(object->GetNode()) && seen.insert(object->GetNode()).second)
    nodes.push_back(object->GetNode());
  delete object;
  for (GRPNODE* node : nodes) node->GRPATTACHEABLE::SetParent(nullptr);
  for (GRPNODE* node : nodes) delete node;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static XWINDOWSFACTORY factory;
  static GRPSCENESERVICES services;
  xfactory = &factory;
  services.Install();

  GRPOBJECT* object = new GRPOBJECT();
  GRPNODE* mine = object->CreateNode();
  mine->SetName(u"Mine");
  {
    GRPFILE3DFBX reader;
    reader.SetVerbose(0);
    reader.SetObject(object);
    GRPOBJECT* result = reader.LoadBuffer(reinterpret_cast<const char*>(data), size);
    if (!result)
    {
      FUZZ_CHECK(object->GetNodes()->GetSize() == 1);
      FUZZ_CHECK(object->GetElements()->GetSize() == 0);
      FUZZ_CHECK(object->GetCameras()->GetSize() == 0);
    }
    else
      FUZZ_CHECK(result == object);
  }
  Release(object);
  GRPMATERIALLIBRARY::DelInstance();
  return 0;
}
