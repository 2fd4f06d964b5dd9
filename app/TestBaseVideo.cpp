/*
 * Sets up the video test: IniResources adds a second scene with a window-filling perspective
 * viewport to the renderer and makes the player for the application's screen, renderer and sound
 * factory; Update drives the player and starts the file again whenever it is not playing;
 * EndResources ends and frees the player.
 */
#include "TestBaseVideo.h"

#include <new>

#include "GRPApplication.h"
#include "Sound/SNDFactory.h"
#include "base/XPath.h"
#include "base/XPathsManager.h"
#include "graphic/render/GRPRenderer.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPViewport.h"
#include "video/VIDEOPlayer.h"

bool TESTBASEVIDEO::IniResources()
{
  if (!owner) return false;
  SetResourceLocation(TESTBASEVIDEO_FOLDER);

  GRPSCENE* scene = new (std::nothrow) GRPSCENE(owner->GetScreen());
  if (!scene) return false;
  scene->CreateViewport(GRPSCENE_SETUP_ALL);
  GRPVIEWPORT* viewport = scene->GetViewport();
  if (!viewport)
  {
    // Each failure before AddScene succeeds deletes the scene, because nothing else holds it yet.
    delete scene;
    return false;
  }
  viewport->SetSize(1.0f, 1.0f);
  viewport->SetPosition(0.0f, 0.0f);
  viewport->SetProjection(GRPPROJECTIONTYPE_FRUSTUM);
  viewport->UpdatePerspective();
  viewport->UpdateProjection();
  // After the main scene: the renderer's second scene, the one the codec
  // draws into, drawn after the main one every frame.
  if (!owner->GetRenderer() || !owner->GetRenderer()->AddScene(scene))
  {
    delete scene;
    return false;
  }

  player = new (std::nothrow) VIDEOPLAYER();
  if (!player) return false;
  player->Ini(owner->GetScreen(), owner->GetRenderer(), SNDFACTORY::GetInstance());
  player->SetScaleMode(2);
  return true;
}

bool TESTBASEVIDEO::Update()
{
  if (!player) return true;
  player->Update();
  if (player->IsPlaying()) return true;
  // The first start also comes from here, since IniResources never calls Play.
  XPATH path;
  path.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 1, TESTBASEVIDEO_FILE);
  player->Play(path);
  return true;
}

bool TESTBASEVIDEO::EndResources()
{
  if (!player) return true;
  // When End fails, the player is kept and false is returned.
  if (!player->End()) return false;
  delete player;
  player = nullptr;
  return true;
}
