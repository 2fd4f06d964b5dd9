// Scenes of the console test (6).
#include <cmath>

#include "FBXGenScenes.h"

namespace fbxgen
{

namespace
{

// The console test's model: a cube that turns about its vertical axis and
// nods about x over a four-second stack, with a camera and a light; it
// stands in the upper-left quarter of the view, clear of the console's
// lower-left quarter.
SCENE BuildTestCube(const OPTIONS&)
{
  SCENE scene;
  scene.defaultcamera = "Camera01";
  int material = scene.AddMaterial(Material("CubeMat", {0.2, 0.6, 0.9}));
  int mesh = scene.AddMesh(MakeBox("Cube01", 1.5, 1.5, 1.5));
  MODEL cube = Model("Cube01", MODELKIND_MESH, -1, {-2.5, 1.8, 0}, {20, 0, 0});
  cube.mesh = mesh;
  cube.material = material;
  int cubemodel = scene.AddModel(cube);

  MODEL camera = Camera("Camera01", {0, 0, 12}, 0.5, 200);
  scene.AddModel(camera);
  scene.AddModel(Light("Omni01", LIGHTTYPE_POINT, {4, 6, 8}, {1.0, 1.0, 1.0}, 100.0, 0));

  const std::vector<double> keys = {0.0, 1.0, 2.0, 3.0, 4.0};
  AddTake(scene, 4.0, "BaseLayer", Curves(CURVETARGET_MODEL, cubemodel, "Lcl Rotation", "R", {"X", "Y", "Z"}, keys,
                               {{20, 35, 20, 5, 20}, {0, 90, 180, 270, 360}, {0, 0, 0, 0, 0}}));
  return scene;
}

const SCENEREGISTRAR registrar({
    {"testcube", "console test: a turning cube with a camera and a light", BuildTestCube},
});

}  // namespace

}  // namespace fbxgen
