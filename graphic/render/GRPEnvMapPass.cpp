/*
 * Implements the cube-map pass. The constructor fixes the depth, culling and colour state and six
 * iterations. OnAdded builds the viewport, the camera and the camera's render texture, once. On
 * each iteration, OnIteration moves the camera to the node and turns it to the face, Begin binds
 * that face of the render target, and End unbinds it after the base pass. Draw runs nothing until
 * OnAdded has produced a render target.
 */
#include "GRPEnvMapPass.h"

#include "GRPRenderTarget.h"
#include "GRPScene.h"
#include "GRPViewport.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPNode.h"

GRPENVMAPPASS::GRPENVMAPPASS(const XCHAR* name, GRPNODE* value) : GRPPASS(name)
{
  stateflags = GRPPASS_STATE_CULLING | GRPPASS_STATE_COLORWRITE | GRPPASS_STATE_DEPTHWRITE | GRPPASS_STATE_DEPTHTEST;
  culling = true;
  depthwrite = true;
  depthtest = true;
  colorwrite = true;
  uploadlights = true;
  priority = 1;
  clearmask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
  // Six iterations, one per cube face: currentiteration runs 0 to 5 and selects both the camera
  // rotation and the face bound in Begin.
  iterations = 6;
  SetNode(value);
  // The pass draws a list lent by the scene when it is added, never one of
  // its own: the list made by the base goes, and with it nothing to free.
  ReleaseElements();
  passtype = GRPPASS_TYPE_ENVIRONMENTMAP;
}

GRPENVMAPPASS::~GRPENVMAPPASS()
{
  delete rendertarget;
  rendertarget = nullptr;
}

void GRPENVMAPPASS::Clean()
{
  node = nullptr;
  camera = nullptr;
}

bool GRPENVMAPPASS::GetFaceRotation(int face, float& x, float& y, float& z)
{
  static const float rotations[6][3] = {{0, 90, 0}, {0, -90, 0}, {-90, 180, 0}, {90, 180, 0}, {0, 0, 0}, {0, 180, 0}};
  if (face < 0 || face >= 6) return false;
  x = rotations[face][0];
  y = rotations[face][1];
  z = rotations[face][2];
  return true;
}

bool GRPENVMAPPASS::GetCameraRotation(int face, float& x, float& y, float& z)
{
  if (face < 0 || face >= 6) return false;
  // face ^ 1 swaps each pair, 0 and 1, 2 and 3, 4 and 5. So face 2 (+Y) takes row 3, {90, 180, 0},
  // and face 4 (+Z) takes row 5, {0, 180, 0}.
  return GetFaceRotation(face ^ 1, x, y, z);
}

bool GRPENVMAPPASS::OnAdded()
{
  if (!scene || !node) return false;
  // Added a second time: the camera, viewport and cube map are there.
  if (rendertarget) return true;
  if (!CreateViewport(true)) return false;
  viewport->SetName(u"EnvView");
  viewport->SetWindowSize((float)GRPENVMAPPASS_FACESIZE, (float)GRPENVMAPPASS_FACESIZE);
  viewport->SetPosition(0.0f, 0.0f);
  viewport->SetSize(1.0f, 1.0f);
  viewport->SetProjection(GRPPROJECTIONTYPE_FRUSTUM);
  viewport->SetPlanes(0.000001f, 100000.0f);
  viewport->SetFieldOfView(90.0f);
  viewport->UpdateProjection();

  if (!CreateCamera(false)) return false;
  // This is only a first placement from the local position; OnIteration moves the camera to the
  // node's world position before every face.
  const GRPVECTOR* position = node->GetPosition();
  camera->SetPosition(position->x, position->y, position->z);
  camera->SetFov(90.0f);
  camera->SetViewport(viewport);
  // The render target is taken from the camera only after this succeeds, so a failure leaves
  // rendertarget null and Draw skips the pass.
  if (!camera->CreateDiffuseRenderTexture(GRPENVMAPPASS_FACESIZE, GRPENVMAPPASS_FACESIZE)) return false;
  rendertarget = camera->GetRenderTarget();
  return true;
}

bool GRPENVMAPPASS::Draw()
{
  if (!rendertarget) return true;
  return GRPPASS::Draw();
}

void GRPENVMAPPASS::OnIteration()
{
  if (!camera || !node) return;
  const GRPVECTOR position = node->GetWorldPosition();
  camera->SetPosition(position.x, position.y, position.z);
  if (viewport) viewport->UpdateProjection();
  float x = 0.0f, y = 0.0f, z = 0.0f;
  // An iteration outside 0..5 leaves the camera at its previous rotation.
  if (GetCameraRotation(currentiteration, x, y, z)) camera->SetRotation(x, y, z);
  camera->UpdateLocalMatrix();
  camera->UpdateTarget();
}

void GRPENVMAPPASS::Begin()
{
  if (rendertarget) rendertarget->Bind(currentiteration);
  GRPPASS::Begin();
}

void GRPENVMAPPASS::End()
{
  GRPPASS::End();
  if (rendertarget) rendertarget->Unbind();
}
