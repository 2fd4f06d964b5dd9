// Scenes of the merged animation layers test (2).
#include "FBXGenScenes.h"

namespace fbxgen
{

namespace
{

// The models both files share: a floor, a red box on the left ("CajaA")
// and a blue box on the right ("CajaB").
struct SHARED
{
  int left, right;
};

SHARED AddSharedModels(SCENE& scene)
{
  int floormaterial = scene.AddMaterial(Material("SueloMat", {0.4, 0.4, 0.45}));
  int red = scene.AddMaterial(Material("Rojo", {0.9, 0.1, 0.1}));
  int blue = scene.AddMaterial(Material("Azul", {0.1, 0.2, 0.95}));
  int floormesh = scene.AddMesh(MakePlane("Suelo", 200, 100, 2, 2));
  // One mesh per box: a mesh shared by models carries one material.
  int leftmesh = scene.AddMesh(MakeBox("CajaA", 14, 14, 14));
  int rightmesh = scene.AddMesh(MakeBox("CajaB", 14, 14, 14));
  MODEL floor = Model("Suelo", MODELKIND_MESH, -1, {0, -7, 0});
  floor.mesh = floormesh;
  floor.material = floormaterial;
  scene.AddModel(floor);
  MODEL left = Model("CajaA", MODELKIND_MESH, -1, {-35, 0, 0});
  left.mesh = leftmesh;
  left.material = red;
  MODEL right = Model("CajaB", MODELKIND_MESH, -1, {35, 0, 0});
  right.mesh = rightmesh;
  right.material = blue;
  return {scene.AddModel(left), scene.AddModel(right)};
}

// File A: the models, a camera and a light; its own stack turns the left
// box only.
SCENE BuildMergeLayersA(const OPTIONS&)
{
  SCENE scene;
  scene.defaultcamera = "Camera01";
  SHARED shared = AddSharedModels(scene);
  MODEL camera = Camera("Camera01", {0, 30, 140}, 1.0, 1000);
  camera.camera.interest = {0, 0, 0};
  scene.AddModel(camera);
  scene.AddModel(Light("Omni01", LIGHTTYPE_POINT, {0, 60, 100}, {1.0, 1.0, 1.0}, 100.0, 0));
  AddTake(scene, 2.0, "BaseLayer",
          Curves(CURVETARGET_MODEL, shared.left, "Lcl Rotation", "R", {"X", "Y", "Z"}, {0.0, 1.0, 2.0},
                 {{0, 0, 0}, {0, 180, 360}, {0, 0, 0}}));
  return scene;
}

// File B: the same models, no camera or light; its stack moves the right
// box up and down, which nothing in file A does.
SCENE BuildMergeLayersB(const OPTIONS&)
{
  SCENE scene;
  SHARED shared = AddSharedModels(scene);
  AddTake(scene, 2.0, "MergedLayer",
          Curves(CURVETARGET_MODEL, shared.right, "Lcl Translation", "T", {"X", "Y", "Z"}, {0.0, 1.0, 2.0},
                 {{35, 35, 35}, {0, 30, 0}, {0, 0, 0}}));
  return scene;
}

const SCENEREGISTRAR registrar({
    {"mergelayersa", "merged layers test, file A: floor, two boxes, camera, light; its stack turns the left box",
     BuildMergeLayersA},
    {"mergelayersb", "merged layers test, file B: the same models; its stack moves the right box", BuildMergeLayersB},
});

}  // namespace

}  // namespace fbxgen
