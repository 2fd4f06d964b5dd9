// Scenes of the multi-render test (14).
#include "FBXGenScenes.h"

namespace fbxgen
{

namespace
{

// The multi-render test's scene: a floor with a red, a green, a blue and a
// yellow box of four sizes around the origin; five cameras around the origin looking at it
// (in front, to the right, behind, to the left and from above) and a point
// light.
SCENE BuildTestMultirender(const OPTIONS&)
{
  SCENE scene;
  scene.defaultcamera = "Camera01";
  int floormaterial = scene.AddMaterial(Material("FloorMat", {0.5, 0.5, 0.5}));
  int floormesh = scene.AddMesh(MakePlane("Floor", 60, 60, 2, 2));
  AddMeshModel(scene, "Floor", floormesh, floormaterial, {0, -2, 0});
  // Boxes of four sizes in no symmetric order: each camera sees another
  // picture.
  const struct
  {
    const char* name;
    VEC3 colour, size, position;
  } boxes[] = {{"RedBox", {0.9, 0.1, 0.1}, {4, 4, 4}, {6, 0, 0}},
               {"GreenBox", {0.1, 0.9, 0.1}, {3, 8, 3}, {0, 2, 6}},
               {"BlueBox", {0.1, 0.1, 0.9}, {2, 2, 2}, {-7, -1, -2}},
               {"YellowBox", {0.9, 0.9, 0.1}, {6, 2, 6}, {-2, -1, -8}}};
  for (const auto& box : boxes)
    AddMeshModel(scene, box.name, scene.AddMesh(MakeBox(box.name, box.size.x, box.size.y, box.size.z)),
                 scene.AddMaterial(Material(std::string(box.name) + "Mat", box.colour)), box.position);
  const struct
  {
    const char* name;
    VEC3 position;
  } cameras[] = {{"Camera01", {0, 12, 30}},
                 {"Camera02", {30, 12, 0}},
                 {"Camera03", {0, 12, -30}},
                 {"Camera04", {-30, 12, 0}},
                 {"Camera05", {0, 35, 5}}};
  for (const auto& camera : cameras) AddAimed(scene, Camera(camera.name, camera.position, 1.0, 500), {0, 0, 0});
  // A dim light: the test multiplies its intensity by 100.
  scene.AddModel(Light("Omni01", LIGHTTYPE_POINT, {25, 40, 30}, {1, 1, 1}, 1.0, 0));
  return scene;
}

const SCENEREGISTRAR registrar({
    {"testmultirender", "multi-render test: four coloured boxes round the origin on a floor, five cameras, a light",
     BuildTestMultirender},
});

}  // namespace

}  // namespace fbxgen
