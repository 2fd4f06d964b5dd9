/*
 * Renders shadow maps: the shadow casters of the scene's current pass are drawn from a light's
 * point of view with the library's LSP program into a depth target. GRPSHADOWPASS uses the light's
 * own viewport, camera and shadow map and draws a single iteration. GRPSHADOWPOINTLIGHTPASS builds
 * its own 90-degree viewport, camera and depth texture and draws six iterations, turning the
 * camera toward one cube face in each. OnAdded makes the targets and gathers the casters. Each
 * Begin binds the target for the current iteration before the base Begin, and End returns drawing
 * to the window's frame buffer.
 */
#include "GRPShadowPass.h"

#include "GRPEnvMapPass.h"
#include "GRPOpenGL.h"
#include "GRPRenderTarget.h"
#include "GRPScene.h"
#include "GRPShader.h"
#include "GRPViewport.h"
#include "base/XDebugCtrl.h"
#include "graphic/scene/GRPLight.h"

namespace
{
GRPSHADERPROGRAM* LightSpaceProgram()
{
  // Returns null when no library instance exists, and the pass then holds no program.
  GRPSHADERLIBRARY* library = GRPSHADERLIBRARY::GetInstance();
  return library ? library->GetProgramByKey("LSP") : nullptr;
}
}  // namespace

// ---- One light, one map ------------------------------------------------------------

GRPSHADOWPASS::GRPSHADOWPASS(const XCHAR* name, GRPLIGHT* value) : GRPPASS(name)
{
  // Casters are drawn with culling, depth test and depth writes on, and only the depth buffer is
  // in the clear mask.
  stateflags = GRPPASS_STATE_CULLING | GRPPASS_STATE_COLORWRITE | GRPPASS_STATE_DEPTHWRITE | GRPPASS_STATE_DEPTHTEST;
  culling = true;
  depthwrite = true;
  depthtest = true;
  singleprogram = true;
  uploadlights = true;
  program = LightSpaceProgram();
  priority = 1;
  clearmask = GL_DEPTH_BUFFER_BIT;
  if (value) SetLight(value);
  passtype = GRPPASS_TYPE_SHADOW;
}

void GRPSHADOWPASS::Clean()
{
  light = nullptr;
  mapsize = GRPSHADOWPASS_MAPSIZE;
}

bool GRPSHADOWPASS::OnAdded()
{
  // Without a light the factor is 1; with a factor of 2 the size is twice GRPSHADOWPASS_MAPSIZE.
  mapsize = GRPSHADOWPASS_MAPSIZE * (light ? light->GetShadowMapFactor() : 1.0f);
  if (light)
  {
    viewport = light->GetViewport();
    if (viewport)
    {
      // The light's map is made at the base size times its factor; its
      // previous map, if any, goes with it. The light holds only factors
      // up to GRPLIGHT_SHADOWMAP_MAXFACTOR, so a map of that size can be
      // made and the pass's size is the size of the map the light holds.
      viewport->SetWindowSize(GRPSHADOWPASS_MAPSIZE, GRPSHADOWPASS_MAPSIZE);
      viewport->SetPosition(0.0f, 0.0f);
      viewport->SetSize(1.0f, 1.0f);
      light->CreateShadowMap();
      if (!light->GetRenderTarget())
        XTRACE_PRINTCOLOR(0x84, u"GRPSHADOWPASS: no shadow map of %d pixels", (int)mapsize);
    }
    camera = light;
    if (light->GetType() == 0)
    {
      light->SetRotation(0.0f, 0.0f, 0.0f);
      light->SetForward(0.0f, 0.0f, 1.0f);
      light->UpdateLocalMatrix();
      light->UpdateWorldMatrix();
      light->UpdateTarget();
    }
  }
  CollectShadowCasters();
  return true;
}

bool GRPSHADOWPASS::Draw()
{
  // With no light the pass draws nothing but still reports success, so the frame carries on.
  if (!light) return true;
  return GRPPASS::Draw();
}

int GRPSHADOWPASS::CollectShadowCasters()
{
  GRPPASS* current = scene ? scene->GetCurrentPass() : nullptr;
  // Casters are copied out under the current pass's lock, which is released before this pass's
  // lock is taken, so the two locks are never held together. Find skips elements already present:
  // with five elements, three of them casters and one already here, two are added.
  if (current && current != this && current->GetElements())
  {
    XVECTOR<GRPELEMENT*> casters;
    current->Lock();
    GRPELEMENTLIST* list = current->GetElements();
    for (uint32_t index = 0; list && index < list->GetSize(); index++)
    {
      GRPELEMENT* element = list->Get(index);
      if (element && element->IsShadowCaster()) casters.Add(element);
    }
    current->UnLock();
    Lock();
    for (uint32_t c = 0; c < casters.GetSize(); c++)
    {
      GRPELEMENT* element = casters.GetUnchecked(c);
      if (elements && elements->Find(element) == -1) AddElement(element);
    }
    UnLock();
  }
  return elements ? (int)elements->GetSize() : 0;
}

void GRPSHADOWPASS::Begin()
{
  if (light && !light->GetRenderTarget() && light->GetViewport())
  {
    light->GetViewport()->SetWindowSize(GRPSHADOWPASS_MAPSIZE, GRPSHADOWPASS_MAPSIZE);
    light->CreateShadowMap();
  }
  // Binding comes before GRPPASS::Begin, so anything the base Begin clears or draws goes into the
  // map for currentiteration.
  if (GRPRENDERTARGET* target = light ? light->GetRenderTarget() : nullptr) target->Bind(currentiteration);
  GRPPASS::Begin();
}

void GRPSHADOWPASS::End()
{
  GRPPASS::End();
  // Restores culling with GLSetCulling(true, 1) for whatever is drawn next.
  GLSetCulling(true, 1);
  // Unbinding needs no target: it binds the window's frame buffer.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// ---- Point light, cube map ----------------------------------------------------------

GRPSHADOWPOINTLIGHTPASS::GRPSHADOWPOINTLIGHTPASS(const XCHAR* name, GRPLIGHT* value) : GRPSHADOWPASS(name, value)
{
  mapsize = GRPSHADOWPASS_MAPSIZE;
  // One iteration per cube face. Lights are not uploaded, because the light-space program reads
  // only modelMat and lightSpaceMatrix.
  iterations = 6;
  passtype = GRPPASS_TYPE_POINTSHADOW;
  stateflags = GRPPASS_STATE_CULLING | GRPPASS_STATE_COLORWRITE | GRPPASS_STATE_DEPTHWRITE | GRPPASS_STATE_DEPTHTEST;
  culling = true;
  depthwrite = true;
  depthtest = true;
  singleprogram = true;
  uploadlights = false;
  program = LightSpaceProgram();
  priority = 1;
  clearmask = GL_DEPTH_BUFFER_BIT;
  if (value) SetLight(value);
}

GRPSHADOWPOINTLIGHTPASS::~GRPSHADOWPOINTLIGHTPASS()
{
  delete rendertarget;
  rendertarget = nullptr;
}

void GRPSHADOWPOINTLIGHTPASS::Clean()
{
  mapsize = GRPSHADOWPASS_MAPSIZE;
}

bool GRPSHADOWPOINTLIGHTPASS::OnAdded()
{
  if (!scene) return false;
  // The viewport, camera and depth texture are built only while rendertarget is null, so a later
  // OnAdded only gathers casters again. A square 90-degree frustum for each face lets the six
  // faces cover every direction around the light.
  if (!rendertarget)
  {
    if (!CreateViewport(true)) return false;
    viewport->SetName(u"OmniView");
    viewport->SetWindowSize(mapsize, mapsize);
    viewport->SetPosition(0.0f, 0.0f);
    viewport->SetSize(1.0f, 1.0f);
    viewport->SetProjection(GRPPROJECTIONTYPE_FRUSTUM);
    viewport->SetPlanes(0.000001f, 100000.0f);
    viewport->SetFieldOfView(90.0f);
    viewport->UpdateProjection();

    if (!CreateCamera(false)) return false;
    if (light)
    {
      const GRPVECTOR* position = light->GetPosition();
      camera->SetPosition(position->x, position->y, position->z);
    }
    camera->SetFov(90.0f);
    camera->SetViewport(viewport);
    if (!camera->CreateDepthRenderTexture((int)mapsize, (int)mapsize)) return false;
    rendertarget = camera->GetRenderTarget();
  }
  CollectShadowCasters();
  program = LightSpaceProgram();
  return true;
}

bool GRPSHADOWPOINTLIGHTPASS::Draw()
{
  if (!rendertarget) return true;
  return GRPPASS::Draw();
}

void GRPSHADOWPOINTLIGHTPASS::OnIteration()
{
  if (!camera) return;
  if (light)
  {
    const GRPVECTOR position = light->GetWorldPosition();
    camera->SetPosition(position.x, position.y, position.z);
  }
  if (viewport) viewport->UpdateProjection();
  float x = 0.0f, y = 0.0f, z = 0.0f;
  // If no rotation is given for this iteration, the camera keeps its previous one.
  if (GRPENVMAPPASS::GetCameraRotation(currentiteration, x, y, z)) camera->SetRotation(x, y, z);
  camera->UpdateLocalMatrix();
  camera->UpdateTarget();
}

void GRPSHADOWPOINTLIGHTPASS::Begin()
{
  if (rendertarget) rendertarget->Bind(currentiteration);
  GRPPASS::Begin();
  // The light-space program places the casters by its lightSpaceMatrix:
  // for this face that is the face camera's view-projection, so the cube
  // holds the depths seen from the light.
  const int name = program ? GRPSHADER::UseProgram(program) : -1;
  // name is -1 when there is no program, and a location of -1 means the program has no
  // lightSpaceMatrix uniform.
  if (name > 0 && program->lightSpaceMatrixLoc != -1)
    glUniformMatrix4fv(program->lightSpaceMatrixLoc, 1, GL_FALSE, viewprojection.m);
}

void GRPSHADOWPOINTLIGHTPASS::End()
{
  GRPPASS::End();
  GLSetCulling(true, 1);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
