// Scenes of the LED test (12).
#include <cmath>

#include "FBXGenScenes.h"

namespace fbxgen
{

namespace
{

// The LED test's scene: the contour of an LED strip (a torus) whose
// material recolours itself over the stack, with a camera and a light.
SCENE BuildLedControl(const OPTIONS&)
{
  SCENE scene;
  scene.defaultcamera = "Camera01";
  int material = scene.AddMaterial(Material("LedContour2", {1.0, 0.5, 0.25}));
  int mesh = scene.AddMesh(MakeTorus("LedContour2", 2.0, 0.4, 24, 8));
  MODEL contour = Model("LedContour2", MODELKIND_MESH, -1, {0, 0, 0}, {90, 0, 0});
  contour.mesh = mesh;
  contour.material = material;
  scene.AddModel(contour);

  MODEL camera = Camera("Camera01", {0, 2, 10}, 0.5, 100);
  scene.AddModel(camera);
  scene.AddModel(Light("Omni01", LIGHTTYPE_POINT, {4, 6, 6}, {1.0, 1.0, 1.0}, 100.0, 0));

  std::vector<double> keys = {0.0, 1.0, 2.0};
  AddTake(scene, 2.0, "", Curves(CURVETARGET_MATERIAL, material, "DiffuseColor", "DiffuseColor", {"R", "G", "B"}, keys,
                               {{1.0f, 0.0f, 1.0f}, {0.5f, 1.0f, 0.5f}, {0.25f, 0.5f, 0.25f}}));
  return scene;
}

const SCENEREGISTRAR registrar({
    {"ledcontrol", "LED test: the contour LedContour2 whose material recolours itself", BuildLedControl},
});

}  // namespace

}  // namespace fbxgen
