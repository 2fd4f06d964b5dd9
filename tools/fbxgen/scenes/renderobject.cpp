// Scenes of the render-object test (0): "ring.fbx", and the XML scene
// description "renderobject.xml" whose base layer holds eight boxes of
// eight colours in a row and whose layers 1 to 8 are animation-only files,
// each moving one box up and down in a stack of its own.
#include <string>

#include "FBXGenScenes.h"
#include "FBXGenXMLScene.h"

namespace fbxgen
{

namespace
{

const int BOXES = 8;

// The box colours, box 1 first: red, green, blue, yellow, magenta, cyan,
// orange and white.
const VEC3 COLOURS[BOXES] = {{0.9, 0.1, 0.1}, {0.1, 0.8, 0.1}, {0.1, 0.2, 0.9}, {0.9, 0.9, 0.1},
                             {0.9, 0.1, 0.9}, {0.1, 0.9, 0.9}, {1.0, 0.5, 0.0}, {0.95, 0.95, 0.95}};

std::string BoxName(int box) { return "Box0" + std::to_string(box); }

// Box k (1 to 8) stands at x = 3k - 13.5 on a row through the origin.
VEC3 BoxPlace(int box) { return {3.0 * box - 13.5, 0.0, 0.0}; }

// A gold torus standing upright behind the row, at the height the test
// lifts the XML scene to, so that both show in one view.
SCENE BuildRing(const OPTIONS&)
{
  SCENE scene;
  int material = scene.AddMaterial(Material("Gold", {0.85, 0.65, 0.15}));
  int mesh = scene.AddMesh(MakeTorus("Ring", 14.0, 0.8, 48, 12));
  AddMeshModel(scene, "Ring", mesh, material, {0, 61, -12}, {90, 0, 0});
  return scene;
}

// The base layer: the eight boxes, a camera and a light. The test lifts the
// object's root to y = 61, which carries the models; the camera keeps the
// place the file gives it, level with the lifted row. The layer's own stack
// moves only a null, so the boxes stand still while it plays.
SCENE BuildRenderObjectBase(const OPTIONS&)
{
  SCENE scene;
  scene.defaultcamera = "Camera01";
  for (int box = 1; box <= BOXES; box++)
  {
    // A geometry of its own for each box, as an exporter writes one per
    // model with its material.
    int mesh = scene.AddMesh(MakeBox(BoxName(box), 1.6, 1.6, 1.6));
    int material = scene.AddMaterial(Material("Colour0" + std::to_string(box), COLOURS[box - 1]));
    AddMeshModel(scene, BoxName(box), mesh, material, BoxPlace(box));
  }
  int anchor = scene.AddModel(Model("Anchor", MODELKIND_NULL, -1, {0, -5, 0}));
  scene.AddModel(Camera("Camera01", {0, 62, 30}, 1.0, 500));
  scene.AddModel(Light("Omni01", LIGHTTYPE_POINT, {0, 10, 30}, {1.0, 1.0, 1.0}, 100.0, 0));
  AddTake(scene, 2.0, "BaseLayer", Curves(CURVETARGET_MODEL, anchor, "Lcl Translation", "T", {"X", "Y", "Z"},
                                          {0.0, 2.0}, {{0, 0}, {-5, -4}, {0, 0}}));
  return scene;
}

// Layer k: animation only, box k rising by 2.5 units and back every two
// seconds.
SCENE BuildRenderObjectLayer(int box)
{
  SCENE scene;
  const VEC3 at = BoxPlace(box);
  int target = scene.AddModel(Model(BoxName(box), MODELKIND_NULL, -1, at));
  AddTake(scene, 2.0, "BaseLayer",
          Curves(CURVETARGET_MODEL, target, "Lcl Translation", "T", {"X", "Y", "Z"}, {0.0, 1.0, 2.0},
                 {{(float)at.x, (float)at.x, (float)at.x}, {0, 2.5f, 0}, {0, 0, 0}}));
  return scene;
}

XMLSCENE BuildRenderObject(const OPTIONS& options)
{
  XMLSCENE xml;
  xml.layers.push_back({"renderobject_base.fbx", BuildRenderObjectBase(options)});
  std::string definitions = "    <definition name=\"BASE\" value=\"0\"/>\n";
  std::string layers =
      "    <layer file=\"renderobject_base.fbx\" id=\"BASE\" status=\"true\" flags=\"All\" loop=\"repeat\"/>\n";
  for (int box = 1; box <= BOXES; box++)
  {
    const std::string number = std::to_string(box);
    const std::string file = "renderobject_" + number + ".fbx";
    xml.layers.push_back({file, BuildRenderObjectLayer(box)});
    definitions += "    <definition name=\"STACK" + number + "\" value=\"" + number + "\"/>\n";
    layers += "    <layer file=\"" + file + "\" id=\"STACK" + number + "\" flags=\"Animation\" loop=\"repeat\"/>\n";
  }
  xml.document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<scene>\n  <head>\n    <title>Render object</title>\n"
                 "    <author>vantrel-fbxgen</author>\n  </head>\n  <definitions>\n" +
                 definitions + "  </definitions>\n  <layers>\n" + layers + "  </layers>\n</scene>\n";
  return xml;
}

const SCENEREGISTRAR registrar({
    {"ring", "render-object test: an upright gold torus", BuildRing},
    {"renderobject_base", "render-object test: eight coloured boxes, camera and light", BuildRenderObjectBase},
    {"renderobject_3", "render-object test: the layer moving the third box (animation only)", 
     [](const OPTIONS&) { return BuildRenderObjectLayer(3); }},
});

const XMLSCENEREGISTRAR xmlregistrar({
    {"renderobject", "render-object test: renderobject.xml with its base layer and eight one-box layers",
     BuildRenderObject},
});

}  // namespace

}  // namespace fbxgen
