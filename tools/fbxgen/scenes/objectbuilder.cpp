// Scenes of the object-builder test (25).
#include <cmath>

#include "FBXGenScenes.h"

namespace fbxgen
{

namespace
{

// The object-builder test names this scene without loading it: one box with
// a camera.
SCENE BuildObj1(const OPTIONS&)
{
  SCENE scene;
  scene.defaultcamera = "Camera01";
  int material = scene.AddMaterial(Material("Obj1Mat", {0.8, 0.6, 0.2}));
  MODEL box = Model("Obj1", MODELKIND_MESH, -1, {0, 0, 0});
  box.mesh = scene.AddMesh(MakeBox("Obj1", 1, 1, 1));
  box.material = material;
  scene.AddModel(box);
  scene.AddModel(Model("Camera01", MODELKIND_CAMERA, -1, {0, 2, 5}));
  return scene;
}

const SCENEREGISTRAR registrar({
    {"obj1", "object-builder test: one box the test names but does not load", BuildObj1},
});

}  // namespace

}  // namespace fbxgen
