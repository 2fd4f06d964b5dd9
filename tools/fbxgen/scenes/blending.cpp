// Scenes of the blending test (15).
#include "FBXGenScenes.h"

namespace fbxgen
{

namespace
{

// The blending test's scene: a textured backdrop "Plane" standing across the
// view, and in front of it a red and a green panel that overlap at the
// centre of the view (the green one further back), seen by a camera on the
// z axis looking at the origin, lit by a point light.
SCENE BuildTestBlending(const OPTIONS&)
{
  SCENE scene;
  scene.defaultcamera = "Camera01";
  int backdrop = scene.AddTexture({"Backdrop", "backdrop.tga", 8, 8, {0.2, 0.2, 0.25}, {0.2, 0.2, 0.25}});
  int planematerial = scene.AddMaterial(Material("PlaneMat", {1, 1, 1}, 1.0, backdrop));
  int red = scene.AddMaterial(Material("RedMat", {0.6, 0.05, 0.05}));
  int green = scene.AddMaterial(Material("GreenMat", {0.05, 0.6, 0.05}));
  int planemesh = scene.AddMesh(MakePlane("Plane", 80, 80, 2, 2));

  AddMeshModel(scene, "Plane", planemesh, planematerial, {0, 0, -10}, {90, 0, 0});
  // A mesh of its own each: a mesh shared between models is an instance,
  // which takes the first model's material in other readers.
  AddMeshModel(scene, "RedPanel", scene.AddMesh(MakeBox("RedPanel", 6, 6, 0.5)), red, {-2, 0, 0});
  AddMeshModel(scene, "GreenPanel", scene.AddMesh(MakeBox("GreenPanel", 6, 6, 0.5)), green, {2, 0, -3});
  AddAimed(scene, Camera("Camera01", {0, 0, 40}, 1.0, 500), {0, 0, 0});
  scene.AddModel(Light("Omni01", LIGHTTYPE_POINT, {0, 10, 30}, {1, 1, 1}, 100.0, 0));
  return scene;
}

const SCENEREGISTRAR registrar({
    {"testblending", "blending test: a textured backdrop Plane, a red and a green panel overlapping, camera, light",
     BuildTestBlending},
});

}  // namespace

}  // namespace fbxgen
