// XML scene descriptions: arbitrary bytes through the XML scene reader into
// an object of the caller's, with the layer loads stubbed (each adds an empty
// animation stack under the layer's id) and a sound binder that makes plain
// milestones. A load either returns the caller's object or fails, and the
// object stays the caller's either way.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "graphic/files/GRPFile3DXML.h"
#include "graphic/render/GRPSceneServices.h"
#include "graphic/scene/GRPAnimationControl.h"
#include "graphic/scene/GRPAnimationStack.h"
#include "graphic/scene/GRPAnimationStackMilestone.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"
#include "tests/graphic/files/LoadedObject.h"

namespace
{
bool StubLayer(GRPFILE3DXML* reader, const XCHAR*, int, unsigned int id)
{
  GRPOBJECT* object = reader->GetObject();
  if (!object->GetAnimationControl()) object->SetAnimationControl(new GRPANIMATIONCONTROL());
  GRPANIMATIONSTACK* stack = new GRPANIMATIONSTACK();
  if (!object->GetAnimationControl()->AddStack(stack, id)) delete stack;
  return true;
}

class BINDER : public GRPFILE3DXMLSOUNDBINDER
{
 public:
  bool HasManager() override { return true; }
  void AddSample(const XSTRING&, const XSTRING&) override {}
  GRPANIMATIONSTACKMILESTONE* CreateListener(const GRPFILE3DXMLLISTENERSETUP& setup, bool& loaded) override
  {
    loaded = setup.volume >= 0.0f;
    return new GRPANIMATIONSTACKMILESTONE();
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static XWINDOWSFACTORY factory;
  static GRPSCENESERVICES services;
  static BINDER binder;
  static std::string path = "/tmp/vantrel-xmlscene-fuzz-" + std::to_string(getpid()) + ".xml";
  xfactory = &factory;
  services.Install();
  GRPFILE3DXML::SetLayerLoader(StubLayer);
  GRPFILE3DXML::SetSoundBinder(&binder);

  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return 0;
  fwrite(data, 1, size, file);
  fclose(file);

  GRPOBJECT* object = new GRPOBJECT();
  GRPNODE* mine = object->CreateNode();
  mine->SetName(u"Model::Mine");
  {
    GRPFILE3D front;
    front.SetVerbose(0);
    front.SetObject(object);
    XSTRING text;
    text.Set(path.c_str());
    GRPOBJECT* result = front.Load(text.Get());
    FUZZ_CHECK(!result || result == object);
    FUZZ_CHECK(object->GetNodes()->Get(0) == mine);
  }
  DeleteLoadedObject(object);
  GRPMATERIALLIBRARY::DelInstance();
  return 0;
}
