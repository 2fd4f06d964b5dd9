/*
 * Drives a threaded load behind a loading screen. IniResources makes the screen and observes it,
 * and ManageInput starts one load through StartLoad, which observes the object library's loader
 * and queues a task. Notify runs on the loader's thread: it adds a finished object to the locked
 * main scene, or records a failure in the atomic failed, which Update reads on the main thread.
 * EndResources, also run by the destructor, stops the loader and detaches before the loading
 * screen goes. TESTBASEPHY only loads a model and traces a note.
 */
#include "TestBaseLoader.h"

#include <new>

#include "GRPApplication.h"
#include "base/XDebugCtrl.h"
#include "base/XPath.h"
#include "base/XPathsManager.h"
#include "graphic/files/GRPLoader.h"
#include "graphic/files/GRPLoaderInterface.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPShader.h"
#include "graphic/scene/GRPAnimationControl.h"
#include "graphic/scene/GRPAnimationStack.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPObject.h"
#include "graphic/scene/GRPObjectLibrary.h"
#include "input/INPButton.h"
#include "input/INPDevice.h"

namespace
{
constexpr int KEY_1 = 40;
constexpr int KEY_2 = 41;
}  // namespace

TESTBASELOADER::TESTBASELOADER(GRPAPPLICATION* owner)
    : TESTBASE(owner), loading(false), loadingscreen(nullptr), failed(false)
{
}

TESTBASELOADER::~TESTBASELOADER() { EndResources(); }

bool TESTBASELOADER::IniResources()
{
  GRPSCENE* scene = owner ? owner->GetMainScene() : nullptr;
  if (!scene) return false;
  SetResourceLocation(u"loader");
  GRPSHADERLIBRARY* shaders = GRPSHADERLIBRARY::GetInstance();
  // The program is looked up by the key "MRV"; without a shader library the screen is made with a
  // null program.
  loadingscreen = new (std::nothrow)
      GRPLOADERINTERFACE(scene, u"loading.jpg", shaders ? shaders->GetProgramByKey("MRV") : nullptr, 1);
  if (!loadingscreen) return false;
  loadingscreen->AddObserver(this);
  loadingscreen->CreateLoadingScreen();
  return true;
}

bool TESTBASELOADER::EndResources()
{
  // The loads end before anything they report to goes.
  GRPOBJECTLIBRARY* library = GRPOBJECTLIBRARY::GetInstance();
  if (GRPLOADER* loader = library ? dynamic_cast<GRPLOADER*>(library->GetLoader()) : nullptr)
  {
    loader->Stop();
    loader->GRPSUBJECT::RemoveObserver(this);
  }
  // The object builder singleton is deleted only after the loader has stopped.
  GRPOBJECTBUILDER::DelInstance();
  if (loadingscreen)
  {
    loadingscreen->RemoveObserver(this);
    loadingscreen->End();
    delete loadingscreen;
    loadingscreen = nullptr;
  }
  return true;
}

bool TESTBASELOADER::StartLoad(int key)
{
  GRPOBJECTLIBRARY* library = GRPOBJECTLIBRARY::GetInstance();
  GRPLOADER* loader = library ? dynamic_cast<GRPLOADER*>(library->GetLoader()) : nullptr;
  if (!loader) return false;
  // loading is set before anything can fail, so even a load that never starts blocks any further
  // key.
  loading = true;
  // For key 2 the sections move to "renderer" before the path is built, so base.FBX is found
  // there; key 1 keeps the "loader" folder set in IniResources.
  if (key == KEY_2) SetResourceLocation(u"renderer");
  XPATH path;
  path.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 1, key == KEY_1 ? u"facerig.fbx" : u"base.FBX");
  XTRACE_PRINTCOLOR(0x80, u"Loading %s", path.Get());
  // The test observes the loader before the task is queued and the loader started.
  loader->GRPSUBJECT::AddObserver(this);
  GRPLOADERTASK* task = dynamic_cast<GRPLOADERTASK*>(loader->CreateTask(path.Get()));
  if (!task) return false;
  if (key == KEY_2)
  {
    task->AddAnimationFile(u"base_wave.FBX", 0, 8);
    task->AddAnimationFile(u"base_jump.FBX", 1, 8);
  }
  // A task the loader refuses is deleted here, because the loader did not take it.
  if (!loader->AddTask(task))
  {
    delete task;
    return false;
  }
  loader->Start();
  return true;
}

bool TESTBASELOADER::ManageInput()
{
  if (!keyboard) keyboard = FindDevice(INPDEVICE_TYPE_KEYBOARD);
  if (!loading && keyboard)
    for (int key : {KEY_1, KEY_2})
    {
      INPBUTTON* button = keyboard->GetButton(key);
      if (button && button->IsPressed())
      {
        StartLoad(key);
        break;
      }
    }
  return TESTBASE::ManageInput();
}

bool TESTBASELOADER::Notify(int type, GRPSUBJECT* subject)
{
  if (!subject || subject->GetSubjectType() != GRPLOADERTASK_SUBJECTTYPE) return true;
  GRPLOADERTASK* task = dynamic_cast<GRPLOADERTASK*>(subject);
  if (!task) return true;
  if (type == GRPLOADER_NOTICE_FAILED)
  {
    delete task->GetObject();
    task->SetObject(nullptr);
    failed.store(true);
    return false;
  }
  if (type == GRPLOADER_NOTICE_COMPLETE && task->GetObject())
  {
    GRPOBJECT* object = task->GetObject();
    GRPSCENE* scene = owner ? owner->GetMainScene() : nullptr;
    // The scene stays locked while this worker thread changes the object's animation and adds the
    // object.
    if (scene) scene->Lock();
    if (GRPANIMATIONCONTROL* control = object->GetAnimationControl())
      if (control->GetStacks()->GetSize())
      {
        // Stacks 0 and 1 are activated when present, then the control plays them.
        for (unsigned int id : {0u, 1u})
          if (control->GetStack(id)) control->ActivateStack(id, true);
        control->Play();
      }
    // AddObject leaves an object already in the scene as it is, so the
    // object is there once whoever adds it first.
    if (scene)
    {
      scene->AddObject(object);
      scene->UnLock();
    }
    XTRACE_PRINTCOLOR(0x80, u"Loaded object added");
  }
  return true;
}

bool TESTBASELOADER::Update()
{
  // Once failed is set, every later frame asks the application to end as an application error.
  if (failed.load() && owner) owner->SetExitType(XAPPLICATIONEXITTYPE_APPERROR);
  return true;
}

bool TESTBASEPHY::IniResources()
{
  GRPSCENE* scene = owner ? owner->GetMainScene() : nullptr;
  if (!scene) return false;
  // The graphics path is read after SetResourceLocation, so the material library follows the "phy"
  // folder.
  SetResourceLocation(u"phy");
  XPATH graphics;
  XPATHSMANAGER::GetInstance().GetPathOfSection(XPATHSMANAGERSECTIONTYPE_GRAPHICS, graphics);
  if (GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance()) library->SetResourceLocation(graphics);
  XPATH path;
  path.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 1, u"TestPHY.fbx");
  GRPOBJECT* object = LoadObject(nullptr, path.Get(), 509, 3, 0);
  if (!object)
  {
    XTRACE_PRINTCOLOR(0x84, u"\t\tLoading FBX Failed!");
    return false;
  }
  scene->AddObject(object);
  XTRACE_PRINTCOLOR(0x84, u"");
  XTRACE_PRINTCOLOR(0x84, u"");
  XTRACE_PRINTCOLOR(0x84, u"\t\tThis Demo requires to be compiled with PHY_ACTIVE preprocessor directive and PHYSX.");
  XTRACE_PRINTCOLOR(0x84, u"");
  XTRACE_PRINTCOLOR(0x84, u"");
  return true;
}
