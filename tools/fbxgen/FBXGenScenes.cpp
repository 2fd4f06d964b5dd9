#include "FBXGenScenes.h"

#include <cmath>

#include "FBXGenWriter.h"

namespace fbxgen
{

namespace
{

MODEL Model(const std::string& name, int kind, int parent, VEC3 t = {}, VEC3 r = {}, VEC3 s = {1, 1, 1})
{
  MODEL model;
  model.name = name;
  model.kind = kind;
  model.parent = parent;
  model.translation = t;
  model.rotation = r;
  model.scaling = s;
  return model;
}

MATERIAL Material(const std::string& name, VEC3 diffuse, double opacity = 1.0, int texture = -1)
{
  MATERIAL material;
  material.name = name;
  material.diffuse = diffuse;
  material.ambient = {diffuse.x * 0.2, diffuse.y * 0.2, diffuse.z * 0.2};
  material.opacity = opacity;
  material.texture = texture;
  return material;
}

// A 45-degree camera with a 640 x 480 aspect.
MODEL Camera(const std::string& name, VEC3 position, double nearplane, double farplane)
{
  MODEL camera = Model(name, MODELKIND_CAMERA, -1, position);
  camera.camera.fieldofview = 45.0;
  camera.camera.aspectwidth = 640;
  camera.camera.aspectheight = 480;
  camera.camera.nearplane = nearplane;
  camera.camera.farplane = farplane;
  return camera;
}

// A light of the given kind, colour and intensity.
MODEL Light(const std::string& name, int type, VEC3 position, VEC3 colour, double intensity, int decay,
            VEC3 rotation = {})
{
  MODEL light = Model(name, MODELKIND_LIGHT, -1, position, rotation);
  light.light.type = type;
  light.light.colour = colour;
  light.light.intensity = intensity;
  light.light.decay = decay;
  return light;
}

// A curve node over a model or material property with one curve per
// channel, all keyed at the same times.
CURVENODE Curves(int targetkind, int target, const std::string& property, const std::string& word,
                 const std::vector<std::string>& channels, const std::vector<double>& seconds,
                 const std::vector<std::vector<float>>& values, int interpolation = INTERPOLATION_LINEAR)
{
  CURVENODE node;
  node.targetkind = targetkind;
  node.target = target;
  node.property = property;
  node.word = word;
  for (size_t c = 0; c < channels.size(); c++)
  {
    CURVE curve;
    curve.channel = channels[c];
    curve.seconds = seconds;
    curve.values = values[c];
    curve.interpolation = interpolation;
    node.curves.push_back(curve);
  }
  return node;
}

// The stack "Take 001" from 0 to stop seconds with one layer of one curve node.
void AddTake(SCENE& scene, double stop, const std::string& layername, const CURVENODE& node)
{
  STACK stack;
  stack.name = "Take 001";
  stack.start = 0.0;
  stack.stop = stop;
  LAYER layer;
  layer.name = layername;
  layer.nodes.push_back(node);
  stack.layers.push_back(layer);
  scene.stacks.push_back(stack);
}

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

// The console test's model: a cube that turns about its vertical axis and
// nods about x over a four-second stack, with a camera and a light; it
// stands in the upper-left quarter of the view, clear of the console's
// lower-left quarter.
SCENE BuildTestCube(const OPTIONS&)
{
  SCENE scene;
  scene.defaultcamera = "Camera01";
  int material = scene.AddMaterial(Material("CubeMat", {0.2, 0.6, 0.9}));
  int mesh = scene.AddMesh(MakeBox("Cube01", 1.5, 1.5, 1.5));
  MODEL cube = Model("Cube01", MODELKIND_MESH, -1, {-2.5, 1.8, 0}, {20, 0, 0});
  cube.mesh = mesh;
  cube.material = material;
  int cubemodel = scene.AddModel(cube);

  MODEL camera = Camera("Camera01", {0, 0, 12}, 0.5, 200);
  scene.AddModel(camera);
  scene.AddModel(Light("Omni01", LIGHTTYPE_POINT, {4, 6, 8}, {1.0, 1.0, 1.0}, 100.0, 0));

  const std::vector<double> keys = {0.0, 1.0, 2.0, 3.0, 4.0};
  AddTake(scene, 4.0, "BaseLayer", Curves(CURVETARGET_MODEL, cubemodel, "Lcl Rotation", "R", {"X", "Y", "Z"}, keys,
                               {{20, 35, 20, 5, 20}, {0, 90, 180, 270, 360}, {0, 0, 0, 0, 0}}));
  return scene;
}

// The renderer test's scene: a textured floor named Fondo under boxes, a
// sphere and a torus in a small hierarchy, an instance, a camera, a point
// and a directional light, a two-bone skinned column, a face with a blend
// shape, and one animation stack that moves, turns, scales, recolours, bends
// and morphs.
SCENE BuildBase(const OPTIONS&)
{
  SCENE scene;
  scene.defaultcamera = "Camera01";

  int floortexture = scene.AddTexture({"Fondo", "fondo.tga", 16, 16, {0.9, 0.9, 0.85}, {0.3, 0.35, 0.4}});
  int floormaterial = scene.AddMaterial(Material("FondoMat", {1, 1, 1}, 1.0, floortexture));
  int red = scene.AddMaterial(Material("Red", {0.8, 0.1, 0.1}));
  int glass = scene.AddMaterial(Material("Glass", {0.1, 0.7, 0.3}, 0.5));
  int blue = scene.AddMaterial(Material("Blue", {0.1, 0.2, 0.9}));
  int skin = scene.AddMaterial(Material("Skin", {0.9, 0.7, 0.5}));

  int floormesh = scene.AddMesh(MakePlane("Fondo", 40, 40, 4, 4));
  int boxmesh = scene.AddMesh(MakeBox("Box01", 2, 2, 2));
  int spheremesh = scene.AddMesh(MakeSphere("Sphere01", 1.0, 16, 8));
  int torusmesh = scene.AddMesh(MakeTorus("Torus01", 1.0, 0.3, 16, 8));
  int columnmesh = scene.AddMesh(MakeColumn("Column01", 0.6, 4.0, 0.6, 4));
  int facemesh = scene.AddMesh(MakeSphere("Face01", 0.8, 12, 6));

  MODEL floor = Model("Fondo", MODELKIND_MESH, -1, {0, -1, 0});
  floor.mesh = floormesh;
  floor.material = floormaterial;
  scene.AddModel(floor);

  int group = scene.AddModel(Model("Dummy01", MODELKIND_NULL, -1, {0, 0.5, 0}, {0, 15, 0}));
  MODEL box = Model("Box01", MODELKIND_MESH, group, {-3, 0, 0}, {0, 30, 0});
  box.mesh = boxmesh;
  box.material = red;
  int boxmodel = scene.AddModel(box);
  MODEL sphere = Model("Sphere01", MODELKIND_MESH, group, {0, 0, 0}, {}, {1.2, 1.2, 1.2});
  sphere.mesh = spheremesh;
  sphere.material = glass;
  int spheremodel = scene.AddModel(sphere);
  MODEL torus = Model("Torus01", MODELKIND_MESH, -1, {3, 0.5, 0}, {90, 0, 0});
  torus.mesh = torusmesh;
  torus.material = blue;
  int torusmodel = scene.AddModel(torus);
  MODEL instance = Model("Box02", MODELKIND_MESH, boxmodel, {0, 0, -3}, {10, 0, 0}, {0.5, 0.5, 0.5});
  instance.mesh = boxmesh;
  instance.material = red;
  scene.AddModel(instance);

  MODEL camera = Camera("Camera01", {0, 5, 15}, 0.5, 500);
  scene.AddModel(camera);

  scene.AddModel(Light("Omni01", LIGHTTYPE_POINT, {5, 8, 5}, {1.0, 0.9, 0.8}, 100.0, 0));
  scene.AddModel(Light("Sun01", LIGHTTYPE_DIRECTIONAL, {0, 10, 0}, {1.0, 1.0, 0.95}, 80.0, 2, {-45, 30, 0}));

  // A column over two bones: the lower two levels follow the first bone,
  // the middle level both, the upper two the second.
  MODEL column = Model("Column01", MODELKIND_MESH, -1, {6, -1, 0});
  column.mesh = columnmesh;
  column.material = skin;
  int columnmodel = scene.AddModel(column);
  int bone1 = scene.AddModel(Model("Bone01", MODELKIND_LIMB, -1, {6, -1, 0}));
  int bone2 = scene.AddModel(Model("Bone02", MODELKIND_LIMB, bone1, {0, 2, 0}));
  scene.models[bone1].limbsize = 2.0;
  scene.models[bone2].limbsize = 2.0;
  SKIN columnskin;
  columnskin.model = columnmodel;
  CLUSTER lower{bone1, {}, {}}, upper{bone2, {}, {}};
  for (int level = 0; level <= 4; level++)
    for (int k = 0; k < 4; k++)
    {
      int point = level * 4 + k;
      if (level <= 2)
      {
        lower.indices.push_back(point);
        lower.weights.push_back(level == 2 ? 0.5 : 1.0);
      }
      if (level >= 2)
      {
        upper.indices.push_back(point);
        upper.weights.push_back(level == 2 ? 0.5 : 1.0);
      }
    }
  columnskin.clusters = {lower, upper};
  scene.skins.push_back(columnskin);

  // A face whose upper points rise with the "Smile" channel.
  MODEL face = Model("Face01", MODELKIND_MESH, -1, {-6, 0.5, 0});
  face.mesh = facemesh;
  face.material = skin;
  int facemodel = scene.AddModel(face);
  BLENDSHAPE smile;
  smile.model = facemodel;
  smile.channel = "Smile";
  smile.percent = 25.0;
  const MESH& facegeometry = scene.meshes[facemesh];
  for (size_t p = 0; p < facegeometry.points.size(); p++)
    if (facegeometry.points[p].y > 0.1)
    {
      smile.indices.push_back((int)p);
      smile.offsets.push_back({0.0, 0.25 * facegeometry.points[p].y, 0.1});
    }
  scene.blendshapes.push_back(smile);

  STACK stack;
  stack.name = "Take 001";
  stack.start = 0.0;
  stack.stop = 2.0;
  LAYER layer;
  layer.name = "BaseLayer";
  const std::vector<double> keys = {0.0, 1.0, 2.0};
  layer.nodes.push_back(Curves(CURVETARGET_MODEL, boxmodel, "Lcl Translation", "T", {"X", "Y", "Z"}, keys,
                               {{-3, -3, -3}, {0, 2, 0}, {0, 0, 0}}));
  layer.nodes.push_back(Curves(CURVETARGET_MODEL, torusmodel, "Lcl Rotation", "R", {"X", "Y", "Z"}, keys,
                               {{90, 90, 90}, {0, 90, 180}, {0, 0, 0}}));
  layer.nodes.push_back(Curves(CURVETARGET_MODEL, spheremodel, "Lcl Scaling", "S", {"X", "Y", "Z"}, keys,
                               {{1.2f, 1.5f, 1.2f}, {1.2f, 0.8f, 1.2f}, {1.2f, 1.5f, 1.2f}}, INTERPOLATION_CUBIC));
  layer.nodes.push_back(Curves(CURVETARGET_MODEL, bone2, "Lcl Rotation", "R", {"X", "Y", "Z"}, keys,
                               {{0, 0, 0}, {0, 0, 0}, {0, -40, 0}}));
  layer.nodes.push_back(Curves(CURVETARGET_MATERIAL, blue, "DiffuseColor", "DiffuseColor", {"R", "G", "B"}, keys,
                               {{0.1f, 0.9f, 0.1f}, {0.2f, 0.2f, 0.2f}, {0.9f, 0.1f, 0.9f}}));
  layer.nodes.push_back(Curves(CURVETARGET_BLENDCHANNEL, 0, "DeformPercent", "DeformPercent", {"DeformPercent"}, keys,
                               {{25, 100, 0}}));
  stack.layers.push_back(layer);
  scene.stacks.push_back(stack);
  return scene;
}

// Many detailed spheres, each with its own geometry, material and a
// translation curve: tens of megabytes of FBX text for the load benchmark.
SCENE BuildLarge(const OPTIONS& options)
{
  auto build = [](int count) {
    SCENE scene;
    scene.application = "Maya";
    scene.vendor = "Autodesk";
    STACK stack;
    stack.name = "Take 001";
    stack.stop = 4.0;
    LAYER layer;
    layer.name = "BaseLayer";
    int side = (int)std::ceil(std::sqrt((double)count));
    for (int i = 0; i < count; i++)
    {
      std::string name = "Ball" + std::to_string(i + 1);
      int material = scene.AddMaterial(Material(name + "Mat", {0.2 + 0.6 * (i % 3) / 2.0, 0.5, 0.9 - 0.6 * (i % 5) / 4.0}));
      int mesh = scene.AddMesh(MakeSphere(name, 1.0, 64, 32));
      MODEL model = Model(name, MODELKIND_MESH, -1, {3.0 * (i % side), 0, 3.0 * (i / side)});
      model.mesh = mesh;
      model.material = material;
      int index = scene.AddModel(model);
      std::vector<double> seconds;
      std::vector<float> ys;
      for (int k = 0; k <= 120; k++)
      {
        seconds.push_back(k / 30.0);
        ys.push_back((float)std::sin(k / 30.0 * 3.0 + i));
      }
      std::vector<float> xs(seconds.size(), (float)(3.0 * (i % side))), zs(seconds.size(), (float)(3.0 * (i / side)));
      layer.nodes.push_back(Curves(CURVETARGET_MODEL, index, "Lcl Translation", "T", {"X", "Y", "Z"}, seconds, {xs, ys, zs}));
    }
    MODEL camera = Model("Camera01", MODELKIND_CAMERA, -1, {0, 20, 40});
    scene.AddModel(camera);
    stack.layers.push_back(layer);
    scene.stacks.push_back(stack);
    return scene;
  };
  size_t one = FBXGENWRITER::Write(build(1), "large.fbx").size();
  int count = (int)std::ceil(options.megabytes * 1e6 / (double)(one ? one : 1));
  return build(count < 1 ? 1 : count);
}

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

}  // namespace

const std::vector<SCENEENTRY>& Scenes()
{
  static const std::vector<SCENEENTRY> scenes = {
      {"base", "renderer test: textured floor Fondo, primitives, camera, lights, skin, blend shape, animation", BuildBase},
      {"ledcontrol", "LED test: the contour LedContour2 whose material recolours itself", BuildLedControl},
      {"testfonts", "font test: floor, plinth, the null Point003 the text stands on, camera, light, a turning box", BuildTestFonts},
      {"obj1", "object-builder test: one box the test names but does not load", BuildObj1},
      {"testcube", "console test: a turning cube with a camera and a light", BuildTestCube},
      {"large", "benchmark: many detailed animated spheres, about --megabytes MB (40 by default)", BuildLarge},
  };
  return scenes;
}

const SCENEENTRY* FindScene(const std::string& name)
{
  for (const SCENEENTRY& entry : Scenes())
    if (name == entry.name) return &entry;
  return nullptr;
}

}  // namespace fbxgen
