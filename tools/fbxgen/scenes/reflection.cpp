// Scenes of the reflection test (23).
#include "FBXGenScenes.h"

namespace fbxgen
{

namespace
{

// The reflection test's scene: the grey floor "Plane001" at y = 0 (the
// mirror) with a red box standing above it and a green one off to the side,
// a camera above and in front looking at the origin, and a point light.
SCENE BuildTestReflection(const OPTIONS&)
{
  SCENE scene;
  scene.defaultcamera = "Camera01";
  int grey = scene.AddMaterial(Material("MirrorMat", {0.3, 0.3, 0.35}));
  int red = scene.AddMaterial(Material("RedMat", {0.9, 0.1, 0.1}));
  int green = scene.AddMaterial(Material("GreenMat", {0.1, 0.9, 0.1}));
  AddMeshModel(scene, "Plane001", scene.AddMesh(MakePlane("Plane001", 40, 40, 2, 2)), grey);
  AddMeshModel(scene, "RedBox", scene.AddMesh(MakeBox("RedBox", 3, 3, 3)), red, {0, 3, 0});
  AddMeshModel(scene, "GreenBox", scene.AddMesh(MakeBox("GreenBox", 3, 3, 3)), green, {8, 3, -6});
  AddAimed(scene, Camera("Camera01", {0, 8, 25}, 1.0, 500), {0, 0, 0});
  scene.AddModel(Light("Omni01", LIGHTTYPE_POINT, {0, 20, 20}, {1, 1, 1}, 100.0, 0));
  return scene;
}

const SCENEREGISTRAR registrar({
    {"testreflection", "reflection test: the mirror floor Plane001, a red and a green box above it, camera, light",
     BuildTestReflection},
});

}  // namespace

}  // namespace fbxgen
