// Wavefront OBJ and MTL files: arbitrary bytes through the OBJ reader into
// an object, and the same bytes as a material library. The names the bytes
// hold are looked for in an empty folder, so no other file is read.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "graphic/files/GRPFile3DOBJ.h"
#include "graphic/render/GRPSceneServices.h"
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
    GRPFILE3DOBJ reader;
    reader.SetVerbose(0);
    reader.SetObject(object);
    GRPOBJECT* result = reader.LoadBuffer(reinterpret_cast<const char*>(data), size, u"/nonexistent/fuzz.obj");
    // Bytes that are no text fail the load (null); anything else fills the
    // caller's own object, never another.
    FUZZ_CHECK(result == object || result == nullptr);
    reader.LoadMaterialLibraryBuffer(reinterpret_cast<const char*>(data), size, u"/nonexistent/fuzz.obj");
  }
  DeleteLoadedObject(object);
  GRPMATERIALLIBRARY::DelInstance();
  return 0;
}
