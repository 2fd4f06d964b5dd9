// Scenes of the load benchmark.
#include <cmath>

#include "FBXGenScenes.h"
#include "FBXGenWriter.h"

namespace fbxgen
{

namespace
{

// Many detailed spheres, each with its own geometry, material and a
// translation curve: tens of megabytes of FBX text for the load benchmark.
SCENE BuildLarge(const OPTIONS& options)
{
  // Builds count spheres on a square grid of side ceil(sqrt(count)), 3 units apart. For example,
  // count 10 gives side 4, and ball 6 (i = 5) stands at x = 3, z = 3.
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
      // Red cycles through three values by i % 3 and blue through five by i % 5, so neighbouring
      // balls differ in colour.
      int material = scene.AddMaterial(Material(name + "Mat", {0.2 + 0.6 * (i % 3) / 2.0, 0.5, 0.9 - 0.6 * (i % 5) / 4.0}));
      int mesh = scene.AddMesh(MakeSphere(name, 1.0, 64, 32));
      MODEL model = Model(name, MODELKIND_MESH, -1, {3.0 * (i % side), 0, 3.0 * (i / side)});
      model.mesh = mesh;
      model.material = material;
      int index = scene.AddModel(model);
      std::vector<double> seconds;
      std::vector<float> ys;
      // 121 keys at 30 per second span 0 to 4 seconds, matching stack.stop; y is a sine shifted by
      // i, while x and z hold the grid place.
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
  // Measures the written size of a one-ball scene and scales it. For example, 400000 bytes with 40
  // megabytes gives ceil(40e6 / 400000) = 100 balls. A zero size is treated as 1 to avoid dividing
  // by zero, and count is at least 1.
  size_t one = FBXGENWRITER::Write(build(1), "large.fbx").size();
  int count = (int)std::ceil(options.megabytes * 1e6 / (double)(one ? one : 1));
  return build(count < 1 ? 1 : count);
}

SCENE BuildLongCurves(const OPTIONS& options)
{
  // Fewer than two keys is raised to two, so the curve spans some time.
  return CurvesScene(1, 1, options.keys > 1 ? options.keys : 2, INTERPOLATION_LINEAR);
}

SCENE BuildLongCubicCurves(const OPTIONS& options)
{
  return CurvesScene(1, 1, options.keys > 1 ? options.keys : 2, INTERPOLATION_CUBIC);
}

const SCENEREGISTRAR registrar({
    {"large", "benchmark: many detailed animated spheres, about --megabytes MB (40 by default)", BuildLarge},
    {"longcurves", "benchmark: a box moved by three linear curves of --keys keys (1000 by default)", BuildLongCurves},
    {"longcurves-cubic", "benchmark: the same with cubic curves", BuildLongCubicCurves},
});

}  // namespace

SCENE CurvesScene(int models, int animated, int keys, int interpolation)
{
  SCENE scene;
  scene.application = "Maya";
  scene.vendor = "Autodesk";
  STACK stack;
  stack.name = "Take 001";
  stack.stop = keys > 1 ? (keys - 1) / 120.0 : 1.0;
  LAYER layer;
  layer.name = "BaseLayer";
  std::vector<double> seconds((size_t)(keys > 0 ? keys : 0));
  for (size_t k = 0; k < seconds.size(); k++) seconds[k] = (double)k / 120.0;
  for (int i = 0; i < models; i++)
  {
    // Gives "Box1" for the first model, then "Null2", "Null3" and so on.
    const std::string name = (i ? "Null" : "Box") + std::to_string(i + 1);
    const VEC3 place{2.0 * (i % 50), 0.0, 2.0 * (i / 50)};
    int index;
    if (i == 0)
      index = AddMeshModel(scene, name, scene.AddMesh(MakeBox(name, 1, 1, 1)),
                           scene.AddMaterial(Material(name + "Mat", {0.8, 0.5, 0.2})), place);
    else
      index = scene.AddModel(Model(name, MODELKIND_NULL, -1, place));
    // Models from index animated onward stay still and get no curves.
    if (i >= animated) continue;
    std::vector<float> xs(seconds.size(), (float)place.x), ys(seconds.size()), zs(seconds.size(), (float)place.z);
    for (size_t k = 0; k < seconds.size(); k++) ys[k] = (float)std::sin(seconds[k] * 2.0 + i);
    layer.nodes.push_back(
        Curves(CURVETARGET_MODEL, index, "Lcl Translation", "T", {"X", "Y", "Z"}, seconds, {xs, ys, zs}, interpolation));
  }
  stack.layers.push_back(layer);
  scene.stacks.push_back(stack);
  return scene;
}

}  // namespace fbxgen
