// Scenes of the font test (1).
#include <cmath>

#include "FBXGenScenes.h"

namespace fbxgen
{

namespace
{

// The font test's scene: a grey floor with a plinth whose top carries the
// null Point003, on which the test stands its text; a camera at the height
// of that node, looking straight along -z at it (so the node is drawn at the
// centre of the window); a point light in front; and a small box off to the
// side that turns over the one stack.
SCENE BuildTestFonts(const OPTIONS&)
{
  SCENE scene;
  scene.defaultcamera = "Camera01";
  int floormaterial = scene.AddMaterial(Material("FloorMat", {0.35, 0.35, 0.4}));
  int plinthmaterial = scene.AddMaterial(Material("PlinthMat", {0.3, 0.45, 0.5}));
  int boxmaterial = scene.AddMaterial(Material("BoxMat", {0.1, 0.3, 0.8}));
  int floormesh = scene.AddMesh(MakePlane("Floor", 200, 200, 2, 2));
  int plinthmesh = scene.AddMesh(MakeBox("Plinth", 40, 20, 10));
  int boxmesh = scene.AddMesh(MakeBox("Box01", 8, 8, 8));

  MODEL floor = Model("Floor", MODELKIND_MESH, -1, {0, 0, 0});
  floor.mesh = floormesh;
  floor.material = floormaterial;
  scene.AddModel(floor);
  MODEL plinth = Model("Plinth", MODELKIND_MESH, -1, {0, 10, 0});
  plinth.mesh = plinthmesh;
  plinth.material = plinthmaterial;
  scene.AddModel(plinth);
  scene.AddModel(Model("Point003", MODELKIND_NULL, -1, {0, 20, 0}));
  MODEL box = Model("Box01", MODELKIND_MESH, -1, {-60, 4, -20});
  box.mesh = boxmesh;
  box.material = boxmaterial;
  int boxmodel = scene.AddModel(box);

  MODEL camera = Camera("Camera01", {0, 20, 120}, 1.0, 1000);
  camera.camera.interest = {0, 20, 0};
  scene.AddModel(camera);
  scene.AddModel(Light("Omni01", LIGHTTYPE_POINT, {0, 50, 100}, {1.0, 1.0, 1.0}, 100.0, 0));

  AddTake(scene, 2.0, "BaseLayer", Curves(CURVETARGET_MODEL, boxmodel, "Lcl Rotation", "R", {"X", "Y", "Z"}, {0.0, 2.0},
                               {{0, 0}, {0, 180}, {0, 0}}));
  return scene;
}

const SCENEREGISTRAR registrar({
    {"testfonts", "font test: floor, plinth, the null Point003 the text stands on, camera, light, a turning box", BuildTestFonts},
});

}  // namespace

}  // namespace fbxgen
