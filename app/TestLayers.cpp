#include "TestLayers.h"

#include <new>

#include "GRPApplication.h"
#include "base/XDebugCtrl.h"
#include "base/XPath.h"
#include "base/XPathsManager.h"
#include "graphic/files/GRPLoader.h"
#include "graphic/files/GRPLoaderInterface.h"
#include "graphic/render/GRPBlendingPass.h"
#include "graphic/render/GRPConsole.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPShader.h"
#include "graphic/scene/AILogic.h"
#include "graphic/scene/GRPAnimationControl.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPObject.h"
#include "input/INPButton.h"
#include "input/INPDevice.h"

TESTLAYERS::TESTLAYERS(GRPAPPLICATION* owner)
    : TESTBASE(owner), loader(nullptr), object(nullptr), scene(nullptr), blending(nullptr), loadstate(0)
{
}

TESTLAYERS::~TESTLAYERS() { ReleaseLoader(); }

bool TESTLAYERS::Notify(int type, GRPSUBJECT* subject)
{
  if (!subject) return true;
  if (subject->GetSubjectType() == GRPLOADERTASK_SUBJECTTYPE && type == GRPLOADER_NOTICE_FAILED)
  {
    if (GRPLOADERTASK* task = dynamic_cast<GRPLOADERTASK*>(subject))
    {
      delete task->GetObject();
      task->SetObject(nullptr);
    }
    loadstate.store(TESTLAYERS_STATE_FAILED);
  }
  else if (subject->GetSubjectType() == GRPLOADER_SUBJECTTYPE && type == GRPLOADER_NOTICE_COMPLETE)
    loadstate.store(TESTLAYERS_STATE_LOADED);
  return true;
}

bool TESTLAYERS::IniResources()
{
  scene = owner ? owner->GetMainScene() : nullptr;
  if (!scene) return false;
  SetResourceLocation(u"layers");
  return Load();
}

bool TESTLAYERS::EndResources()
{
  ReleaseLoader();
  return true;
}

bool TESTLAYERS::Load()
{
  XPATH graphics;
  XPATHSMANAGER::GetInstance().GetPathOfSection(XPATHSMANAGERSECTIONTYPE_GRAPHICS, graphics);
  if (GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance()) library->SetResourceLocation(graphics);

  XPATH path;
  path.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 1, u"layers.xml");

  GRPSHADERLIBRARY* shaders = GRPSHADERLIBRARY::GetInstance();
  loader = new (std::nothrow) GRPLOADERINTERFACE(scene, u"qor_logo.jpg", shaders ? shaders->GetProgramByKey("LDB") : nullptr, 1);
  if (!loader) return false;
  loader->AddObserver(this);
  // The loading screen takes the loader it starts below: without it (no
  // logo) nothing would ever start the load, and the test would wait for
  // ever.
  if (!loader->Ini()) return false;
  if (!loader->AddTask(path.Get())) return false;

  CreateConsole(0.12f);
  loader->SetConsole(console);
  // Loading before the start: the task's thread may report its outcome
  // before Start returns, and a later store would overwrite it.
  loadstate.store(TESTLAYERS_STATE_LOADING);
  SetState(TESTLAYERS_STATE_LOADING);
  if (XLOADER* tasks = loader->GetLoader()) tasks->Start();
  return true;
}

void TESTLAYERS::ReleaseLoader()
{
  if (!loader) return;
  // The completion notice comes from the task's thread, which may still be
  // walking the interface's observers: its turn is waited for before this
  // test leaves them.
  loader->Stop();
  loader->RemoveObserver(this);
  loader->End();
  delete loader;
  loader = nullptr;
}

bool TESTLAYERS::Update()
{
  // Only the main thread moves the state word; the notices set the outcome.
  const int outcome = loadstate.load();
  if (GetState() == TESTLAYERS_STATE_LOADING && outcome != TESTLAYERS_STATE_LOADING) SetState(outcome);

  switch (GetState())
  {
    case TESTLAYERS_STATE_LOADED:
    {
      GRPLOADER* tasks = loader ? loader->GetLoader() : nullptr;
      GRPLOADERTASK* task = tasks ? dynamic_cast<GRPLOADERTASK*>(tasks->GetTasks()->Get(0)) : nullptr;
      object = task ? task->GetObject() : nullptr;
      ReleaseLoader();
      if (object && object->GetAnimationControl()) object->GetAnimationControl()->Play();

      blending = AddBlendingPass(scene);
      if (console) console->Clear();
      XTRACE_PRINTCOLOR(0x80, u"Layers loaded");
      SetState(TESTLAYERS_STATE_RUNNING);
      return true;
    }
    case TESTLAYERS_STATE_RUNNING:
      if (object && object->GetLogic()) object->GetLogic()->Update();
      return true;
    case TESTLAYERS_STATE_FAILED:
      ReleaseLoader();
      // Rather than showing the loading screen for ever.
      if (owner) owner->SetExitType(XAPPLICATIONEXITTYPE_APPERROR);
      return false;
    default:
      return true;
  }
}

bool TESTLAYERS::ManageInput()
{
  if (!keyboard) keyboard = FindDevice(INPDEVICE_TYPE_KEYBOARD);
  if (GetState() == TESTLAYERS_STATE_LOADING && keyboard)
  {
    INPBUTTON* escape = keyboard->GetButton(TESTBASE_BUTTON_ESCAPE);
    if (escape && escape->IsPressedWithRelease())
    {
      XTRACE_PRINTCOLOR(0x80, u"Loading stopped");
      if (loader) loader->Stop();
      if (owner) owner->SetExitType(XAPPLICATIONEXITTYPE_BYUSER);
      return true;
    }
  }
  if (GetState() == TESTLAYERS_STATE_RUNNING && SendKeyCommands(object)) return true;
  TESTBASE::ManageInput();
  return true;
}
