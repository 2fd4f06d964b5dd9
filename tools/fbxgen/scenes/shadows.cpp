// Scenes of the shadow test (17) and the environment-mapping test (31),
// which share the "shadows" folder.
#include "FBXGenScenes.h"

namespace fbxgen
{

namespace
{

// The shadow test's scene: a white textured floor, a textured box floating
// above the origin (the caster), a spot light high above aimed at the
// origin (its target gives it the directional shadow pass), and a camera
// in front and above looking at the origin, so the middle of the view is
// the floor under the box.
SCENE BuildOmni(const OPTIONS&)
{
  SCENE scene;
  scene.defaultcamera = "Camera01";
  int white = scene.AddTexture({"White", "white.tga", 8, 8, {1, 1, 1}, {1, 1, 1}});
  int grey = scene.AddTexture({"Grey", "grey.tga", 8, 8, {0.6, 0.6, 0.6}, {0.6, 0.6, 0.6}});
  int floormaterial = scene.AddMaterial(Material("FloorMat", {1, 1, 1}, 1.0, white));
  int boxmaterial = scene.AddMaterial(Material("CasterMat", {1, 1, 1}, 1.0, grey));
  AddMeshModel(scene, "Floor", scene.AddMesh(MakePlane("Floor", 100, 100, 4, 4)), floormaterial);
  AddMeshModel(scene, "Caster", scene.AddMesh(MakeBox("Caster", 8, 2, 8)), boxmaterial, {0, 12, 0});
  AddAimed(scene, Camera("Camera01", {0, 30, 40}, 1.0, 500), {0, 0, 0});
  AddAimed(scene, Light("Spot01", LIGHTTYPE_SPOT, {5, 50, 5}, {1, 1, 1}, 100.0, 0), {0, 0, 0});
  return scene;
}

// The environment-mapping test's scene: the sphere "EnvMap" at the origin
// among six boxes of six colours, one on each side of it along the axes,
// a camera in front looking at the sphere and a point light.
SCENE BuildEnvMap(const OPTIONS&)
{
  SCENE scene;
  scene.defaultcamera = "Camera01";
  int chrome = scene.AddMaterial(Material("EnvMapMat", {0.8, 0.8, 0.8}));
  AddMeshModel(scene, "EnvMap", scene.AddMesh(MakeSphere("EnvMap", 3, 32, 16)), chrome);
  const struct
  {
    const char* name;
    VEC3 colour, position;
  } boxes[] = {{"RightBox", {0.9, 0.1, 0.1}, {12, 0, 0}},  {"LeftBox", {0.1, 0.9, 0.1}, {-12, 0, 0}},
               {"TopBox", {0.1, 0.1, 0.9}, {0, 12, 0}},    {"BottomBox", {0.9, 0.9, 0.1}, {0, -12, 0}},
               {"FrontBox", {0.9, 0.1, 0.9}, {0, 0, 12}}, {"BackBox", {0.1, 0.9, 0.9}, {0, 0, -12}}};
  for (const auto& box : boxes)
    AddMeshModel(scene, box.name, scene.AddMesh(MakeBox(box.name, 6, 6, 6)), scene.AddMaterial(Material(std::string(box.name) + "Mat", box.colour)),
                 box.position);
  AddAimed(scene, Camera("Camera01", {0, 0, 8}, 0.5, 500), {0, 0, 0});
  scene.AddModel(Light("Omni01", LIGHTTYPE_POINT, {0, 0, 0}, {1, 1, 1}, 100.0, 0));
  return scene;
}

const SCENEREGISTRAR registrar({
    {"omni", "shadow test: a floor, a box floating above it, a spot light aimed down, camera", BuildOmni},
    {"envmap", "environment-mapping test: the sphere EnvMap among six coloured boxes, camera, light", BuildEnvMap},
});

}  // namespace

}  // namespace fbxgen
