#include "GRPRenderer.h"

#include <GL/glew.h>

#include "GRPContext.h"
#include "GRPOpenGL.h"
#include "GRPPass.h"
#include "GRPRenderServicesGL.h"
#include "GRPRenderStatistics.h"
#include "GRPScene.h"
#include "GRPScreen.h"
#include "GRPShader.h"
#include "base/XDebugCtrl.h"
#include "graphic/images/GRPFactory.h"
#include "graphic/scene/GRPMaterialLibrary.h"

void GRPSETTINGS::Clean()
{
  for (int c = 0; c < 6; c++) values[c] = 2;
  values[6] = 4;
  values[7] = 2;
  values[8] = 0;
  values[9] = 0;
  values[10] = 0;
  width = 1080;
  height = 720;
  flag = 1;
  distance = 10000.0f;
}

GRPRENDERER::GRPRENDERER(GRPSCREEN* screen, GRPCONTEXT* context, bool postprocessing)
    : clearmask(0),
      screen(screen),
      context(context),
      clearcolor(1.0f, 1.0f, 1.0f, 1.0f),
      postprocessing(postprocessing),
      toggle(false),
      ping(nullptr),
      pong(nullptr),
      fullscreen(nullptr)
{
  GRPRENDERSERVICESGL::Install();
  GRPSHADERLIBRARY::GetInstance();
}

GRPRENDERER::~GRPRENDERER()
{
  scenes.DeleteContents();
  scenes.DeleteAll();
  GRPMATERIALLIBRARY::DelInstance();
  GRPSHADERLIBRARY::DelInstance();
  GRPPASSMANAGER::DelInstance();
}

bool GRPRENDERER::Notify(int type, GRPSUBJECT* subject)
{
  if (type != GRPSUBJECT_EVENT_DELETED || !subject || subject->GetSubjectType() != GRPSCENE_SUBJECTTYPE) return true;
  GRPSCENE* scene = dynamic_cast<GRPSCENE*>(subject);
  if (scene && scenes.Find(scene) != -1)
  {
    subject->RemoveObserver(this);
    scenes.Delete(scene);
  }
  return true;
}

bool GRPRENDERER::AddScene(GRPSCENE* scene)
{
  if (!scene || !scenes.Add(scene)) return false;
  scene->SetRenderer(this);
  return true;
}

GRPSCENE* GRPRENDERER::GetScene(int index)
{
  if (index < 0 || (uint32_t)index >= scenes.GetSize()) return nullptr;
  return scenes.Get((uint32_t)index);
}

bool GRPRENDERER::Ini()
{
  XTRACE_PRINTCOLOR(0x82, u"GRPRENDERER::Ini()");
  if (grpfactory) grpfactory->IniTextureFormats();
  GRPSHADERLIBRARY* library = GRPSHADERLIBRARY::GetInstance();
  if (library) library->Load();
  for (uint32_t c = 0; c < scenes.GetSize(); c++)
  {
    if (!scenes.Get(c)->CreateViewport(GRPSCENE_SETUP_ALL)) return false;
  }
  if (postprocessing && !IniPostProcessing()) return false;
  return true;
}

bool GRPRENDERER::IniPostProcessing()
{
  toggle = false;
  return false;
}

bool GRPRENDERER::Update()
{
  for (uint32_t c = 0; c < scenes.GetSize(); c++) scenes.Get(c)->Update();
  return true;
}

bool GRPRENDERER::Render()
{
  GRPRENDERSTATISTICS::BeginFrame();
  if (context && context->IsLost()) return true;

  clearmask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
  Clear();
  for (uint32_t c = 0; c < scenes.GetSize(); c++) scenes.Get(c)->Render();
  return true;
}

void GRPRENDERER::ShowPreviousFrame() {}

bool GRPRENDERER::End()
{
  for (uint32_t c = 0; c < scenes.GetSize(); c++) scenes.Get(c)->Destroy();
  return true;
}

void GRPRENDERER::SetClearColor(GRPCOLOR colour)
{
  clearcolor = colour;
  GLSetClearColor(colour.GetRed(), colour.GetGreen(), colour.GetBlue(), colour.GetAlpha());
}

void GRPRENDERER::Clear()
{
  GLClear(clearmask);
}
