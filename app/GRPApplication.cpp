/*
 * Builds and tears down the graphics side of an application and drives each frame. IniScreen makes
 * the screen and then the context through grpfactory, and IniRenderer then makes the renderer and
 * the main scene over them; EndRenderer and EndScreen undo the two steps in reverse order. Update
 * exits early once an exit type is set and otherwise advances input, sound, rendering, the screen,
 * the context and the render statistics, in that order. The screen, context, renderer and
 * mainscene pointers are shared by all of these methods and are nulled when their objects go.
 */
#include "GRPApplication.h"

#include <new>

#include "base/XDebugCtrl.h"
#include "base/XLog.h"
#include "graphic/images/GRPFactory.h"
#include "graphic/render/GRPContext.h"
#include "graphic/render/GRPOpenGL.h"
#include "graphic/render/GRPScreen.h"
#include "graphic/scene/GRPXEvent.h"
#include "input/INPDevice.h"
#include "input/INPFactory.h"
#include "input/INPManager.h"
#include "Sound/SNDFactory.h"

#include "graphic/render/GRPPass.h"
#include "graphic/render/GRPRenderStatistics.h"
#include "graphic/render/GRPRenderer.h"
#include "graphic/render/GRPScene.h"

// Defaults to an 800 by 600 window with 4 samples, not full screen; IniScreen reads these fields,
// so they must be set before it runs.
GRPAPPLICATION::GRPAPPLICATION()
    : XAPPLICATION(),
      XFSMACHINE(0),
      screen(nullptr),
      context(nullptr),
      mainscene(nullptr),
      renderer(nullptr),
      windowwidth(800),
      windowheight(600),
      samplecount(4),
      fullscreen(0)
{
}

GRPAPPLICATION::~GRPAPPLICATION()
{
}

bool GRPAPPLICATION::Update()
{
  // Any exit type other than none stops the frame before input or rendering, and the false answer
  // ends the loop.
  if (GetExitType() != XAPPLICATIONEXITTYPE_NONE) return false;

  INPMANAGER* inputmanager = INPMANAGER::GetInstance();
  if (inputmanager) inputmanager->Update();

  SNDFACTORY* sound = SNDFACTORY::GetInstance();
  if (sound && sound->IsActive()) sound->UpdateFrame();

  if (mainscene && mainscene->GetRenderer()) mainscene->GetRenderer()->Render();

  if (screen && !screen->Update()) return false;
  if (context && !context->Update()) return false;

  GRPRENDERSTATISTICS::Update();
  return true;
}

bool GRPAPPLICATION::IniScreen(GRPPROPERTIES* properties, void* handle)
{
  if (!grpfactory) return false;
  screen = grpfactory->CreateScreen();
  if (!screen)
  {
    XLOG::GetInstance().AddEntry(XLOGLEVEL_ERROR, u"Generic", false, u"Could not initialize the screen ...");
    return false;
  }
  context = grpfactory->CreateContext();
  if (!context)
  {
    XLOG::GetInstance().AddEntry(XLOGLEVEL_ERROR, u"Generic", false,
                                 u"Could not initialize the Graphics Context ...");
    return false;
  }
  context->SetScreen(screen);
  SubscribeEvent(GRPXEVENT_TYPE_SCREEN_CHANGESIZE, screen);
  // The properties are copied first, so the application's full-screen flag and window size, set
  // after them, override whatever the properties held.
  if (properties) screen->CopyFrom(properties);
  screen->SetFullScreen(fullscreen != 0);
  // The sample count has to be on the context before Create, which is the last step and decides
  // the answer.
  context->SetSampleCount(samplecount);
  if (!screen->IsFullScreen())
  {
    screen->SetWidth(windowwidth);
    screen->SetHeight(windowheight);
  }
  return context->Create(handle);
}

bool GRPAPPLICATION::IniRenderer()
{
  XTRACE_PRINTCOLOR(0x80, u"Creating Renderer %x %x", (unsigned int)(uintptr_t)screen,
                    (unsigned int)(uintptr_t)context);
  renderer = new (std::nothrow) GRPRENDERER(screen, context, false);
  if (!renderer) return false;

  XTRACE_PRINTCOLOR(0x80, u"Creating Scene");
  GRPSCENE* scene = new (std::nothrow) GRPSCENE(screen);
  if (!scene) return false;
  scene->SetName(u"MainScene");

  XTRACE_PRINTCOLOR(0x80, u"Initializing Renderer");
  // The scene only becomes mainscene and goes to the renderer after IniScene accepts it; a refused
  // scene is deleted here.
  if (!IniScene(screen, scene))
  {
    delete scene;
    return false;
  }
  mainscene = scene;
  renderer->AddScene(scene);
  if (!renderer->Ini()) return false;

  renderer->SetClearColor(GRPCOLOR(0.1f, 0.1f, 0.1f, 1.0f));
  renderer->SetClearMask(GRPAPPLICATION_CLEARMASK);
  renderer->Clear();
  return true;
}

bool GRPAPPLICATION::IniInputManager()
{
  INPFACTORY* factory = INPFACTORY::GetInstance();
  XTRACE_PRINTCOLOR(0x80, u"IniInputManager %x", (unsigned int)(uintptr_t)factory);
  INPMANAGER* manager = INPMANAGER::GetInstance();
  if (factory && manager)
  {
    const XCHAR* names[] = {u"keyboard", u"mouse"};
    for (const XCHAR* name : names)
    {
      INPDEVICE* device = factory->CreateDevice(name, screen);
      if (device && !manager->AddDevice(device)) delete device;
    }
  }
  XTRACE_PRINTCOLOR(0x80, u"IniInputManager_");
  return true;
}

bool GRPAPPLICATION::EndScene()
{
  if (renderer) renderer->End();
  if (mainscene)
  {
    // Runs while mainscene still points at the scene, since EndRenderer calls this before it nulls
    // the pointer.
    const unsigned int events[] = {0x200A, 0x200B, 0x200C, 0x200D, 0x200F};
    for (unsigned int event : events) UnSubscribeEvent(event, mainscene);
  }
  return true;
}

bool GRPAPPLICATION::EndRenderer()
{
  // Without a renderer there is nothing to end, so a second call answers true and does nothing.
  if (!renderer) return true;
  renderer->SetClearMask(GRPAPPLICATION_CLEARMASK);
  renderer->Clear();
  if (!EndScene()) return false;
  delete renderer;
  renderer = nullptr;
  mainscene = nullptr;
  GRPRENDERSTATISTICS::End();
  return true;
}

bool GRPAPPLICATION::EndScreen()
{
  if (!grpfactory || !screen) return false;
  UnSubscribeEvent(GRPXEVENT_TYPE_SCREEN_CHANGESIZE, screen);
  // The screen goes before the context, and both pointers are nulled, so a repeated call answers
  // false.
  grpfactory->DeleteScreen(screen);
  grpfactory->DeleteContext(context);
  screen = nullptr;
  context = nullptr;
  return true;
}
