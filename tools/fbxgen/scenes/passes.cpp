// Scenes of the passes test (21).
#include "FBXGenScenes.h"

namespace fbxgen
{

namespace
{

// The passes test's scene: the white "Teapot001" (a sphere) at the origin
// and a blue box beside it, two cameras looking at the origin (in front and
// from the side) and a point light.
SCENE BuildTestPasses(const OPTIONS&)
{
  SCENE scene;
  scene.defaultcamera = "Camera01";
  int white = scene.AddMaterial(Material("TeapotMat", {0.9, 0.9, 0.9}));
  int blue = scene.AddMaterial(Material("BoxMat", {0.1, 0.1, 0.9}));
  AddMeshModel(scene, "Teapot001", scene.AddMesh(MakeSphere("Teapot001", 0.5, 24, 12)), white);
  AddMeshModel(scene, "Box01", scene.AddMesh(MakeBox("Box01", 0.5, 0.5, 0.5)), blue, {1.2, 0, 0});
  AddAimed(scene, Camera("Camera01", {0, 0.5, 5}, 0.1, 100), {0, 0, 0});
  AddAimed(scene, Camera("Camera02", {4, 1, -3}, 0.1, 100), {0, 0, 0});
  scene.AddModel(Light("Omni01", LIGHTTYPE_POINT, {0, 5, 5}, {1, 1, 1}, 100.0, 0));
  return scene;
}

const SCENEREGISTRAR registrar({
    {"testpasses", "passes test: the sphere Teapot001, a blue box beside it, two cameras, a light", BuildTestPasses},
});

}  // namespace

}  // namespace fbxgen
