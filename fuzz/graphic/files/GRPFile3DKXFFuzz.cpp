// Binary scene files: arbitrary bytes through the binary scene reader into
// an object. A failed load must leave the object as it was given; the
// sanitizers catch reads out of bounds, leaks and huge allocations.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "graphic/files/GRPFile3DKXF.h"
#include "graphic/render/GRPSceneServices.h"
#include "graphic/render/GRPShader.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPObject.h"
#include "tests/graphic/files/LoadedObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static XWINDOWSFACTORY factory;
  static GRPSCENESERVICES services;
  xfactory = &factory;
  services.Install();

  GRPOBJECT* object = new GRPOBJECT();
  {
    GRPFILE3DKXF reader;
    reader.SetVerbose(0);
    reader.Ini();
    reader.SetObject(object);
    GRPOBJECT* result = reader.LoadFromMemory(data, size);
    FUZZ_CHECK(result == object || result == nullptr);
    if (!result)
    {
      // Everything the failed load added was taken back.
      FUZZ_CHECK(object->GetElements()->GetSize() == 0);
      FUZZ_CHECK(object->GetNodes()->GetSize() == 0);
      FUZZ_CHECK(object->GetLogic() == nullptr);
    }
  }
  DeleteLoadedObject(object);
  GRPMATERIALLIBRARY::DelInstance();
  return 0;
}
