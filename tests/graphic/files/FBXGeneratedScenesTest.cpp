// The scenes of the FBX generator read through the system's FBX reader:
// what it builds must be what the description says (and so what Assimp
// reads, which the generator's own tests check against the same
// descriptions). Names keep their "Model::" prefix here.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>

#include "FBXGenScenes.h"
#include "FBXGenWriter.h"
#include "FBXTestTools.h"
#include "graphic/scene/GRPAnimationControl.h"
#include "graphic/scene/GRPAnimationCurve.h"
#include "graphic/scene/GRPAnimationLayer.h"
#include "graphic/scene/GRPAnimationNode.h"
#include "graphic/scene/GRPAnimationStack.h"
#include "graphic/scene/GRPDeformer.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPSkin.h"

namespace
{

class FBXGENERATED : public FBXTEST, public ::testing::WithParamInterface<std::string>
{
 protected:

  // Writes the scene into the test folder. Images are read by the
  // program's render services, which these tests do not run: the scene is
  // written without its textures (the renderer scene test loads them).
  std::string WriteScene()
  {
    fbxgen::OPTIONS options;
    options.megabytes = 0.5;
    scene = fbxgen::FindScene(GetParam())->build(options);
    scene.textures.clear();
    for (fbxgen::MATERIAL& material : scene.materials) material.texture = material.opacitytexture = -1;
    const std::string path = folder / (GetParam() + ".fbx");
    std::ofstream(path, std::ios::binary) << fbxgen::FBXGENWRITER::Write(scene, GetParam() + ".fbx");
    return path;
  }

  GRPNODE* Node(GRPOBJECT* object, const std::string& name)
  {
    const std::u16string wanted = U16("Model::" + name);
    for (uint32_t c = 0; c < object->GetNodes()->GetSize(); c++)
      if (!object->GetNodes()->Get(c)->GetName()->Compare(wanted.c_str())) return object->GetNodes()->Get(c);
    return nullptr;
  }

  // The element on a model's node (an instance shares the first model's
  // mesh and keeps that model's name).
  GRPELEMENT* Element(GRPOBJECT* object, const std::string& name)
  {
    GRPNODE* node = Node(object, name);
    for (uint32_t c = 0; node && c < object->GetElements()->GetSize(); c++)
      if (object->GetElements()->Get(c)->GetNode() == node) return object->GetElements()->Get(c);
    return nullptr;
  }

  fbxgen::SCENE scene;
};

}  // namespace

TEST_P(FBXGENERATED, ReaderBuildsWhatTheSceneDescribes)
{
  const std::string path = WriteScene();
  GRPOBJECT* object = Load(path, 0x1FD, nullptr, 3);
  if (!object)
    for (auto& line : trace->lines) ADD_FAILURE() << U8(XSTRING(line.c_str()));
  ASSERT_NE(object, nullptr);
  EXPECT_FALSE(Traced("FBX: Error")) << "the reader reports an error";

  size_t cameras = 0, lights = 0, meshes = 0;
  for (const fbxgen::MODEL& model : scene.models)
  {
    switch (model.kind)
    {
      case fbxgen::MODELKIND_CAMERA:
      {
        GRPCAMERA* camera = object->GetCameras()->Get(cameras++);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(std::u16string(camera->GetName()->Get()), U16("Model::" + model.name));
        EXPECT_NEAR(camera->GetFov(), model.camera.fieldofview, 1e-4);
        break;
      }
      case fbxgen::MODELKIND_LIGHT:
      {
        GRPLIGHT* light = object->GetLights()->Get(lights++);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(std::u16string(light->GetName()->Get()), U16("Model::" + model.name));
        EXPECT_NEAR(light->GetIntensity(), model.light.intensity, 1e-4);
        EXPECT_NEAR(light->GetDiffuse()->GetRed(), model.light.colour.x, 1e-4);
        EXPECT_NEAR(light->GetDiffuse()->GetBlue(), model.light.colour.z, 1e-4);
        break;
      }
      case fbxgen::MODELKIND_MESH:
      {
        meshes++;
        GRPNODE* node = Node(object, model.name);
        ASSERT_NE(node, nullptr) << model.name;
        GRPELEMENT* element = Element(object, model.name);
        ASSERT_NE(element, nullptr) << model.name;
        ASSERT_NE(element->GetMesh(), nullptr);
        EXPECT_EQ(element->GetMesh()->GetFaces()->GetSize(), scene.meshes[model.mesh].triangles.size()) << model.name;
        const fbxgen::MATERIAL& material = scene.materials[model.material];
        ASSERT_NE(node->GetMaterial(), nullptr) << model.name;
        EXPECT_NEAR(node->GetMaterial()->GetAttributes()->GetDiffuse()->GetGreen(), material.diffuse.y, 1e-5);
        EXPECT_NEAR(node->GetMaterial()->GetAttributes()->GetOpacity(), material.opacity, 1e-5);
        [[fallthrough]];
      }
      default:
      {
        GRPNODE* node = Node(object, model.name);
        ASSERT_NE(node, nullptr) << model.name;
        GRPNODE* parent = model.parent < 0 ? object->GetNode() : Node(object, scene.models[model.parent].name);
        EXPECT_EQ(node->GetParent(), parent) << model.name;
        break;
      }
    }
  }
  EXPECT_EQ(object->GetCameras()->GetSize(), cameras);
  EXPECT_EQ(object->GetLights()->GetSize(), lights);
  EXPECT_EQ(object->GetElements()->GetSize(), meshes);

  for (const fbxgen::SKIN& skin : scene.skins)
  {
    GRPELEMENT* element = Element(object, scene.models[skin.model].name);
    ASSERT_NE(element, nullptr);
    ASSERT_NE(element->GetSkin(), nullptr);
    ASSERT_EQ(element->GetSkin()->GetClusters()->GetSize(), skin.clusters.size());
    for (size_t c = 0; c < skin.clusters.size(); c++)
    {
      GRPSKINCLUSTER* cluster = element->GetSkin()->GetClusters()->Get((uint32_t)c);
      EXPECT_EQ(cluster->indices.GetSize(), skin.clusters[c].indices.size());
      EXPECT_EQ(cluster->weights.GetSize(), skin.clusters[c].weights.size());
      ASSERT_EQ(cluster->limbs.GetSize(), 1u);
      EXPECT_EQ(std::u16string(cluster->limbs.Get(0)->GetName()->Get()),
                U16("Model::" + scene.models[skin.clusters[c].bone].name));
      // The link matrix is the bone's world matrix at bind time.
      fbxgen::MATRIX link = scene.World(skin.clusters[c].bone);
      for (int k = 0; k < 16; k++) EXPECT_NEAR(cluster->transformlink.m[k], link[k], 1e-4) << k;
    }
  }
  for (const fbxgen::BLENDSHAPE& shape : scene.blendshapes)
  {
    GRPELEMENT* element = Element(object, scene.models[shape.model].name);
    ASSERT_NE(element, nullptr);
    ASSERT_NE(element->GetDeformer(), nullptr);
    ASSERT_EQ(element->GetDeformer()->GetSubDeformers()->GetSize(), 1u);
    GRPSUBDEFORMER* channel = element->GetDeformer()->GetSubDeformers()->GetElement(0);
    ASSERT_NE(channel->GetShape(), nullptr);
    EXPECT_EQ(channel->GetShape()->positions.GetSize(), shape.indices.size());
  }

  // The first stack with its layer and every curve node and its curves.
  if (!scene.stacks.empty())
  {
    GRPANIMATIONSTACK* stack = object->GetAnimationControl() ? object->GetAnimationControl()->GetStack(0) : nullptr;
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->GetEndTime(), fbxgen::Ticks(scene.stacks[0].stop));
    ASSERT_EQ(stack->GetLayers()->GetSize(), scene.stacks[0].layers.size());
    const fbxgen::LAYER& layer = scene.stacks[0].layers[0];
    GRPANIMATIONLAYER* loaded = stack->GetLayer(0);
    ASSERT_EQ(loaded->GetNodes()->GetSize(), layer.nodes.size());
    for (size_t n = 0; n < layer.nodes.size(); n++)
    {
      GRPANIMATIONNODE* node = loaded->GetNodes()->Get((uint32_t)n);
      EXPECT_NE(node->GetTarget(), nullptr) << layer.nodes[n].word;
      ASSERT_EQ(node->GetCurves()->GetSize(), layer.nodes[n].curves.size()) << layer.nodes[n].word;
      for (uint32_t c = 0; c < node->GetCurves()->GetSize(); c++)
      {
        GRPANIMATIONCURVE* curve = node->GetCurves()->GetElement(c);
        const fbxgen::CURVE& meant = layer.nodes[n].curves[c];
        ASSERT_EQ(curve->GetKeyValues()->GetSize(), meant.values.size());
        for (uint32_t k = 0; k < meant.values.size(); k++)
          EXPECT_NEAR(curve->GetKeyValues()->Get(k), meant.values[k], 1e-6) << layer.nodes[n].word << " " << meant.channel;
      }
    }
  }
}

TEST_P(FBXGENERATED, WorldTransformsOfTheRestPose)
{
  // Without deformers: applying a skin moves its node.
  GRPOBJECT* object = Load(WriteScene(), 0xFD);
  ASSERT_NE(object, nullptr);
  UpdateMatrices(object);
  for (size_t i = 0; i < scene.models.size(); i++)
  {
    const fbxgen::MODEL& model = scene.models[i];
    if (model.kind != fbxgen::MODELKIND_MESH && model.kind != fbxgen::MODELKIND_NULL) continue;
    GRPNODE* node = Node(object, model.name);
    ASSERT_NE(node, nullptr) << model.name;
    fbxgen::MATRIX world = scene.World((int)i);
    for (const fbxgen::VEC3& p : {fbxgen::VEC3{0, 0, 0}, fbxgen::VEC3{1, 2, 3}})
    {
      GRPVECTOR got = node->TransformPoint(GRPVECTOR((float)p.x, (float)p.y, (float)p.z));
      double x = world[0] * p.x + world[4] * p.y + world[8] * p.z + world[12];
      double y = world[1] * p.x + world[5] * p.y + world[9] * p.z + world[13];
      double z = world[2] * p.x + world[6] * p.y + world[10] * p.z + world[14];
      EXPECT_NEAR(got.x, x, 1e-4) << model.name;
      EXPECT_NEAR(got.y, y, 1e-4) << model.name;
      EXPECT_NEAR(got.z, z, 1e-4) << model.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, FBXGENERATED, ::testing::Values("base", "large"));
INSTANTIATE_TEST_SUITE_P(ConsoleCube, FBXGENERATED, ::testing::Values("testcube"));
INSTANTIATE_TEST_SUITE_P(FaceRig, FBXGENERATED, ::testing::Values("facerig"));
