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
#include "tests/graphic/files/LoadedObject.h"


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
  DeleteLoadedObject(object);
  GRPMATERIALLIBRARY::DelInstance();
  return 0;
}
