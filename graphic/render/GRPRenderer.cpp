/*
 * Drives the renderer's life cycle. The constructor prepares the object builder, installs the GL
 * render services and makes the shader library. Ini loads texture formats and shaders, builds each
 * scene's pass, viewport and camera and, with post-processing on, the two targets and the
 * full-screen plane. Each Render clears, draws the scenes in list order and flips between the ping
 * and pong targets. End and the destructor tear down the targets, scenes and singletons.
 */
#include "GRPRenderer.h"

#include <GL/glew.h>

#include <new>

#include "GRPContext.h"
#include "GRPOpenGL.h"
#include "GRPPass.h"
#include "GRPRenderServicesGL.h"
#include "GRPRenderStatistics.h"
#include "GRPScene.h"
#include "GRPScreen.h"
#include "GRPShader.h"
#include "base/XDebugCtrl.h"
#include "GRPRenderTarget.h"
#include "GRPTexture.h"
#include "graphic/images/GRPBitmap.h"
#include "graphic/images/GRPFactory.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPMatrix.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"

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
  if (GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance()) builder->Ini();
  GRPRENDERSERVICESGL::GetInstance()->Install();
  GRPSHADERLIBRARY::GetInstance();
}

GRPRENDERER::~GRPRENDERER()
{
  scenes.DeleteContents();
  scenes.DeleteAll();
  GRPMATERIALLIBRARY::DelInstance();
  GRPSHADERLIBRARY::DelInstance();
  GRPPASSMANAGER::DelInstance();
  GRPOBJECTBUILDER::DelInstance();
}

bool GRPRENDERER::Notify(int type, GRPSUBJECT* subject)
{
  // Any notice other than a scene's deletion is ignored.
  if (type != GRPSUBJECT_EVENT_DELETED || !subject || subject->GetSubjectType() != GRPSCENE_SUBJECTTYPE) return true;
  GRPSCENE* scene = dynamic_cast<GRPSCENE*>(subject);
  // Only a scene in the list is dropped. The renderer stops observing it before removing it from
  // the list.
  if (scene && scenes.Find(scene) != -1)
  {
    subject->RemoveObserver(this);
    scenes.Delete(scene);
  }
  return true;
}

bool GRPRENDERER::AddScene(GRPSCENE* scene)
{
  // Null or a scene the list refuses gives false. Only a scene that was added is told its
  // renderer.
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
    // The first scene whose set-up fails stops Ini; the scenes after it are left without a
    // viewport, pass or camera.
    if (!scenes.Get(c)->CreateViewport(GRPSCENE_SETUP_ALL)) return false;
  }
  if (postprocessing && !IniPostProcessing()) return false;
  return true;
}

bool GRPRENDERER::IniPostProcessing()
{
  toggle = false;
  GRPSCENE* scene = GetScene(0);
  // Post-processing needs a screen with a positive size and at least one scene, because the
  // full-screen plane's node is made in scene 0.
  if (!screen || !scene || screen->GetWidth() <= 0 || screen->GetHeight() <= 0) return false;
  const int width = screen->GetWidth();
  const int height = screen->GetHeight();

  ping = new (std::nothrow) GRPRENDERTARGET(width, height);
  pong = new (std::nothrow) GRPRENDERTARGET(width, height);
  if (!ping || !pong) return false;

  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  GRPFACTORY fallback;
  // Without a global factory, a local one makes the bitmaps; it lasts only for this call.
  GRPFACTORY* factory = grpfactory ? grpfactory : &fallback;
  const struct
  {
    const XCHAR* name;
    GRPRENDERTARGET* target;
  } targets[] = {{u"Ping", ping}, {u"Pong", pong}};
  for (const auto& entry : targets)
  {
    GRPBITMAP* bitmap = factory->CreateBitmap(width, height, GRPPROPERTYMODE_32_RGBA_8888);
    GRPTEXTURE* texture = bitmap ? new (std::nothrow) GRPTEXTURE() : nullptr;
    if (!texture)
    {
      delete bitmap;
      return false;
    }
    texture->SetBitmap(bitmap, GRPTEXTURE_TYPE_COLOR);
    texture->SetName(entry.name);
    if (!library || !library->Add(texture))
    {
      delete texture;
      return false;
    }
    entry.target->Create(texture, GL_COLOR_ATTACHMENT0);
    // Each target is unbound right after Create, so the set-up ends with the window's frame buffer
    // bound.
    entry.target->Unbind();
  }

  fullscreen = new (std::nothrow) GRPOBJECT();
  if (!fullscreen) return false;
  GRPNODE* node = scene->CreateNode();
  if (!node) return false;
  fullscreen->SetNode(node);
  // The plane starts with the Ping material; ShowPreviousFrame sets the material again on every
  // frame.
  GRPMATERIAL* material = library->FindMaterial(u"Ping");
  fullscreen->SetMaterial(material);
  node->SetMaterial(material);
  node->BuildPivotMatrices();

  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPELEMENT* plane = builder ? builder->CreatePlane(1, false) : nullptr;
  if (!plane) return false;
  plane->SetNode(node);
  node->SetPosition(0.0f, 0.0f, -10.0f);
  fullscreen->AddElement(plane);
  fullscreen->SetProgram(GRPSHADERLIBRARY::GetInstance()->GetProgramByKey("PST"));
  return true;
}

bool GRPRENDERER::Update()
{
  for (uint32_t c = 0; c < scenes.GetSize(); c++) scenes.Get(c)->Update();
  return true;
}

bool GRPRENDERER::Render()
{
  GRPRENDERSTATISTICS::BeginFrame();
  // BeginFrame has already run, so a frame on a lost context is still counted even though nothing
  // is drawn.
  if (context && context->IsLost()) return true;

  // toggle picks this frame's target: ping when it is false, pong when it is true, and it flips
  // after every drawn frame.
  GRPRENDERTARGET* target = postprocessing ? (toggle ? pong : ping) : nullptr;
  if (target)
  {
    target->Bind(0);
    // This clear uses the mask left from the previous frame, which is 0 on the very first frame,
    // because the full mask is only set below.
    Clear();
  }
  clearmask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
  // With post-processing on, this clears the bound target; without it, the window.
  Clear();
  for (uint32_t c = 0; c < scenes.GetSize(); c++) scenes.Get(c)->Render();

  if (target)
  {
    target->Unbind();
    Clear();
    // After unbinding, the window is cleared and shows the other target, so the screen runs one
    // frame behind the scenes.
    ShowPreviousFrame();
    toggle = !toggle;
  }
  return true;
}

void GRPRENDERER::ShowPreviousFrame()
{
  if (!fullscreen || !fullscreen->GetElements()->GetSize()) return;
  // The target not drawn this frame holds the previous frame's image.
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  // toggle has not flipped yet at this point. On a frame drawn into ping (toggle false), the Pong
  // material is shown, and it holds the frame before.
  GRPMATERIAL* material = library ? library->FindMaterial(toggle ? u"Ping" : u"Pong") : nullptr;
  fullscreen->SetMaterial(material);
  if (fullscreen->GetNode()) fullscreen->GetNode()->SetMaterial(material);

  GRPELEMENT* plane = fullscreen->GetElements()->Get(0);
  GRPSHADERPROGRAM* program = plane->GetProgram();
  // If the plane's program cannot be made current (a result of 0 or less), nothing is drawn.
  if (GRPSHADER::UseProgram(program) <= 0) return;
  if (screen && program->iResolutionLoc != -1) glUniform2i(program->iResolutionLoc, screen->GetWidth(), screen->GetHeight());

  GRPMATRIX identity(1);
  GRPMATRIX projection(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f, -3.0f, 0.0f, 0.0f, 0.0f, 1.0f);
  // Depth testing is switched off so that no depth value can hide the plane, then switched back on
  // for the next draws.
  GLSetDepthTest(false);
  plane->Draw(&identity, &identity, &projection);
  GLSetDepthTest(true);
}

bool GRPRENDERER::End()
{
  // Only a post-processing renderer made the targets and the plane. Their textures stay in the
  // material library, which the destructor deletes.
  if (postprocessing)
  {
    delete ping;
    delete pong;
    delete fullscreen;
    ping = nullptr;
    pong = nullptr;
    fullscreen = nullptr;
  }
  for (uint32_t c = 0; c < scenes.GetSize(); c++) scenes.Get(c)->Destroy();
  GRPOBJECTBUILDER::DelInstance();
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
