// Scenes of the renderer test (22).
#include <cmath>

#include "FBXGenScenes.h"

namespace fbxgen
{

namespace
{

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
  // FondoMat links the texture through the index AddTexture returns; the other materials link
  // none.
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

  // Dummy01 is the parent index of Box01 and Sphere01, so moving or turning it carries both, while
  // Torus01 has parent -1.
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
  // Box02 reuses boxmesh and the red material and takes Box01 as its parent, so two models share
  // one geometry, and Box02's position, rotation and half scale are given under Box01.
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
  // AddModel returns an index, so limbsize is set through scene.models once both bones are in;
  // Bone02 hangs under Bone01, 2 units up.
  scene.models[bone1].limbsize = 2.0;
  scene.models[bone2].limbsize = 2.0;
  SKIN columnskin;
  columnskin.model = columnmodel;
  CLUSTER lower{bone1, {}, {}}, upper{bone2, {}, {}};
  // The index level * 4 + k reads the column as five rings of four points, bottom first. Points 0
  // to 7 get 1.0 on the lower cluster, points 8 to 11 get 0.5 on each cluster so their weights sum
  // to 1, and points 12 to 19 get 1.0 on the upper.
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
  // Only points above y = 0.1 move, each by a quarter of its y upward plus 0.1 in z; for example,
  // a point at y = 0.4 gets the offset (0, 0.1, 0.1).
  for (size_t p = 0; p < facegeometry.points.size(); p++)
    if (facegeometry.points[p].y > 0.1)
    {
      smile.indices.push_back((int)p);
      smile.offsets.push_back({0.0, 0.25 * facegeometry.points[p].y, 0.1});
    }
  scene.blendshapes.push_back(smile);

  // The stack is built by hand because its one layer holds six curve nodes, each keyed at 0, 1 and
  // 2 s inside the stack's 0 to 2 s.
  STACK stack;
  stack.name = "Take 001";
  stack.start = 0.0;
  stack.stop = 2.0;
  LAYER layer;
  layer.name = "BaseLayer";
  const std::vector<double> keys = {0.0, 1.0, 2.0};
  // Each value list is one channel over the three keys: X stays at -3, Box01's own x, while Y
  // rises from 0 to 2 and back.
  layer.nodes.push_back(Curves(CURVETARGET_MODEL, boxmodel, "Lcl Translation", "T", {"X", "Y", "Z"}, keys,
                               {{-3, -3, -3}, {0, 2, 0}, {0, 0, 0}}));
  // X stays at 90 to keep the torus's static tilt, while Y turns through 0, 90 and 180.
  layer.nodes.push_back(Curves(CURVETARGET_MODEL, torusmodel, "Lcl Rotation", "R", {"X", "Y", "Z"}, keys,
                               {{90, 90, 90}, {0, 90, 180}, {0, 0, 0}}));
  // With cubic interpolation, X and Z swell from 1.2 to 1.5 and Y sinks to 0.8 at 1 s, and all
  // three return to the static 1.2 at 2 s.
  layer.nodes.push_back(Curves(CURVETARGET_MODEL, spheremodel, "Lcl Scaling", "S", {"X", "Y", "Z"}, keys,
                               {{1.2f, 1.5f, 1.2f}, {1.2f, 0.8f, 1.2f}, {1.2f, 1.5f, 1.2f}}, INTERPOLATION_CUBIC));
  // Bone02 holds still for the first second, then turns to -40 about Y, which bends the upper
  // rings of the column through the upper cluster.
  layer.nodes.push_back(Curves(CURVETARGET_MODEL, bone2, "Lcl Rotation", "R", {"X", "Y", "Z"}, keys,
                               {{0, 0, 0}, {0, 0, 0}, {0, -40, 0}}));
  // Read by channel, the colour is (0.1, 0.2, 0.9) at 0 s, the Blue material's own, then (0.9,
  // 0.2, 0.1) at 1 s, and blue again at 2 s.
  layer.nodes.push_back(Curves(CURVETARGET_MATERIAL, blue, "DiffuseColor", "DiffuseColor", {"R", "G", "B"}, keys,
                               {{0.1f, 0.9f, 0.1f}, {0.2f, 0.2f, 0.2f}, {0.9f, 0.1f, 0.9f}}));
  // Target 0 is the first entry of scene.blendshapes, the Smile shape and the only one pushed; its
  // percent goes from 25, matching smile.percent, up to 100 and then down to 0.
  layer.nodes.push_back(Curves(CURVETARGET_BLENDCHANNEL, 0, "DeformPercent", "DeformPercent", {"DeformPercent"}, keys,
                               {{25, 100, 0}}));
  stack.layers.push_back(layer);
  scene.stacks.push_back(stack);
  return scene;
}

// The threaded loader test's animation-only files name Torus01 and Box01, so those two models must
// keep their names here to match.
const SCENEREGISTRAR registrar({
    {"base", "renderer test: textured floor Fondo, primitives, camera, lights, skin, blend shape, animation", BuildBase},
});

}  // namespace

}  // namespace fbxgen
