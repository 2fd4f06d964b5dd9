// Scenes of the text animation test (27).
#include "FBXGenScenes.h"

namespace fbxgen
{

namespace
{

// The text animation test's scene: a dark backdrop facing the camera and
// three columns of counter places, red, yellow and green from the left. Each
// column has a null for the thousands counter at the top ("Point_<name>")
// and one for the last digits at the bottom ("Point_<name>_dec"). A
// counter's reels are strips of eleven digits that slide up and down behind
// the counters' shared stencil window, so the two rows stand further apart
// than a strip is long (no strip reaches another counter's window). The
// nulls are scaled so that the digits, a fifth of a unit tall, show a dozen
// pixels high. A magenta locator box stands on each place; the test hides
// them, so none may show. The camera looks straight along -z at the centre.
SCENE BuildTextAnimation(const OPTIONS&)
{
  SCENE scene;
  scene.defaultcamera = "Camera01";
  int backdropmaterial = scene.AddMaterial(Material("Backdrop", {0.12, 0.12, 0.16}));
  int locatormaterial = scene.AddMaterial(Material("Locator", {1.0, 0.0, 1.0}));
  int backdropmesh = scene.AddMesh(MakePlane("Backdrop", 400, 300, 2, 2));
  int locatormesh = scene.AddMesh(MakeBox("Locator", 4, 4, 4));

  MODEL backdrop = Model("Backdrop", MODELKIND_MESH, -1, {0, 0, -30}, {90, 0, 0});
  backdrop.mesh = backdropmesh;
  backdrop.material = backdropmaterial;
  scene.AddModel(backdrop);

  struct ROW
  {
    const char* name;
    double x;
  };
  const ROW columns[] = {{"jackpot", -45}, {"minijackpot", 0}, {"microjackpot", 45}};
  const double scale = 20.0;
  for (const ROW& column : columns)
  {
    for (int dec = 0; dec < 2; dec++)
    {
      std::string suffix = std::string(column.name) + (dec ? "_dec" : "");
      VEC3 at{column.x, dec ? -35.0 : 35.0, 0.0};
      scene.AddModel(Model("Point_" + suffix, MODELKIND_NULL, -1, at, {}, {scale, scale, scale}));
      MODEL locator = Model("loc_" + suffix, MODELKIND_MESH, -1, at);
      locator.mesh = locatormesh;
      locator.material = locatormaterial;
      scene.AddModel(locator);
    }
  }

  MODEL camera = Camera("Camera01", {0, 0, 150}, 1.0, 1000);
  camera.camera.interest = {0, 0, 0};
  scene.AddModel(camera);
  scene.AddModel(Light("Omni01", LIGHTTYPE_POINT, {0, 20, 150}, {1.0, 1.0, 1.0}, 100.0, 0));
  return scene;
}

const SCENEREGISTRAR registrar({
    {"textanimation", "text animation test: backdrop, three columns of counter nulls with hidden locator boxes", BuildTextAnimation},
});

}  // namespace

}  // namespace fbxgen
