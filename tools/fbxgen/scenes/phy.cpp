// Scenes of the physics placeholder test (16).
#include "FBXGenScenes.h"

namespace fbxgen
{

namespace
{

// A green ground, a red ball resting on it and a blue crate, seen from the
// front, with a camera and a light.
SCENE BuildTestPhy(const OPTIONS&)
{
  SCENE scene;
  scene.defaultcamera = "Camera01";
  int ground = scene.AddMaterial(Material("Ground", {0.2, 0.7, 0.2}));
  int ball = scene.AddMaterial(Material("Ball", {0.9, 0.1, 0.1}));
  int crate = scene.AddMaterial(Material("Crate", {0.1, 0.2, 0.9}));
  MODEL floor = Model("Ground", MODELKIND_MESH, -1, {0, -1.5, 0});
  floor.mesh = scene.AddMesh(MakePlane("Ground", 20, 20, 2, 2));
  floor.material = ground;
  scene.AddModel(floor);
  MODEL sphere = Model("Ball", MODELKIND_MESH, -1, {-1.5, -0.5, 0});
  sphere.mesh = scene.AddMesh(MakeSphere("Ball", 1.0, 16, 8));
  sphere.material = ball;
  scene.AddModel(sphere);
  MODEL box = Model("Crate", MODELKIND_MESH, -1, {1.8, -0.5, 0}, {0, 30, 0});
  box.mesh = scene.AddMesh(MakeBox("Crate", 2, 2, 2));
  box.material = crate;
  scene.AddModel(box);
  scene.AddModel(Camera("Camera01", {0, 1.5, 10}, 0.5, 200));
  scene.AddModel(Light("Omni01", LIGHTTYPE_POINT, {3, 6, 8}, {1.0, 1.0, 1.0}, 100.0, 0));
  return scene;
}

const SCENEREGISTRAR registrar({
    {"testphy", "physics placeholder test: ground, ball and crate with a camera and a light", BuildTestPhy},
});

}  // namespace

}  // namespace fbxgen
