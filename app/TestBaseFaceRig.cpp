/*
 * Plays the face animation with its sound track and restarts both whenever the first layer of the
 * first animation stack has finished. IniResources adds the loaded object to the main scene,
 * starts the track once and plays every animation. Update then checks that layer each frame; once
 * it is done, it rewinds and replays the current stack and plays the track again, so picture and
 * sound start over in the same frame.
 */
#include "TestBaseFaceRig.h"

#include "GRPApplication.h"
#include "Sound/SNDElement.h"
#include "Sound/SNDFactory.h"
#include "base/XDebugCtrl.h"
#include "base/XPath.h"
#include "base/XPathsManager.h"
#include "graphic/render/GRPScene.h"
#include "graphic/scene/GRPAnimationControl.h"
#include "graphic/scene/GRPAnimationLayer.h"
#include "graphic/scene/GRPAnimationStack.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPObject.h"

bool TESTBASEFACERIG::IniResources()
{
  GRPSCENE* scene = owner ? owner->GetMainScene() : nullptr;
  if (!scene) return false;

  // The sections and the material library's folder follow the test's folder.
  SetResourceLocation(u"facerig");

  XPATH path;
  path.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 1, TESTBASEFACERIG_SCENE);
  object = LoadObject(nullptr, path.Get(), 509, 3, 0);
  if (!object)
  {
    XTRACE_PRINTCOLOR(0x84, u"Loading FBX Failed!");
    return false;
  }
  scene->AddObject(object);

  soundfactory = SNDFACTORY::GetInstance();
  if (!soundfactory) return false;
  // The file is fetched under the same name it was added with; a false from AddFile ends the start
  // before any sound plays.
  if (!soundfactory->AddFile(TESTBASEFACERIG_TRACK, false)) return false;
  sound = soundfactory->GetFile(TESTBASEFACERIG_TRACK, false);
  if (!sound) return false;
  sound->SetLoop(false);
  soundfactory->SetMasterVolume(1.0f);
  soundfactory->PlaySound(sound);

  object->PlayAll();
  GRPANIMATIONCONTROL* control = object->GetAnimationControl();
  GRPANIMATIONSTACK* stack = control ? control->GetStack(0) : nullptr;
  GRPANIMATIONLAYER* layer = stack ? stack->GetLayer(0) : nullptr;
  // Update watches this layer for the restart, so a missing layer fails the start.
  if (!layer)
  {
    XTRACE_PRINTCOLOR(0x84, u"Animation layer not found!");
    return false;
  }
  layer->SetLoopMode(0);
  return true;
}

bool TESTBASEFACERIG::Update()
{
  if (!owner || !owner->GetMainScene()) return false;
  GRPANIMATIONCONTROL* control = object ? object->GetAnimationControl() : nullptr;
  GRPANIMATIONSTACK* stack = control ? control->GetStack(0) : nullptr;
  GRPANIMATIONLAYER* layer = stack ? stack->GetLayer(0) : nullptr;
  // A missing object, control, stack or layer just skips the restart; the call still returns true.
  if (layer && layer->IsFinished())
  {
    // The face and its voice start again together.
    GRPANIMATIONSTACK* current = control->GetCurrentStack();
    if (current)
    {
      current->Rewind();
      current->Play();
    }
    if (soundfactory && sound) soundfactory->PlaySound(sound);
  }
  return true;
}
