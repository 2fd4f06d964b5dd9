/*
 * Runs a save-and-reload round trip on one scene. The constructor points the material library and
 * the test's sections at their folders and aims path at the XML scene. IniResources loads path
 * into the main scene with a blending pass and traces how long the load took. F1 runs Save, which
 * writes the main scene through a GRPFILE3DKXF that is made on first use and kept in saver until
 * EndResources or destruction. F4 runs Load, which retargets path at the written file, empties the
 * scene and reruns IniResources. Notify only moves the loading state; scene and object are
 * borrowed from the application's main scene.
 */
#include "TestBaseKXF.h"

#include <new>

#include "GRPApplication.h"
#include "base/XApplication.h"
#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XPathsManager.h"
#include "base/XTimer.h"
#include "graphic/files/GRPFile3DKXF.h"
#include "graphic/files/GRPLoader.h"
#include "graphic/files/GRPLoaderInterface.h"
#include "graphic/render/GRPScene.h"
#include "graphic/scene/AILogic.h"
#include "graphic/scene/GRPAnimationControl.h"
#include "graphic/scene/GRPAnimationStack.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPObject.h"
#include "input/INPButton.h"
#include "input/INPDevice.h"

namespace
{
const XCHAR* const SCENEFILE = u"kxf.xml";
const XCHAR* const OUTPUTFILE = u"KXF_Output.KXF";

// Milliseconds a timer of the factory measured, traced as a load time; the
// timer is given back.
void TraceLoadTime(XTIMER* timer)
{
  // A null timer (no factory, or the factory could not make one) is skipped, so callers can pass
  // StartTimer's result straight in.
  if (!timer) return;
  XTRACE_PRINTCOLOR(0x80, u"------------------- LOAD TIME: %d", (int)timer->GetMeasureMilliSeconds());
  if (xfactory) xfactory->DeleteTimer(timer);
}

// Returns a reset timer from the factory, or null when there is no factory; the caller hands it to
// TraceLoadTime or deletes it.
XTIMER* StartTimer()
{
  XTIMER* timer = xfactory ? xfactory->CreateTimer() : nullptr;
  if (timer) timer->Reset();
  return timer;
}
}  // namespace

TESTBASEKXF::TESTBASEKXF(GRPAPPLICATION* owner)
    : TESTBASE(owner), saver(nullptr), loader(nullptr), object(nullptr), scene(nullptr), spare(0)
{
  path.Empty();
  // The material library gets the graphics section's path as it stands before SetResourceLocation
  // moves the test's sections to "KXF".
  XPATH graphics;
  XPATHSMANAGER::GetInstance().GetPathOfSection(XPATHSMANAGERSECTIONTYPE_GRAPHICS, graphics);
  if (GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance()) library->SetResourceLocation(graphics);
  SetResourceLocation(u"KXF");
  // path starts at kxf.xml in the graphics section; Load later replaces it with the output file.
  path.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 1, SCENEFILE);
}

TESTBASEKXF::~TESTBASEKXF()
{
  // Only saver is owned here; object lives in the main scene.
  delete saver;
  saver = nullptr;
}

bool TESTBASEKXF::Notify(int type, GRPSUBJECT* subject)
{
  if (!subject) return true;
  if (subject->GetSubjectType() == GRPLOADERTASK_SUBJECTTYPE && type == GRPLOADER_NOTICE_FAILED)
  {
    // A failed task's partly built object is deleted and cleared from the task, so nothing else
    // reaches it.
    if (GRPLOADERTASK* task = dynamic_cast<GRPLOADERTASK*>(subject))
    {
      delete task->GetObject();
      task->SetObject(nullptr);
    }
    SetState(TESTBASEKXF_STATE_FAILED);
  }
  else if (subject->GetSubjectType() == GRPLOADERINTERFACE_SUBJECTTYPE && type == GRPLOADER_NOTICE_COMPLETE)
    SetState(TESTBASEKXF_STATE_LOADED);
  return true;
}

bool TESTBASEKXF::IniResources()
{
  scene = owner ? owner->GetMainScene() : nullptr;
  if (!scene) return false;
  object = nullptr;

  XTRACE_PRINTCOLOR(0x80, u"------------------ Loading %s", path.Get());
  XTIMER* timer = StartTimer();
  object = LoadObject(nullptr, path.Get(), 509, 3, 0);
  if (!object)
  {
    // On failure the timer is deleted without tracing a load time.
    if (timer && xfactory) xfactory->DeleteTimer(timer);
    XTRACE_PRINTCOLOR(0x84, u"Loading FBX Failed!");
    return false;
  }
  TraceLoadTime(timer);
  scene->AddObject(object);
  AddBlendingPass(scene);
  return true;
}

bool TESTBASEKXF::EndResources()
{
  delete saver;
  saver = nullptr;
  // object is only forgotten, not deleted: the scene still holds it until Load destroys the scene.
  object = nullptr;
  return true;
}

XPATH TESTBASEKXF::OutputPath()
{
  XPATH output;
  XPATHSMANAGER::GetInstance().GetPathOfSection(XPATHSMANAGERSECTIONTYPE_GRAPHICS, output);
  // Slash_Add puts a separator between the folder and the file name, giving the graphics folder, a
  // slash, then KXF_Output.KXF.
  output.Slash_Add();
  output += OUTPUTFILE;
  return output;
}

bool TESTBASEKXF::Save()
{
  if (!scene) return false;
  const XPATH output = OutputPath();
  // The saver is made once and reused by later saves; std::nothrow turns a failed allocation into
  // a false return.
  if (!saver) saver = new (std::nothrow) GRPFILE3DKXF();
  if (!saver) return false;
  saver->Ini();
  saver->SetScene(scene);

  // The animation is rewound before writing and set playing again only after a successful write; a
  // failed save leaves it rewound.
  GRPANIMATIONCONTROL* control = object ? object->GetAnimationControl() : nullptr;
  if (control) control->Rewind();
  if (!saver->Save(output.Get()))
  {
    XTRACE_PRINTCOLOR(0x84, u"Failed saving KXF file");
    return false;
  }
  if (control) control->Play();
  return true;
}

bool TESTBASEKXF::Load()
{
  // Retargeting path first makes the IniResources below read the written binary file instead of
  // kxf.xml.
  path = OutputPath();
  EndResources();
  if (scene)
  {
    // Destroy empties the scene, old object included, so the main pass and viewport are made again
    // before loading.
    scene->Destroy();
    scene->CreateViewport(GRPSCENE_SETUP_MAINPASS | GRPSCENE_SETUP_VIEWPORT);
  }
  // The result of IniResources is dropped, so Load answers true even when the file cannot be
  // loaded.
  IniResources();
  return true;
}

bool TESTBASEKXF::ManageInput()
{
  if (!keyboard) keyboard = FindDevice(INPDEVICE_TYPE_KEYBOARD);
  if (!keyboard) return false;

  INPBUTTON* escape = keyboard->GetButton(TESTBASE_BUTTON_ESCAPE);
  INPBUTTON* f1 = keyboard->GetButton(TESTBASE_BUTTON_F1);
  INPBUTTON* f4 = keyboard->GetButton(TESTBASEKXF_BUTTON_F4);

  // Escape acts only while the state is LOADING: it stops loader when there is one and asks the
  // application to exit.
  if (GetState() == TESTBASEKXF_STATE_LOADING && escape && escape->IsPressedWithRelease())
  {
    if (loader) loader->Stop();
    if (owner) owner->SetExitType(XAPPLICATIONEXITTYPE_BYUSER);
    return true;
  }
  // The keys act once, on the poll that sees them go up: holding F1 or F4
  // saves or loads once.
  if (f1 && f1->GetState() == INPBUTTON_STATE_RELEASED)
  {
    XTRACE_PRINTCOLOR(0x80, u"Saving");
    Save();
    XTRACE_PRINTCOLOR(0x80, u"Saved");
    return true;
  }
  // An F1 press not yet released is swallowed here, so the key is not also sent as a command
  // below.
  if (f1 && f1->IsPressedWithRelease()) return true;
  if (f4 && f4->GetState() == INPBUTTON_STATE_RELEASED)
  {
    XTRACE_PRINTCOLOR(0x80, u"Loading");
    XTIMER* timer = StartTimer();
    Load();
    TraceLoadTime(timer);
    return true;
  }

  GRPANIMATIONCONTROL* control = object ? object->GetAnimationControl() : nullptr;
  // Key 1, on its release, activates stack 0 and plays it; nothing happens when the object has no
  // animation control or no stack 0.
  if (control && ButtonIs(keyboard, TESTBASEKXF_BUTTON_1, INPBUTTON_STATE_RELEASED))
    if (GRPANIMATIONSTACK* stack = control->GetStack(0))
    {
      stack->SetActive(true);
      control->Play();
    }

  // Keys the object's logic takes end the poll; the rest reach the base's camera keys.
  if (SendKeyCommands(object)) return true;
  TESTBASE::ManageInput();
  return true;
}

bool TESTBASEKXF::Update()
{
  AI::LOGIC* logic = object ? object->GetLogic() : nullptr;
  if (logic) logic->Update();
  return true;
}
