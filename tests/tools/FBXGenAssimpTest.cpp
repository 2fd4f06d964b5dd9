// Every scene of the generator's catalogue is written as an FBX file and
// read back with Assimp: the node tree and world transforms, the geometry,
// materials and textures, cameras, lights, skins with their bind matrices,
// blend shapes and animation keys must be what the description says. So the
// generator writes FBX that another loader reads, not a private dialect.
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>

#include <unistd.h>

#include "FBXGenScenes.h"
#include "FBXGenWriter.h"

using namespace fbxgen;

namespace
{

// Used only to turn the cameras' field of view from degrees into radians.
constexpr double PI = 3.14159265358979323846;
// Absolute tolerance for float comparisons of positions, matrices, colours and angles after the
// trip through FBX text.
constexpr float TOLERANCE = 1e-4f;

// Element (row, col) comes from m[col * 4 + row], so a translation stored at m[12], m[13], m[14]
// ends up in a4, b4 and c4, the fourth column of the Assimp matrix.
aiMatrix4x4 ToAssimp(const MATRIX& m)
{
  // The description stores columns one after the other; Assimp rows.
  aiMatrix4x4 r;
  for (int row = 0; row < 4; row++)
    for (int col = 0; col < 4; col++) r[row][col] = (float)m[col * 4 + row];
  return r;
}

// True only when all sixteen elements differ by at most the tolerance; one element off fails the
// whole matrix.
bool Near(const aiMatrix4x4& a, const aiMatrix4x4& b, float tolerance = TOLERANCE)
{
  for (int row = 0; row < 4; row++)
    for (int col = 0; col < 4; col++)
      if (std::fabs(a[row][col] - b[row][col]) > tolerance) return false;
  return true;
}

// Compares each axis on its own; colours and texture coordinates are packed into aiVector3D so
// they can use it too.
bool Near(const aiVector3D& a, const VEC3& b, float tolerance = TOLERANCE)
{
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

// Walks up the parents and multiplies each one's local transform on the left, so the result is
// root × … × parent × node, with the root node's own transform included.
aiMatrix4x4 WorldOf(const aiNode* node)
{
  aiMatrix4x4 world = node->mTransformation;
  for (const aiNode* p = node->mParent; p; p = p->mParent) world = p->mTransformation * world;
  return world;
}

// Only the top three rows are printed; the bottom row is left out of failure messages.
std::string Print(const aiMatrix4x4& m)
{
  char text[512];
  snprintf(text, sizeof(text), "[%g %g %g %g | %g %g %g %g | %g %g %g %g]", m.a1, m.a2, m.a3, m.a4, m.b1, m.b2, m.b3, m.b4,
           m.c1, m.c2, m.c3, m.c4);
  return text;
}

// Gives the material of the node's first mesh, or null for a missing node or one without meshes.
const aiMaterial* MaterialOf(const aiScene* scene, const aiNode* node)
{
  if (!node || node->mNumMeshes < 1) return nullptr;
  return scene->mMaterials[scene->mMeshes[node->mMeshes[0]]->mMaterialIndex];
}

// Each instance builds one catalogue scene by name, writes it, loads it with Assimp, and the tests
// then compare the description with what was loaded.
class FBXGENASSIMP : public ::testing::TestWithParam<std::string>
{
 protected:
  void SetUp() override
  {
    // FindScene returns null for a name that is not in the catalogue, which stops the test here.
    const SCENEENTRY* entry = FindScene(GetParam());
    ASSERT_NE(entry, nullptr);
    OPTIONS options;
    options.megabytes = 0.5;  // the large scene at a small size: same kind of content
    scene = entry->build(options);
    // The folder name carries the scene name and the process id, so runs of different scenes or
    // processes do not share a folder.
    folder = std::filesystem::temp_directory_path() / ("fbxgen-" + GetParam() + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    path = (folder / (GetParam() + ".fbx")).string();
    text = FBXGENWRITER::Write(scene, GetParam() + ".fbx");
    // Binary mode writes the text byte for byte, with no line-ending translation.
    std::ofstream(path, std::ios::binary) << text;
    // Flags of 0 mean no post-processing, so Assimp keeps one vertex per polygon corner in file
    // order, which the vertex checks below depend on.
    loaded = importer.ReadFile(path, 0);
    ASSERT_NE(loaded, nullptr) << importer.GetErrorString();
  }
  // Removes the FBX file and anything else put in the folder.
  void TearDown() override { std::filesystem::remove_all(folder); }

  const aiNode* Node(const std::string& name) const
  {
    // Searches the whole loaded tree by name and gives null when no node has it.
    return loaded->mRootNode->FindNode(aiString(name));
  }
  const aiMesh* MeshOf(int model) const
  {
    // Null unless the model's node carries exactly one mesh, so a model split over several meshes
    // fails the callers' null checks.
    const aiNode* node = Node(scene.models[model].name);
    if (!node || node->mNumMeshes != 1) return nullptr;
    return loaded->mMeshes[node->mMeshes[0]];
  }

  SCENE scene;
  std::filesystem::path folder;
  std::string path, text;
  Assimp::Importer importer;
  const aiScene* loaded = nullptr;
};

}  // namespace

TEST(FBXGEN, SameDescriptionSameBytesAndTextOnlyLineFeeds)
{
  OPTIONS options;
  options.megabytes = 0.5;
  // Each scene is built and written twice; the bytes must be identical, start with the FBX 7.4
  // text header and contain no carriage return.
  for (const SCENEENTRY& entry : Scenes())
  {
    std::string first = FBXGENWRITER::Write(entry.build(options), "scene.fbx");
    std::string second = FBXGENWRITER::Write(entry.build(options), "scene.fbx");
    EXPECT_EQ(first, second) << entry.name;
    EXPECT_EQ(first.rfind("; FBX 7.4.0 project file\n", 0), 0u) << entry.name;
    EXPECT_EQ(first.find('\r'), std::string::npos) << entry.name;
  }
}

TEST(FBXGEN, LargeSceneReachesItsSize)
{
  OPTIONS options;
  options.megabytes = 5.0;
  std::string text = FBXGENWRITER::Write(FindScene("large")->build(options), "large.fbx");
  // At 5 megabytes, the large scene's text must land between 5,000,000 and 8,000,000 bytes.
  EXPECT_GE(text.size(), 5000000u);
  EXPECT_LT(text.size(), 8000000u);
}

TEST(FBXGEN, CheckerTextureIsATGAOfItsSize)
{
  // A 4 × 2 checker texture between red and blue.
  TEXTURE texture{"T", "t.tga", 4, 2, {1, 0, 0}, {0, 0, 1}};
  std::string tga = FBXGENWRITER::WriteTexture(texture);
  // An 18-byte TGA header followed by 4 × 2 pixels of 3 bytes each: 18 + 24 = 42 bytes in all.
  ASSERT_EQ(tga.size(), 18u + 4 * 2 * 3);
  // Header byte 2 is image type 2, uncompressed true colour; bytes 12 and 14 are the low bytes of
  // width and height; byte 16 is 24 bits per pixel.
  EXPECT_EQ(tga[2], 2);
  EXPECT_EQ(tga[12], 4);
  EXPECT_EQ(tga[14], 2);
  EXPECT_EQ(tga[16], 24);
  // First pixel is colour 1 (red), stored blue, green, red; pixel 2 of the
  // first row starts the second checker square (blue).
  EXPECT_EQ((unsigned char)tga[18 + 2], 255);
  EXPECT_EQ((unsigned char)tga[18 + 0], 0);
  EXPECT_EQ((unsigned char)tga[18 + 6 + 0], 255);
  EXPECT_EQ((unsigned char)tga[18 + 6 + 2], 0);
}

TEST_P(FBXGENASSIMP, NodeTreeAndWorldTransforms)
{
  // Assimp names nodes without the "Model::" prefix and adds no helper node
  // for these transforms (no pivots or pre-rotations are written).
  std::set<std::string> names;
  for (size_t i = 0; i < scene.models.size(); i++)
  {
    const MODEL& model = scene.models[i];
    names.insert(model.name);
    const aiNode* node = Node(model.name);
    ASSERT_NE(node, nullptr) << model.name;
    ASSERT_NE(node->mParent, nullptr) << model.name;
    // Models without a parent must hang straight under Assimp's root node.
    if (model.parent < 0)
      EXPECT_EQ(node->mParent, loaded->mRootNode) << model.name;
    else
      EXPECT_EQ(std::string(node->mParent->mName.C_Str()), scene.models[model.parent].name) << model.name;
    aiMatrix4x4 expected = ToAssimp(scene.World((int)i));
    EXPECT_TRUE(Near(WorldOf(node), expected)) << model.name << " " << Print(WorldOf(node)) << " " << Print(expected);
  }
  // Every node below the root must be one of the description's models; the root itself is not
  // checked.
  std::function<void(const aiNode*)> walk = [&](const aiNode* node) {
    for (unsigned c = 0; c < node->mNumChildren; c++)
    {
      EXPECT_TRUE(names.count(node->mChildren[c]->mName.C_Str())) << "extra node " << node->mChildren[c]->mName.C_Str();
      walk(node->mChildren[c]);
    }
  };
  walk(loaded->mRootNode);
}

TEST_P(FBXGENASSIMP, GeometryMaterialsAndTextures)
{
  for (size_t i = 0; i < scene.models.size(); i++)
  {
    const MODEL& model = scene.models[i];
    // Only mesh models carry geometry and a material.
    if (model.kind != MODELKIND_MESH) continue;
    const MESH& mesh = scene.meshes[model.mesh];
    const aiMesh* out = MeshOf((int)i);
    ASSERT_NE(out, nullptr) << model.name;
    // No post-processing: one vertex per polygon vertex, in file order.
    ASSERT_EQ(out->mNumFaces, mesh.triangles.size()) << model.name;
    // Three vertices per triangle, since no corners are shared after loading without
    // post-processing.
    ASSERT_EQ(out->mNumVertices, 3 * mesh.triangles.size()) << model.name;
    ASSERT_NE(out->mNormals, nullptr);
    ASSERT_NE(out->mTextureCoords[0], nullptr);
    int wrong = 0;
    for (size_t t = 0; t < mesh.triangles.size(); t++)
    {
      const aiFace& face = out->mFaces[t];
      ASSERT_EQ(face.mNumIndices, 3u);
      for (int k = 0; k < 3; k++)
      {
        unsigned v = face.mIndices[k];
        // Normals and texture coordinates are stored per corner at 3 × t + k, while positions are
        // per control point, looked up through triangles[t][k]; triangle 2, corner 1 is corner 7.
        size_t corner = 3 * t + k;
        // The UV pair gets a z of 0 so the vector comparison can be reused.
        const VEC3& uv = {mesh.uvs[corner][0], mesh.uvs[corner][1], 0.0};
        if (!Near(out->mVertices[v], mesh.points[mesh.triangles[t][k]]) || !Near(out->mNormals[v], mesh.normals[corner]) ||
            !Near(out->mTextureCoords[0][v], uv))
          wrong++;
      }
    }
    // Mismatched corners are counted and reported once per model instead of failing at each
    // corner.
    EXPECT_EQ(wrong, 0) << model.name;

    const aiMaterial* material = MaterialOf(loaded, Node(model.name));
    ASSERT_NE(material, nullptr);
    const MATERIAL& meant = scene.materials[model.material];
    aiString name;
    material->Get(AI_MATKEY_NAME, name);
    EXPECT_EQ(std::string(name.C_Str()), meant.name);
    aiColor3D diffuse, ambient, specular;
    material->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse);
    material->Get(AI_MATKEY_COLOR_AMBIENT, ambient);
    material->Get(AI_MATKEY_COLOR_SPECULAR, specular);
    EXPECT_TRUE(Near(aiVector3D(diffuse.r, diffuse.g, diffuse.b), meant.diffuse)) << meant.name;
    EXPECT_TRUE(Near(aiVector3D(ambient.r, ambient.g, ambient.b), meant.ambient)) << meant.name;
    EXPECT_TRUE(Near(aiVector3D(specular.r, specular.g, specular.b), meant.specular)) << meant.name;
    float opacity = -1.0f;
    EXPECT_EQ(material->Get(AI_MATKEY_OPACITY, opacity), aiReturn_SUCCESS);
    EXPECT_NEAR(opacity, meant.opacity, TOLERANCE) << meant.name;
    // With a texture, Assimp must report its file under "textures/"; without one, the material
    // must have no diffuse texture at all.
    aiString texture;
    if (meant.texture >= 0)
    {
      ASSERT_EQ(material->GetTexture(aiTextureType_DIFFUSE, 0, &texture), aiReturn_SUCCESS) << meant.name;
      EXPECT_EQ(std::string(texture.C_Str()), "textures/" + scene.textures[meant.texture].file);
    }
    else
      EXPECT_EQ(material->GetTextureCount(aiTextureType_DIFFUSE), 0u) << meant.name;
  }
}

TEST_P(FBXGENASSIMP, CamerasAndLights)
{
  unsigned cameras = 0, lights = 0;
  for (const MODEL& model : scene.models)
  {
    if (model.kind == MODELKIND_CAMERA)
    {
      cameras++;
      const aiCamera* camera = nullptr;
      // Cameras are matched by name; with duplicate names the last one wins.
      for (unsigned c = 0; c < loaded->mNumCameras; c++)
        if (model.name == loaded->mCameras[c]->mName.C_Str()) camera = loaded->mCameras[c];
      ASSERT_NE(camera, nullptr) << model.name;
      EXPECT_NEAR(camera->mAspect, model.camera.aspectwidth / model.camera.aspectheight, TOLERANCE);
      // Field of view in degrees against Assimp's radians: 90 degrees becomes about 1.5708.
      EXPECT_NEAR(camera->mHorizontalFOV, model.camera.fieldofview * PI / 180.0, TOLERANCE);
      EXPECT_NEAR(camera->mClipPlaneNear, model.camera.nearplane, TOLERANCE);
      EXPECT_NEAR(camera->mClipPlaneFar, model.camera.farplane, TOLERANCE);
    }
    if (model.kind == MODELKIND_LIGHT)
    {
      lights++;
      const aiLight* light = nullptr;
      for (unsigned c = 0; c < loaded->mNumLights; c++)
        if (model.name == loaded->mLights[c]->mName.C_Str()) light = loaded->mLights[c];
      ASSERT_NE(light, nullptr) << model.name;
      // Directional and spot lights map to their Assimp types; every other light type is expected
      // as a point light.
      aiLightSourceType type = model.light.type == LIGHTTYPE_DIRECTIONAL ? aiLightSource_DIRECTIONAL
                               : model.light.type == LIGHTTYPE_SPOT      ? aiLightSource_SPOT
                                                                         : aiLightSource_POINT;
      EXPECT_EQ(light->mType, type) << model.name;
      // Colour scaled by the intensity in percent.
      double scale = model.light.intensity / 100.0;
      // For intensity 200 and colour (1, 0.5, 0), the expected diffuse colour is (2, 1, 0).
      VEC3 colour{model.light.colour.x * scale, model.light.colour.y * scale, model.light.colour.z * scale};
      EXPECT_TRUE(Near(aiVector3D(light->mColorDiffuse.r, light->mColorDiffuse.g, light->mColorDiffuse.b), colour))
          << model.name;
      // The decay type picks the one attenuation term that is not zero.
      bool constant = light->mAttenuationConstant != 0.0f, linear = light->mAttenuationLinear != 0.0f,
           quadratic = light->mAttenuationQuadratic != 0.0f;
      // Decay 0 means only the constant term is non-zero, 1 only the linear term, 2 only the
      // quadratic term.
      EXPECT_EQ(constant, model.light.decay == 0) << model.name;
      EXPECT_EQ(linear, model.light.decay == 1) << model.name;
      EXPECT_EQ(quadratic, model.light.decay == 2) << model.name;
    }
  }
  // The totals must match, so Assimp added no camera or light that the description lacks.
  EXPECT_EQ(loaded->mNumCameras, cameras);
  EXPECT_EQ(loaded->mNumLights, lights);
}

TEST_P(FBXGENASSIMP, SkinsWeightsAndBindMatrices)
{
  for (const SKIN& skin : scene.skins)
  {
    const aiMesh* mesh = MeshOf(skin.model);
    ASSERT_NE(mesh, nullptr);
    const MESH& meant = scene.meshes[scene.models[skin.model].mesh];
    // One Assimp bone per cluster, matched below by the bone model's name.
    ASSERT_EQ(mesh->mNumBones, skin.clusters.size());
    aiMatrix4x4 meshworld = ToAssimp(scene.World(skin.model));
    for (const CLUSTER& cluster : skin.clusters)
    {
      const std::string& bonename = scene.models[cluster.bone].name;
      const aiBone* bone = nullptr;
      for (unsigned b = 0; b < mesh->mNumBones; b++)
        if (bonename == mesh->mBones[b]->mName.C_Str()) bone = mesh->mBones[b];
      ASSERT_NE(bone, nullptr) << bonename;
      // Weights per control point: every polygon vertex of a point carries it.
      std::map<int, double> weights;
      // Maps each control point to its weight in the cluster; a point listed twice keeps its last
      // weight.
      for (size_t k = 0; k < cluster.indices.size(); k++) weights[cluster.indices[k]] = cluster.weights[k];
      // Each corner whose control point has a weight counts once, so a point shared by four
      // triangles adds four.
      size_t expected = 0;
      for (const auto& t : meant.triangles)
        for (int point : t) expected += weights.count(point);
      EXPECT_EQ(bone->mNumWeights, expected) << bonename;
      for (unsigned w = 0; w < bone->mNumWeights; w++)
      {
        unsigned vertex = bone->mWeights[w].mVertexId;
        // Vertex ids follow corner order: vertex 7 is corner 7 % 3 = 1 of triangle 7 / 3 = 2.
        int point = meant.triangles[vertex / 3][vertex % 3];
        ASSERT_TRUE(weights.count(point)) << bonename << " vertex " << vertex;
        EXPECT_NEAR(bone->mWeights[w].mWeight, weights[point], TOLERANCE) << bonename;
      }
      // The bind matrix Assimp keeps is the cluster's "Transform": the
      // inverse of the bone's bind world times the mesh's.
      aiMatrix4x4 offset = ToAssimp(scene.World(cluster.bone)).Inverse() * meshworld;
      EXPECT_TRUE(Near(bone->mOffsetMatrix, offset)) << bonename << Print(bone->mOffsetMatrix) << " " << Print(offset);
    }
  }
}

TEST_P(FBXGENASSIMP, BlendShapes)
{
  for (const BLENDSHAPE& shape : scene.blendshapes)
  {
    const aiMesh* mesh = MeshOf(shape.model);
    ASSERT_NE(mesh, nullptr);
    const MESH& meant = scene.meshes[scene.models[shape.model].mesh];
    // Each shape's mesh must carry exactly one target.
    ASSERT_EQ(mesh->mNumAnimMeshes, 1u);
    const aiAnimMesh* target = mesh->mAnimMeshes[0];
    EXPECT_NE(std::string(target->mName.C_Str()).find(shape.channel), std::string::npos) << target->mName.C_Str();
    // Assimp gives the only target of a channel its full weight and does
    // not read the channel's DeformPercent into it.
    EXPECT_EQ(target->mWeight, 1.0f);
    ASSERT_EQ(target->mNumVertices, mesh->mNumVertices);
    std::map<int, VEC3> offsets;
    // Offsets by control point; points not listed stay at their rest position.
    for (size_t k = 0; k < shape.indices.size(); k++) offsets[shape.indices[k]] = shape.offsets[k];
    int wrong = 0;
    for (unsigned v = 0; v < target->mNumVertices; v++)
    {
      // A vertex's expected position is its control point plus that point's offset, if it has one.
      int point = meant.triangles[v / 3][v % 3];
      VEC3 p = meant.points[point];
      if (offsets.count(point)) p = {p.x + offsets[point].x, p.y + offsets[point].y, p.z + offsets[point].z};
      if (!Near(target->mVertices[v], p)) wrong++;
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_P(FBXGENASSIMP, AnimationKeys)
{
  // One Assimp animation per stack, in the same order.
  ASSERT_EQ(loaded->mNumAnimations, scene.stacks.size());
  for (size_t s = 0; s < scene.stacks.size(); s++)
  {
    const STACK& stack = scene.stacks[s];
    const aiAnimation* animation = loaded->mAnimations[s];
    EXPECT_NE(std::string(animation->mName.C_Str()).find(stack.name), std::string::npos) << animation->mName.C_Str();
    // Must be positive, since key times in seconds are turned into ticks by multiplying by it.
    ASSERT_GT(animation->mTicksPerSecond, 0.0);
    int checked = 0;
    for (const LAYER& layer : stack.layers)
      for (const CURVENODE& node : layer.nodes)
      {
        // Assimp keeps the transform curves of models only: the material
        // colour and the blend-shape weight are not in its node channels.
        if (node.targetkind != CURVETARGET_MODEL) continue;
        const std::string& target = scene.models[node.target].name;
        const aiNodeAnim* channel = nullptr;
        for (unsigned c = 0; c < animation->mNumChannels; c++)
          if (target == animation->mChannels[c]->mNodeName.C_Str()) channel = animation->mChannels[c];
        ASSERT_NE(channel, nullptr) << target;
        // The key times of the first curve stand for all three axis curves of the node.
        const CURVE& first = node.curves[0];
        for (size_t k = 0; k < first.seconds.size(); k++)
        {
          // With 1000 ticks a second, a key at 0.25 s is looked for at tick 250.
          double time = first.seconds[k] * animation->mTicksPerSecond;
          VEC3 value{node.curves[0].values[k], node.curves[1].values[k], node.curves[2].values[k]};
          // Finds the first key within 1e-3 ticks of the time; being generic, the lambda serves
          // both vector and quaternion keys.
          auto keyat = [&](auto* keys, unsigned count) -> decltype(keys) {
            for (unsigned i = 0; i < count; i++)
              if (std::fabs(keys[i].mTime - time) < 1e-3) return &keys[i];
            return nullptr;
          };
          if (node.word == "T")
          {
            const aiVectorKey* key = keyat(channel->mPositionKeys, channel->mNumPositionKeys);
            ASSERT_NE(key, nullptr) << target << " t=" << time;
            EXPECT_TRUE(Near(key->mValue, value)) << target << " t=" << time;
          }
          else if (node.word == "S")
          {
            const aiVectorKey* key = keyat(channel->mScalingKeys, channel->mNumScalingKeys);
            ASSERT_NE(key, nullptr) << target << " t=" << time;
            EXPECT_TRUE(Near(key->mValue, value)) << target << " t=" << time;
          }
          else if (node.word == "R")
          {
            const aiQuatKey* key = keyat(channel->mRotationKeys, channel->mNumRotationKeys);
            ASSERT_NE(key, nullptr) << target << " t=" << time;
            // The expected rotation is built as a matrix with Compose from zero translation, the
            // key's three values and unit scale, then turned into a quaternion.
            aiMatrix4x4 rotation = ToAssimp(Compose({}, value, {1, 1, 1}));
            aiQuaternion meant{aiMatrix3x3(rotation)};
            const aiQuaternion& got = key->mValue;
            // q and -q are the same rotation, so the absolute value of the dot product is
            // compared; for equal unit quaternions it is 1.
            double dot = meant.w * got.w + meant.x * got.x + meant.y * got.y + meant.z * got.z;
            EXPECT_NEAR(std::fabs(dot), 1.0, 1e-4) << target << " t=" << time;
          }
          checked++;
        }
      }
    // Each stack must have had at least one key compared.
    EXPECT_GT(checked, 0);
  }
}

// Each name runs every FBXGENASSIMP test; the four suites only group the catalogue's scenes.
INSTANTIATE_TEST_SUITE_P(Catalogue, FBXGENASSIMP, ::testing::Values("base", "large", "testfonts", "testcube", "facerig"));
INSTANTIATE_TEST_SUITE_P(RenderPasses, FBXGENASSIMP,
                         ::testing::Values("testblending", "testmultirender", "omni", "testpasses", "testreflection",
                                           "testcubemap", "envmap"));
INSTANTIATE_TEST_SUITE_P(Animation, FBXGENASSIMP,
                         ::testing::Values("textanimation", "testmilestone", "mergelayersa", "mergelayersb"));
INSTANTIATE_TEST_SUITE_P(XMLScenes, FBXGENASSIMP,
                         ::testing::Values("layers_base", "layers_jump", "layers_spin", "base_wave", "base_jump",
                                           "testphy", "ring", "renderobject_base", "renderobject_3"));
