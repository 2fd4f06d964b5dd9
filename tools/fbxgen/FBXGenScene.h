// Scene descriptions of the FBX scene generator. A scene is plain data:
// models in a hierarchy, their geometry, materials, camera and light
// attributes, animation stacks and deformers. FBXGENWRITER turns one into an
// FBX 7.4 text file as an exporter writes it; FBXGENMANIFEST writes what the
// scene means (world transforms, skins, curves ...) as JSON for the tests.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fbxgen
{

struct VEC3
{
  double x = 0.0, y = 0.0, z = 0.0;
};

// A 4 x 4 matrix as FBX stores it: 16 values, column after column, so that
// the translation is in elements 12, 13 and 14 (points are column vectors).
using MATRIX = std::array<double, 16>;

MATRIX Identity();
MATRIX Multiply(const MATRIX& a, const MATRIX& b);  // a x b
MATRIX Inverse(const MATRIX& m);
// Translation x Rz x Ry x Rx x Scaling: the local transform of a model
// whose rotation order is XYZ (rotations in degrees).
MATRIX Compose(const VEC3& translation, const VEC3& rotation, const VEC3& scaling);

// Geometry: control points and triangles over them, with a normal and a
// texture coordinate for every polygon vertex (three per triangle).
struct MESH
{
  std::string name;
  std::vector<VEC3> points;
  std::vector<std::array<int, 3>> triangles;
  std::vector<VEC3> normals;                 // per polygon vertex
  std::vector<std::array<double, 2>> uvs;    // per polygon vertex
};

MESH MakeBox(const std::string& name, double sx, double sy, double sz);
MESH MakePlane(const std::string& name, double width, double depth, int columns, int rows);
MESH MakeSphere(const std::string& name, double radius, int segments, int rings);
MESH MakeTorus(const std::string& name, double radius, double tube, int segments, int sides);
// A box of sx x sy x sz split along y into rows, for skinning.
MESH MakeColumn(const std::string& name, double sx, double sy, double sz, int rows);

struct TEXTURE
{
  std::string name;
  std::string file;                // file name written beside the scene
  int width = 8, height = 8;
  VEC3 colour1{1, 1, 1}, colour2{0, 0, 0};  // checker colours
};

struct MATERIAL
{
  std::string name;
  std::string shading = "phong";
  VEC3 ambient{0.1, 0.1, 0.1}, diffuse{0.8, 0.8, 0.8}, specular{0.2, 0.2, 0.2}, emissive{0, 0, 0};
  double specularfactor = 1.0;
  double shininess = 20.0;
  double opacity = 1.0;
  int texture = -1;                 // index into SCENE::textures, diffuse map
  int opacitytexture = -1;          // index into SCENE::textures, opacity map
};

struct CAMERA
{
  double fieldofview = 45.0;        // horizontal, degrees
  double aspectwidth = 640.0, aspectheight = 480.0;
  double nearplane = 1.0, farplane = 1000.0;
  VEC3 interest{0, 0, 0};           // point looked at, world
  VEC3 up{0, 1, 0};
};

enum LIGHTTYPE
{
  LIGHTTYPE_POINT = 0,
  LIGHTTYPE_DIRECTIONAL = 1,
  LIGHTTYPE_SPOT = 2
};

struct LIGHT
{
  int type = LIGHTTYPE_POINT;
  VEC3 colour{1, 1, 1};
  double intensity = 100.0;
  int decay = 0;                    // 0 none, 1 linear, 2 quadratic
};

enum MODELKIND
{
  MODELKIND_MESH,
  MODELKIND_NULL,
  MODELKIND_CAMERA,
  MODELKIND_LIGHT,
  MODELKIND_LIMB
};

struct MODEL
{
  std::string name;                 // without the "Model::" prefix
  int kind = MODELKIND_NULL;
  int parent = -1;                  // index into SCENE::models, -1 for the scene root
  VEC3 translation, rotation, scaling{1, 1, 1};
  int mesh = -1;                    // index into SCENE::meshes (shared meshes are instances)
  int material = -1;                // index into SCENE::materials
  CAMERA camera;
  LIGHT light;
  double limbsize = 1.0;
  int lookat = -1;                  // a camera's or light's target model (a null), -1 none
};

// One animated property: the curve node of a model's or a material's
// property with one curve per channel.
enum CURVETARGET
{
  CURVETARGET_MODEL,
  CURVETARGET_MATERIAL,
  CURVETARGET_BLENDCHANNEL
};

enum INTERPOLATION
{
  INTERPOLATION_LINEAR,
  INTERPOLATION_CUBIC,
  INTERPOLATION_CONSTANT
};

struct CURVE
{
  std::string channel;              // "X", "Y", "Z", "R", "G", "B", "DeformPercent" ...
  std::vector<double> seconds;      // key times
  std::vector<float> values;
  int interpolation = INTERPOLATION_LINEAR;
};

struct CURVENODE
{
  int targetkind = CURVETARGET_MODEL;
  int target = 0;                   // model, material or blend shape index
  std::string property;             // "Lcl Translation", "DiffuseColor" ...
  std::string word;                 // label after "AnimCurveNode::": "T", "R", "S", "DiffuseColor"
  std::vector<CURVE> curves;
};

struct LAYER
{
  std::string name;
  std::vector<CURVENODE> nodes;
};

struct STACK
{
  std::string name;
  double start = 0.0, stop = 1.0;   // seconds
  std::vector<LAYER> layers;
};

// A skin over a mesh model: one cluster per bone (a limb model), each with
// the control points it moves and their weights. The bind pose is the
// scene's rest pose: the world transforms of the models as described.
struct CLUSTER
{
  int bone = 0;                     // index into SCENE::models (a limb)
  std::vector<int> indices;
  std::vector<double> weights;
};

struct SKIN
{
  int model = 0;                    // the skinned mesh model
  std::vector<CLUSTER> clusters;
};

// A blend shape with one channel and its target: offsets of some control
// points, applied at DeformPercent percent.
struct BLENDSHAPE
{
  int model = 0;                    // the mesh model whose geometry it deforms
  std::string channel;
  double percent = 0.0;
  std::vector<int> indices;
  std::vector<VEC3> offsets;
};

struct SCENE
{
  std::string application = "3ds Max";
  std::string vendor = "Autodesk";
  std::string version = "2019";
  std::string defaultcamera = "Producer Perspective";
  int timemode = 6;                 // 30 frames per second
  double unitscale = 1.0;
  std::vector<MESH> meshes;
  std::vector<TEXTURE> textures;
  std::vector<MATERIAL> materials;
  std::vector<MODEL> models;
  std::vector<STACK> stacks;
  std::vector<SKIN> skins;
  std::vector<BLENDSHAPE> blendshapes;

  int AddModel(const MODEL& model);
  int AddMesh(const MESH& mesh);
  int AddMaterial(const MATERIAL& material);
  int AddTexture(const TEXTURE& texture);
  int FindModel(const std::string& name) const;
  // World transform of a model in the rest pose.
  MATRIX World(int model) const;
};

// FBX time: 46186158000 ticks per second.
constexpr int64_t TICKSPERSECOND = 46186158000LL;
int64_t Ticks(double seconds);

}  // namespace fbxgen
