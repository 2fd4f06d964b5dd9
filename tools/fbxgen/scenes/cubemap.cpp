// Scenes of the cube-map test (20).
#include "FBXGenScenes.h"

namespace fbxgen
{

namespace
{

// The cube-map test's scene: a sphere at the origin, a camera on the -x
// side looking along +x at it, and a point light.
SCENE BuildTestCubeMap(const OPTIONS&)
{
  SCENE scene;
  scene.defaultcamera = "Camera01";
  int grey = scene.AddMaterial(Material("SphereMat", {0.8, 0.8, 0.8}));
  AddMeshModel(scene, "Sphere01", scene.AddMesh(MakeSphere("Sphere01", 2, 32, 16)), grey);
  AddAimed(scene, Camera("Camera01", {-20, 0, 0}, 1.0, 500), {0, 0, 0});
  scene.AddModel(Light("Omni01", LIGHTTYPE_POINT, {-10, 10, 0}, {1, 1, 1}, 100.0, 0));
  return scene;
}

const SCENEREGISTRAR registrar({
    {"testcubemap", "cube-map test: a sphere at the origin, a camera looking along +x at it, a light",
     BuildTestCubeMap},
});

}  // namespace

}  // namespace fbxgen
