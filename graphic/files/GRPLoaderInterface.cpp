/*
 * Puts a loading screen in front of the loader and swaps it for the loaded object.
 * ShowLoadingScreen builds a plane drawn with the loading program and the logo material and
 * registers the interface with the loader and the scene. Notify then handles scene steps (the
 * progress uniform), task progress (the stored percent) and completion, where the worker thread
 * takes the plane out and adds the object under the scene's lock. planeremoved is shared by both
 * threads: once set, Notify ignores all but deletions and the main thread deletes the plane
 * through RemoveLoadingScreen, End or the destructor.
 */
#include "GRPLoaderInterface.h"

#include <GL/glew.h>

#include <new>

#include "GRPLoader.h"
#include "base/XDebugCtrl.h"
#include "base/XPath.h"
#include "base/XPathsManager.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/render/GRPConsole.h"
#include "graphic/render/GRPPass.h"
#include "graphic/render/GRPRenderStatistics.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPScreen.h"
#include "graphic/render/GRPShader.h"
#include "graphic/render/GRPTexture.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPColor.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"
#include "graphic/scene/GRPObjectLibrary.h"

namespace
{
GRPLOADER* LibraryLoader()
{
  GRPOBJECTLIBRARY* library = GRPOBJECTLIBRARY::GetInstance();
  // Null when there is no library or its loader is not a GRPLOADER.
  return library ? dynamic_cast<GRPLOADER*>(library->GetLoader()) : nullptr;
}

// Runs the body with the program bound, then puts the previous one back.
template <typename F>
void WithProgram(GRPSHADERPROGRAM* program, F body)
{
  int id = program->GetID();
  // A program without a positive id is skipped: nothing is pushed, bound or popped.
  if (id <= 0) return;
  GRPSHADER::PushProgram(id);
  body((GLuint)id);
  GRPSHADER::PopProgram();
}

void Uniform2(GLuint id, const char* name, float a, float b)
{
  // A uniform the program lacks gives location -1 and is skipped, so a shader may leave out any of
  // them.
  GLint location = glGetUniformLocation(id, name);
  if (location != -1) glUniform2f(location, a, b);
}

void Uniform1(GLuint id, const char* name, float a)
{
  GLint location = glGetUniformLocation(id, name);
  if (location != -1) glUniform1f(location, a);
}
}  // namespace

GRPLOADERINTERFACE::GRPLOADERINTERFACE()
{
  // loader stays null from Clean until ShowLoadingScreen, so a console set before then does not
  // reach the loader.
  GRPLOADERINTERFACE::Clean();
  if (GRPLOADER* library = LibraryLoader()) library->GRPSUBJECT::AddObserver(this);
}

GRPLOADERINTERFACE::GRPLOADERINTERFACE(GRPSCENE* scene, const XCHAR* imagename, GRPSHADERPROGRAM* program, int)
{
  GRPLOADERINTERFACE::Clean();
  SetScene(scene);
  screen = scene ? scene->GetScreen() : nullptr;
  SetImageName(imagename);
  this->program = program;
  if (GRPLOADER* library = LibraryLoader()) library->GRPSUBJECT::AddObserver(this);
}

GRPLOADERINTERFACE::~GRPLOADERINTERFACE()
{
  // Detaching first keeps notices from arriving while the plane is taken out and deleted.
  DetachAll();
  // The interface owns its plane until it is removed: one still shown leaves
  // the scene (when the scene still exists) and is deleted with it.
  if (plane && !planeremoved.load()) TakeOutPlane();
  if (plane) ReleasePlane();
}

void GRPLOADERINTERFACE::Clean()
{
  progress.store(0.0f);
  loader = nullptr;
  scene = nullptr;
  plane = nullptr;
  screen = nullptr;
  program = nullptr;
  console = nullptr;
  planeremoved.store(false);
}

void GRPLOADERINTERFACE::SetScene(GRPSCENE* value)
{
  scene = value;
  if (scene) scene->AddObserver(this);
}

void GRPLOADERINTERFACE::SetConsole(GRPCONSOLE* value)
{
  console = value;
  if (loader) loader->SetLogTarget(console);
}

void GRPLOADERINTERFACE::Stop()
{
  if (loader) loader->Stop();
}

bool GRPLOADERINTERFACE::AddTask(const XCHAR* path)
{
  GRPLOADER* library = LibraryLoader();
  if (!library)
  {
    XTRACE_PRINTCOLOR(0x84, u"Unable to add task, loader is not defined");
    return false;
  }
  XLOADERTASK* task = library->CreateTask(path);
  if (!task) return false;
  if (!library->AddTask(task))
  {
    // A task the loader refuses is deleted here.
    delete task;
    return false;
  }
  return true;
}

bool GRPLOADERINTERFACE::ShowLoadingScreen()
{
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  if (!scene || !builder) return false;
  // A plane still in the scene is removed and deleted; one already taken out is only deleted; then
  // a new plane is built.
  if (plane && !planeremoved.load())
  {
    // Shown again: the earlier plane goes first.
    scene->RemoveElement(plane);
    delete plane;
    plane = nullptr;
  }
  else if (plane)
    ReleasePlane();

  plane = builder->CreatePlane(1, false);
  if (!plane) return false;
  // Cleared so Notify handles the notices of the coming load.
  planeremoved.store(false);
  GRPNODE* node = scene->CreateNode();
  if (node)
  {
    plane->SetNode(node);
    node->SetScale(1.0f);
    node->SetName(u"LoaderScreenPlaneNode");
  }
  plane->SetName(u"LoaderScreenPlane");

  GRPSHADERLIBRARY* shaders = GRPSHADERLIBRARY::GetInstance();
  // Without a program given, the library's "LDB" program is used when there is one.
  if (!program && shaders) program = shaders->GetProgramByKey("LDB");
  if (program)
  {
    // Without a screen the resolution uniform gets 0 by 0.
    float width = screen ? (float)screen->GetWidth() : 0.0f;
    float height = screen ? (float)screen->GetHeight() : 0.0f;
    WithProgram(program, [&](GLuint id) {
      Uniform2(id, "iResolution", width, height);
      Uniform1(id, "iGlobalTime", 0.0f);
    });
    plane->SetProgram(program);
  }

  XPATH graphics;
  XPATHSMANAGER::GetInstance().GetPathOfSection(XPATHSMANAGERSECTIONTYPE_GRAPHICS, graphics);
  GRPMATERIALLIBRARY* materials = GRPMATERIALLIBRARY::GetInstance();
  if (materials) materials->SetResourceLocation(graphics);

  XPATH logo;
  logo.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 1, imagename.Get());
  XTRACE_PRINTCOLOR(0x81, u"%s", logo.Get());
  if (!materials || !materials->Load(logo.Get(), imagename.Get(), 1, -1))
  {
    XTRACE_PRINTCOLOR(0x81, u"Error loading Texture data");
    // Never shown: it goes now rather than staying owned and unused.
    delete plane;
    plane = nullptr;
    return false;
  }

  GRPMATERIAL* material = materials->Select(imagename.Get());
  // The clear colour is white unless the logo texture holds at least 3 bytes; then its first three
  // bytes become red, green and blue: 255, 128, 0 give 1.0, about 0.502 and 0.0.
  GRPCOLOR clear(1.0f, 1.0f, 1.0f, 1.0f);
  GRPTEXTURE* texture = material ? material->GetLayer(0) : nullptr;
  if (texture && texture->GetData() && texture->GetDataSize() >= 3)
  {
    const uint8_t* pixel = texture->GetData();
    clear = GRPCOLOR(pixel[0] / 255.0f, pixel[1] / 255.0f, pixel[2] / 255.0f, 1.0f);
  }
  if (program && texture)
  {
    float width = texture->GetWidth(), height = texture->GetHeight();
    WithProgram(program, [&](GLuint id) { Uniform2(id, "textureSize5", width, height); });
  }

  if (GRPPASS* pass = scene->GetCurrentPass())
  {
    pass->SetClearFlags(0x4500);
    pass->SetClearColor(clear);
  }
  if (node) node->SetMaterial(material);
  if (GRPCAMERA* camera = scene->GetCamera()) camera->SetPosition(0.0f, 0.0f, 1.0f);

  // The loader is taken from the library once and kept for SetConsole and Stop.
  if (!loader) loader = LibraryLoader();
  if (loader) loader->GRPSUBJECT::AddObserver(this);
  scene->AddObserver(this);
  scene->AddElement(plane);
  return true;
}

bool GRPLOADERINTERFACE::Notify(int type, GRPSUBJECT* subject)
{
  if (!subject) return true;
  if (type == GRPSUBJECT_EVENT_DELETED)
  {
    // A deleted scene is forgotten so nothing later uses it; other deleted subjects are ignored.
    if (subject == static_cast<GRPSUBJECT*>(scene)) scene = nullptr;
    return true;
  }
  // After completion nothing else is handled; the subjects are let go on
  // the main thread.
  if (planeremoved.load()) return true;
  const int kind = subject->GetSubjectType();

  if (type == GRPLOADER_NOTICE_FAILED && kind == GRPLOADERTASK_SUBJECTTYPE)
  {
    // A failed task is passed on with the task itself as subject.
    Publish(GRPLOADER_NOTICE_FAILED, subject);
    return true;
  }
  if (type == GRPSUBJECT_EVENT_STEP && subject == static_cast<GRPSUBJECT*>(scene))
  {
    UpdateLoadingScreen();
    return true;
  }
  if (type == GRPLOADER_NOTICE_PROGRESS && kind == GRPLOADERTASK_SUBJECTTYPE)
  {
    GRPLOADERTASK* task = dynamic_cast<GRPLOADERTASK*>(subject);
    if (!task) return true;
    // The percent is worked out again from the task's values before it is stored for the render
    // thread.
    task->UpdatePercent();
    progress.store(task->GetPercent());
    Publish(GRPLOADER_NOTICE_PROGRESS, subject);
    return true;
  }
  if (type == GRPLOADER_NOTICE_COMPLETE && kind == GRPLOADERTASK_SUBJECTTYPE)
  {
    GRPLOADERTASK* task = dynamic_cast<GRPLOADERTASK*>(subject);
    // 100 is stored first, so a render from here on reads full progress.
    progress.store(100.0f);
    // On the task's thread: every change a render reads happens under the
    // scene's lock; the plane itself is deleted later on the main thread.
    if (scene)
    {
      scene->Lock();
      if (plane) plane->SetVisible(false);
      TakeOutPlane();
      // The task's object joins the scene, and its active camera, when it has one, becomes the
      // scene's.
      GRPOBJECT* object = task ? task->GetObject() : nullptr;
      if (object)
      {
        scene->AddObject(object);
        if (GRPCAMERA* camera = object->GetActiveCamera()) scene->SelectCamera(camera);
      }
      scene->UnLock();
    }
    // Set only after the lock is released; from here the plane waits for the main thread.
    planeremoved.store(true);
    // Unlike failure and progress, completion carries the interface as its subject.
    Publish(GRPLOADER_NOTICE_COMPLETE, this);
    return true;
  }
  return true;
}

void GRPLOADERINTERFACE::UpdateLoadingScreen()
{
  // The whole percentage is the stored value truncated: 42.9 gives 42.
  const int whole = (int)progress.load();
  // The uniform is written only on odd frame counts and when the whole percentage differs from the
  // one last written, a value every interface shares.
  if (program && program->IsLinked() && (GRPRENDERSTATISTICS::totalframes & 1) && whole != lastwritten)
  {
    // The program receives a fraction: 42.9 percent gives 0.429.
    const float value = progress.load() / 100.0f;
    WithProgram(program, [&](GLuint id) { Uniform1(id, "iProgress", value); });
    XTRACE_PRINTCOLOR(0x80, u"Progress: %d", lastwritten);
    lastwritten = whole;
  }
  // The console is updated on every step, whatever the progress.
  if (console) console->Update();
}

void GRPLOADERINTERFACE::TakeOutPlane()
{
  // Without a scene nothing is removed and the plane stays owned.
  if (plane && scene) scene->RemoveElement(plane);
}

void GRPLOADERINTERFACE::ReleasePlane()
{
  delete plane;
  plane = nullptr;
}

void GRPLOADERINTERFACE::RemoveLoadingScreen()
{
  DetachAll();
  // With no plane this only detaches.
  if (!plane) return;
  if (!planeremoved.load()) TakeOutPlane();
  ReleasePlane();
  // Cleared for a later ShowLoadingScreen.
  planeremoved.store(false);
}

void GRPLOADERINTERFACE::End() { RemoveLoadingScreen(); }
