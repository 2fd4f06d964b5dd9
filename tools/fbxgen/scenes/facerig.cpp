// Scenes of the face-rig tests (the face-rig test 13 and the threaded
// loader test 24).
#include "FBXGenScenes.h"

namespace fbxgen
{

namespace
{

// The offsets of a blend-shape target: every point of the mesh above the
// height "above" moves by (dx, dy * y, dz).
BLENDSHAPE Target(const SCENE& scene, int model, const std::string& channel, double percent, double above, VEC3 move)
{
  BLENDSHAPE shape;
  shape.model = model;
  shape.channel = channel;
  shape.percent = percent;
  const MESH& mesh = scene.meshes[scene.models[model].mesh];
  for (size_t p = 0; p < mesh.points.size(); p++)
    if (mesh.points[p].y > above)
    {
      shape.indices.push_back((int)p);
      shape.offsets.push_back({move.x, move.y * mesh.points[p].y, move.z});
    }
  return shape;
}

// A face: a head whose upper half rises with the "Smile" channel and a jaw
// whose top opens with "JawOpen", both driven by DeformPercent curves, and a
// head that nods, all in one finite stack of three seconds ("Take 001",
// layer "BaseLayer"), with a camera and a light.
SCENE BuildFaceRig(const OPTIONS&)
{
  SCENE scene;
  scene.defaultcamera = "Camera01";
  int skin = scene.AddMaterial(Material("FaceSkin", {0.9, 0.7, 0.55}));
  int lips = scene.AddMaterial(Material("JawSkin", {0.8, 0.35, 0.35}));
  int headmesh = scene.AddMesh(MakeSphere("Head01", 1.0, 16, 8));
  int jawmesh = scene.AddMesh(MakeBox("Jaw01", 1.0, 0.4, 0.6));

  MODEL head = Model("Head01", MODELKIND_MESH, -1, {0, 0.5, 0});
  head.mesh = headmesh;
  head.material = skin;
  int headmodel = scene.AddModel(head);
  MODEL jaw = Model("Jaw01", MODELKIND_MESH, headmodel, {0, -1.0, 0.4});
  jaw.mesh = jawmesh;
  jaw.material = lips;
  int jawmodel = scene.AddModel(jaw);

  scene.AddModel(Camera("Camera01", {0, 0, 8}, 0.5, 200));
  scene.AddModel(Light("Omni01", LIGHTTYPE_POINT, {3, 5, 8}, {1.0, 1.0, 1.0}, 100.0, 0));

  scene.blendshapes.push_back(Target(scene, headmodel, "Smile", 0.0, 0.1, {0.0, 0.3, 0.1}));
  scene.blendshapes.push_back(Target(scene, jawmodel, "JawOpen", 0.0, 0.0, {0.0, -1.0, 0.2}));

  STACK stack;
  stack.name = "Take 001";
  stack.start = 0.0;
  stack.stop = 3.0;
  LAYER layer;
  layer.name = "BaseLayer";
  const std::vector<double> keys = {0.0, 1.0, 2.0, 3.0};
  layer.nodes.push_back(Curves(CURVETARGET_MODEL, headmodel, "Lcl Rotation", "R", {"X", "Y", "Z"}, keys,
                               {{0, 10, -5, 0}, {0, 15, -15, 0}, {0, 0, 0, 0}}));
  layer.nodes.push_back(Curves(CURVETARGET_BLENDCHANNEL, 0, "DeformPercent", "DeformPercent", {"DeformPercent"}, keys,
                               {{0, 100, 40, 0}}));
  layer.nodes.push_back(Curves(CURVETARGET_BLENDCHANNEL, 1, "DeformPercent", "DeformPercent", {"DeformPercent"}, keys,
                               {{0, 20, 100, 0}}));
  stack.layers.push_back(layer);
  scene.stacks.push_back(stack);
  return scene;
}

const SCENEREGISTRAR registrar({
    {"facerig", "face-rig tests: a head and a jaw with blend shapes driven by DeformPercent curves in a finite stack",
     BuildFaceRig},
});

}  // namespace

}  // namespace fbxgen
