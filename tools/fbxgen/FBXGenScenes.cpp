#include "FBXGenScenes.h"

#include <algorithm>

namespace fbxgen
{

namespace
{

std::vector<SCENEENTRY>& Catalogue()
{
  static std::vector<SCENEENTRY> scenes;
  return scenes;
}

}  // namespace

SCENEREGISTRAR::SCENEREGISTRAR(std::initializer_list<SCENEENTRY> entries)
{
  for (const SCENEENTRY& entry : entries) Catalogue().push_back(entry);
}

const std::vector<SCENEENTRY>& Scenes()
{
  // The pieces register themselves before main in an order the linker
  // chooses: the list is sorted by name so --list is the same on every build.
  static const std::vector<SCENEENTRY> sorted = [] {
    std::vector<SCENEENTRY> scenes = Catalogue();
    std::sort(scenes.begin(), scenes.end(),
              [](const SCENEENTRY& a, const SCENEENTRY& b) { return std::string(a.name) < b.name; });
    return scenes;
  }();
  return sorted;
}

const SCENEENTRY* FindScene(const std::string& name)
{
  for (const SCENEENTRY& entry : Scenes())
    if (name == entry.name) return &entry;
  return nullptr;
}

MODEL Model(const std::string& name, int kind, int parent, VEC3 t, VEC3 r, VEC3 s)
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

MATERIAL Material(const std::string& name, VEC3 diffuse, double opacity, int texture)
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
            VEC3 rotation)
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
                 const std::vector<std::vector<float>>& values, int interpolation)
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

int AddAimed(SCENE& scene, MODEL model, VEC3 target)
{
  model.lookat = scene.AddModel(Model(model.name + ".Target", MODELKIND_NULL, -1, target));
  if (model.kind == MODELKIND_CAMERA) model.camera.interest = target;
  return scene.AddModel(model);
}

int AddMeshModel(SCENE& scene, const std::string& name, int mesh, int material, VEC3 t, VEC3 r, VEC3 s)
{
  MODEL model = Model(name, MODELKIND_MESH, -1, t, r, s);
  model.mesh = mesh;
  model.material = material;
  return scene.AddModel(model);
}

}  // namespace fbxgen
