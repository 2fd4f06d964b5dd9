/*
 * Shows one loaded scene through four cameras at once and keeps a window-sized render target that
 * a key can fill and write to a file. IniResources loads the scene and gives the main pass camera
 * 1 and the scene's current viewport. It then makes three more passes, each with its own viewport
 * and camera 2, 3 or 4, drawing the main pass's elements. Last it builds an RGBA texture
 * registered in the material library, a full-window viewport and the render target that uses the
 * texture. Update maps keys to main-pass cameras and to DumpFrame; EndResources takes the views
 * off the screen and deletes what the test owns.
 */
#include "TestBaseMultiRender.h"

#include <new>

#include "GRPApplication.h"
#include "base/XDebugCtrl.h"
#include "graphic/images/GRPBitmap.h"
#include "graphic/images/GRPFactory.h"
#include "graphic/render/GRPPass.h"
#include "graphic/render/GRPRenderTarget.h"
#include "graphic/render/GRPRenderer.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPScreen.h"
#include "graphic/render/GRPTexture.h"
#include "graphic/render/GRPViewport.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPLight.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPObject.h"

namespace
{

// A quarter of the window showing a scene camera, following the screen.
void PlaceView(GRPVIEWPORT* viewport, GRPSCREEN* screen, float x, float y, float size, int camera)
{
  // UpdateProjection is called only after the projection type, position and size are set, so it
  // works from the final rectangle.
  viewport->SetProjection(GRPPROJECTIONTYPE_FRUSTUM);
  viewport->SetPosition(x, y);
  viewport->SetSize(size, size);
  viewport->UpdateProjection();
  viewport->SetCameraIndex(camera);
  // Without a screen the viewport is still set up, but it is not registered anywhere.
  if (screen) screen->AddViewport(viewport);
}

}  // namespace

bool TESTBASEMULTIRENDER::IniResources()
{
  GRPSCENE* scene = MainScene();
  GRPSCREEN* screen = owner ? owner->GetScreen() : nullptr;
  if (!scene || !screen) return false;
  GRPOBJECT* object = LoadTestScene(u"multirender", TESTBASEMULTIRENDER_SCENE);
  if (!object) return false;
  scene->AddObject(object);

  XVECTOR<GRPCAMERA*>* cameras = scene->GetCameras();
  // Indices 1 to 4 are read below (and key 1 reads index 0), so Get(4) needs at least five
  // cameras.
  if (cameras->GetSize() < 5) return MissingInScene(u"scene cameras 1 to 4");
  GRPLIGHT* light = LastLight(scene->GetLights());
  if (!light) return MissingInScene(u"a light");
  GRPPASS* main = scene->GetCurrentPass();
  if (!main) return false;
  main->SetCamera(cameras->Get(1));

  // Each row gives a pass name, a camera index and the position handed to PlaceView; every view is
  // 0.5 wide and high, so these three and the current viewport at (0, 0) tile four quarters.
  const struct
  {
    const XCHAR* name;
    int camera;
    float x, y;
  } table[] = {{u"Cam1", 2, 0.5f, 0.0f}, {u"Cam2", 3, 0.5f, 0.5f}, {u"Cam3", 4, 0.0f, 0.5f}};
  GRPPASSMANAGER* manager = GRPPASSMANAGER::GetInstance();
  for (int c = 0; c < 3; c++)
  {
    const auto& view = table[c];
    GRPVIEWPORT* port = scene->NewViewport();
    GRPPASS* pass = (port && manager) ? manager->CreatePass(view.name, 101) : nullptr;
    if (!pass) return false;
    scene->AddPass(pass, false);
    pass->SetViewport(port);
    pass->SetCamera(cameras->Get((uint32_t)view.camera));
    // The new pass draws the main pass's elements, so no element needs to be added to it.
    pass->ShareElements(main);
    PlaceView(port, screen, view.x, view.y, 0.5f, view.camera);
    // Kept only so that EndResources can remove the viewport from the screen.
    views[c] = port;
  }
  // The scene's own viewport takes the remaining quarter and camera index 1, which matches the
  // main pass.
  if (GRPVIEWPORT* current = scene->GetViewport())
  {
    current->SetPosition(0.0f, 0.0f);
    current->SetSize(0.5f, 0.5f);
    current->SetCameraIndex(1);
  }

  // The render target: an RGBA texture of the window's size, registered as
  // "RenderTarget", attached to a frame buffer of its own.
  const int width = screen->GetWidth();
  const int height = screen->GetHeight();
  // A zero or negative window size gives no bitmap, and the start fails below.
  GRPBITMAP* bitmap = (grpfactory && width > 0 && height > 0)
                          ? grpfactory->CreateBitmap(width, height, GRPPROPERTYMODE_32_RGBA_8888)
                          : nullptr;
  GRPTEXTURE* texture = bitmap ? new (std::nothrow) GRPTEXTURE() : nullptr;
  if (!texture)
  {
    // Nothing has taken the bitmap yet, so it is deleted here.
    delete bitmap;
    return false;
  }
  texture->SetBitmap(bitmap, GRPTEXTURE_TYPE_COLOR);
  texture->SetName(u"RenderTarget");
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  if (!library || !library->Add(texture))
  {
    delete texture;
    return false;
  }
  // The full-window viewport is owned by the test and kept for EndResources.
  viewport = new (std::nothrow) GRPVIEWPORT();
  if (!viewport) return false;
  PlaceView(viewport, screen, 0.0f, 0.0f, 1.0f, 1);
  rendertarget = scene->CreateRenderTarget(width, height);
  if (!rendertarget) return false;
  rendertarget->Create(texture, GL_COLOR_ATTACHMENT0);
  // The target is unbound at once so that normal frames go to the window until DumpFrame binds it.
  rendertarget->Unbind();

  Observe(scene);
  scene->SelectCamera(object->GetActiveCamera());
  light->SetMultiplier(100.0f);
  object->PlayAll();
  return true;
}

bool TESTBASEMULTIRENDER::EndResources()
{
  GRPSCENE* scene = MainScene();
  GRPSCREEN* screen = owner ? owner->GetScreen() : nullptr;
  // Pointers are cleared so that a second call (the destructor calls this again) touches nothing
  // twice.
  for (GRPVIEWPORT*& view : views)
  {
    if (view && screen) screen->RemoveViewport(view);
    view = nullptr;
  }
  if (viewport)
  {
    if (screen) screen->RemoveViewport(viewport);
    delete viewport;
    viewport = nullptr;
  }
  if (rendertarget)
  {
    // The scene lists the target without deleting it: it leaves the list
    // before it goes.
    if (scene) scene->GetRenderTargets()->Delete(rendertarget);
    delete rendertarget;
    rendertarget = nullptr;
  }
  return true;
}

bool TESTBASEMULTIRENDER::DumpFrame(const XCHAR* path)
{
  GRPSCENE* scene = MainScene();
  if (!rendertarget || !scene) return false;
  // Between frames the window's back buffer holds nothing defined: the frame
  // is drawn again into the target, and read back from there.
  rendertarget->Bind(0);
  // Clear, Render and ReadPixels all run while the target is bound.
  if (GRPRENDERER* renderer = owner->GetRenderer()) renderer->Clear();
  scene->Render();
  const bool read = rendertarget->ReadPixels();
  // Unbinding happens before the result is checked, so the window gets drawing back even when
  // reading fails.
  rendertarget->Unbind();
  return read && rendertarget->SaveRaw(path);
}

bool TESTBASEMULTIRENDER::Update()
{
  GRPSCENE* scene = MainScene();
  if (!keyboard || !scene) return true;
  GRPPASS* main = scene->GetCurrentPass();
  // Button 40 + index selects camera index; for example, key 3 is button 42 and gives camera 2.
  for (int index = 0; index < 5; index++)
    if (KeyPressed(TESTBASEMULTIRENDER_BUTTON_1 + index) && main)
      main->SetCamera(scene->GetCameras()->Get((uint32_t)index));
  if (KeyPressed(TESTBASEMULTIRENDER_BUTTON_0)) DumpFrame(TESTBASEMULTIRENDER_DUMP);
  return true;
}
