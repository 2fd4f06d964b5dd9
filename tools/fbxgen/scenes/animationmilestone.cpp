// Scenes of the animation milestone test (5).
#include <cmath>
#include <string>

#include "FBXGenScenes.h"

namespace fbxgen
{

namespace
{

// The milestone test's scene: a wheel of eleven coloured wedges
// ("Quesito_1" to "Quesito_11", boxes on the null "Rueda") that turns once
// over the 90 frames of the stack, and a twelfth wedge "Quesito_12" that
// stands still to the right of the wheel, textured with a bright checker
// (the test gives it a program that fades its texture). A camera looks
// along -z at the wheel; a point light in front.
SCENE BuildTestMilestone(const OPTIONS&)
{
  SCENE scene;
  scene.defaultcamera = "Camera01";
  int checker = scene.AddTexture({"QuesitoTex", "quesito.tga", 8, 8, {1.0, 0.85, 0.2}, {1.0, 0.55, 0.1}});
  int texturedmaterial = scene.AddMaterial(Material("QuesitoMat12", {1, 1, 1}, 1.0, checker));
  int backdropmaterial = scene.AddMaterial(Material("Backdrop", {0.2, 0.2, 0.25}));
  int backdropmesh = scene.AddMesh(MakePlane("Backdrop", 300, 300, 2, 2));

  MODEL backdrop = Model("Backdrop", MODELKIND_MESH, -1, {0, 0, -20}, {90, 0, 0});
  backdrop.mesh = backdropmesh;
  backdrop.material = backdropmaterial;
  scene.AddModel(backdrop);

  int wheel = scene.AddModel(Model("Rueda", MODELKIND_NULL, -1, {-25, 0, 0}));
  const double pi = 3.14159265358979323846;
  for (int i = 1; i <= 11; i++)
  {
    double angle = (i - 1) * 360.0 / 11.0;
    double hue = (i - 1) / 11.0;
    VEC3 colour{0.5 + 0.5 * std::cos(2 * pi * hue), 0.5 + 0.5 * std::cos(2 * pi * (hue - 1.0 / 3)),
                0.5 + 0.5 * std::cos(2 * pi * (hue - 2.0 / 3))};
    int material = scene.AddMaterial(Material("QuesitoMat" + std::to_string(i), colour));
    double r = 22.0, a = angle * pi / 180.0;
    MODEL wedge = Model("Quesito_" + std::to_string(i), MODELKIND_MESH, wheel, {r * std::sin(a), r * std::cos(a), 0},
                        {0, 0, -angle});
    // One mesh per wedge: a mesh shared by models carries one material.
    wedge.mesh = scene.AddMesh(MakeBox("Quesito_" + std::to_string(i), 8, 14, 4));
    wedge.material = material;
    scene.AddModel(wedge);
  }
  MODEL twelve = Model("Quesito_12", MODELKIND_MESH, -1, {40, 0, 0}, {}, {2.5, 2.0, 1.0});
  twelve.mesh = scene.AddMesh(MakeBox("Quesito_12", 8, 14, 4));
  twelve.material = texturedmaterial;
  scene.AddModel(twelve);

  MODEL camera = Camera("Camera01", {0, 0, 150}, 1.0, 1000);
  camera.camera.interest = {0, 0, 0};
  scene.AddModel(camera);
  scene.AddModel(Light("Omni01", LIGHTTYPE_POINT, {0, 0, 120}, {1.0, 1.0, 1.0}, 100.0, 0));

  // 90 frames at 30 frames per second: one turn of the wheel.
  AddTake(scene, 3.0, "BaseLayer",
          Curves(CURVETARGET_MODEL, wheel, "Lcl Rotation", "R", {"X", "Y", "Z"}, {0.0, 1.5, 3.0},
                 {{0, 0, 0}, {0, 0, 0}, {0, -180, -360}}));
  return scene;
}

const SCENEREGISTRAR registrar({
    {"testmilestone", "milestone test: a turning wheel of eleven wedges and a still textured wedge Quesito_12",
     BuildTestMilestone},
});

}  // namespace

}  // namespace fbxgen
