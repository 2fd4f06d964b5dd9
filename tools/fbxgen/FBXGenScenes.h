// The catalogue of scenes the generator can write: one description per
// scene, each a function that builds it. The scenes of each test folder
// live in a file of their own under scenes/ and register themselves with a
// SCENEREGISTRAR; scripts/resources.d names them for the folder's resources.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "FBXGenScene.h"

namespace fbxgen
{

struct OPTIONS
{
  double megabytes = 40.0;  // size of the "large" scene
  int keys = 1000;          // keys per curve of the "longcurves" scenes
};

struct SCENEENTRY
{
  const char* name;
  const char* about;
  SCENE (*build)(const OPTIONS& options);
};

// Adds a piece's scenes to the catalogue (one static object per piece).
struct SCENEREGISTRAR
{
  SCENEREGISTRAR(std::initializer_list<SCENEENTRY> entries);
};

// Every registered scene, sorted by name.
const std::vector<SCENEENTRY>& Scenes();
const SCENEENTRY* FindScene(const std::string& name);

// Building blocks the pieces share.
MODEL Model(const std::string& name, int kind, int parent, VEC3 t = {}, VEC3 r = {}, VEC3 s = {1, 1, 1});
MATERIAL Material(const std::string& name, VEC3 diffuse, double opacity = 1.0, int texture = -1);
// A 45-degree camera with a 640 x 480 aspect.
MODEL Camera(const std::string& name, VEC3 position, double nearplane, double farplane);
// A light of the given kind, colour and intensity.
MODEL Light(const std::string& name, int type, VEC3 position, VEC3 colour, double intensity, int decay,
            VEC3 rotation = {});
// A curve node over a model or material property with one curve per
// channel, all keyed at the same times.
CURVENODE Curves(int targetkind, int target, const std::string& property, const std::string& word,
                 const std::vector<std::string>& channels, const std::vector<double>& seconds,
                 const std::vector<std::vector<float>>& values, int interpolation = INTERPOLATION_LINEAR);
// The stack "Take 001" from 0 to stop seconds with one layer of one curve node.
void AddTake(SCENE& scene, double stop, const std::string& layername, const CURVENODE& node);
// Adds a camera or light aimed at a point: a null "<name>.Target" there is
// its target. The model's index.
int AddAimed(SCENE& scene, MODEL model, VEC3 target);
// A scene of long or many animation curves: `models` models keyed at 120
// frames a second, each of the first `animated` with a translation curve
// node of three curves of `keys` keys (a wave along y), linear or cubic
// with automatic tangents. The first model is a box, the others nulls.
SCENE CurvesScene(int models, int animated, int keys, int interpolation);
// Adds a mesh model of the mesh and material; its index.
int AddMeshModel(SCENE& scene, const std::string& name, int mesh, int material, VEC3 t = {}, VEC3 r = {},
                 VEC3 s = {1, 1, 1});

}  // namespace fbxgen
