// FBX text scenes: the framework's FBX reader against Assimp, both from the
// same bytes already in memory to a scene. The large case is a generated
// scene of tens of megabytes (grids of triangles with normals and texture
// coordinates, a material each, under a tree of nulls); the small one is the
// exported text files of assimp-testmodels, their polygons fanned into
// triangles for the framework's reader (Assimp reads the originals).
#include <benchmark/benchmark.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FBXBenchData.h"
#include "Platforms/Windows/XWindowsFactory.h"
#include "graphic/files/GRPFile3DFBX.h"
#include "graphic/render/GRPSceneServices.h"
#include "graphic/render/GRPShader.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPLight.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"
#include "../tests/graphic/files/FBXTriangulate.h"

namespace fbxbench
{
std::string MakeScene(size_t bytes)
{
  std::ostringstream s;
  s << "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tSceneInfo: \"SceneInfo::GlobalInfo\", \"UserData\" {\n"
       "\t\tProperties70:  {\n\t\t\tP: \"Original|ApplicationName\", \"KString\", \"\", \"\", \"Maya\"\n\t\t}\n\t}\n}\n"
       "GlobalSettings:  {\n\tProperties70:  {\n\t\tP: \"UnitScaleFactor\", \"double\", \"Number\", \"\",1\n\t}\n}\n"
       "Objects:  {\n";
  std::ostringstream links;
  const int side = 100;  // 100 x 100 squares: 20000 triangles a mesh
  int mesh = 0;
  while ((size_t)s.tellp() < bytes)
  {
    const long long geometry = 1000000 + mesh * 10, model = geometry + 1, null = geometry + 2, material = geometry + 3;
    s << "\tGeometry: " << geometry << ", \"Geometry::Grid" << mesh << "\", \"Mesh\" {\n\t\tVertices: *"
      << (side + 1) * (side + 1) * 3 << " {\n\t\t\ta: ";
    for (int y = 0; y <= side; y++)
      for (int x = 0; x <= side; x++)
        s << (x || y ? "," : "") << x * 0.25 << "," << y * 0.25 << "," << ((x * 7 + y * 3 + mesh) % 11) * 0.0625;
    s << "\n\t\t} \n\t\tPolygonVertexIndex: *" << side * side * 6 << " {\n\t\t\ta: ";
    for (int y = 0; y < side; y++)
      for (int x = 0; x < side; x++)
      {
        const int a = y * (side + 1) + x, b = a + 1, c = a + side + 1, d = c + 1;
        s << (x || y ? "," : "") << a << "," << b << "," << ~d << "," << a << "," << d << "," << ~c;
      }
    s << "\n\t\t} \n\t\tLayerElementNormal: 0 {\n\t\t\tMappingInformationType: \"ByVertice\"\n"
         "\t\t\tReferenceInformationType: \"Direct\"\n\t\t\tNormals: *"
      << (side + 1) * (side + 1) * 3 << " {\n\t\t\t\ta: ";
    for (int v = 0; v < (side + 1) * (side + 1); v++) s << (v ? "," : "") << "0,0,1";
    s << "\n\t\t\t} \n\t\t}\n\t\tLayerElementUV: 0 {\n\t\t\tMappingInformationType: \"ByVertice\"\n"
         "\t\t\tReferenceInformationType: \"Direct\"\n\t\t\tUV: *"
      << (side + 1) * (side + 1) * 2 << " {\n\t\t\t\ta: ";
    for (int y = 0; y <= side; y++)
      for (int x = 0; x <= side; x++) s << (x || y ? "," : "") << x / (double)side << "," << y / (double)side;
    s << "\n\t\t\t} \n\t\t}\n\t}\n";
    s << "\tModel: " << null << ", \"Model::Group" << mesh << "\", \"Null\" {\n\t\tProperties70:  {\n"
      << "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\"," << mesh * 30 << ",0,0\n\t\t}\n\t}\n";
    s << "\tModel: " << model << ", \"Model::Grid" << mesh << "\", \"Mesh\" {\n\t\tProperties70:  {\n"
      << "\t\t\tP: \"Lcl Rotation\", \"Lcl Rotation\", \"\", \"A\",0," << mesh * 10 << ",0\n\t\t}\n\t}\n";
    s << "\tMaterial: " << material << ", \"Material::Paint" << mesh << "\", \"\" {\n\t\tProperties70:  {\n"
      << "\t\t\tP: \"DiffuseColor\", \"Color\", \"\", \"A\",0.5,0.25," << (mesh % 10) * 0.1 << "\n\t\t}\n\t}\n";
    links << "\tC: \"OO\"," << null << ",0\n\tC: \"OO\"," << model << "," << null << "\n\tC: \"OO\"," << geometry << ","
          << model << "\n\tC: \"OO\"," << material << "," << model << "\n";
    mesh++;
  }
  s << "}\nConnections:  {\n" << links.str() << "}\n";
  return s.str();
}

const std::string& Scene()
{
  static const std::string scene = MakeScene(kSceneSize);
  return scene;
}

std::vector<std::pair<std::string, std::string>> TestModels()
{
  std::vector<std::pair<std::string, std::string>> files;
  std::error_code ec;
  for (auto& entry : std::filesystem::recursive_directory_iterator("/usr/share/assimp/models/FBX", ec))
  {
    std::ifstream in(entry.path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Text files only, and those without texture images (which the
    // package does not ship).
    if (text.rfind("; FBX 7", 0) != 0 || text.find("\tTexture: ") != std::string::npos) continue;
    files.emplace_back(text, TriangulateFBXText(text));
  }
  return files;
}

void Release(GRPOBJECT* object)
{
  std::set<void*> owned;
  for (uint32_t c = 0; c < object->GetCameras()->GetSize(); c++) owned.insert(object->GetCameras()->Get(c));
  for (uint32_t c = 0; c < object->GetLights()->GetSize(); c++) owned.insert(object->GetLights()->Get(c));
  std::vector<GRPNODE*> nodes;
  std::set<void*> seen;
  for (uint32_t c = 0; c < object->GetNodes()->GetSize(); c++)
  {
    GRPNODE* node = object->GetNodes()->Get(c);
    if (node && !owned.count(node) && seen.insert(node).second) nodes.push_back(node);
  }
  if (object->GetNode() && !owned.count(object->GetNode()) && seen.insert(object->GetNode()).second)
    nodes.push_back(object->GetNode());
  delete object;
  for (GRPNODE* node : nodes) node->GRPATTACHEABLE::SetParent(nullptr);
  for (GRPNODE* node : nodes) delete node;
}

GRPOBJECT* LoadOurs(const std::string& text)
{
  static XWINDOWSFACTORY factory;
  static GRPSCENESERVICES services;
  if (!xfactory) xfactory = &factory;
  services.Install();
  GRPMATERIALLIBRARY::GetInstance();
  GRPSHADERLIBRARY::GetInstance();
  GRPOBJECT* object = new GRPOBJECT();
  GRPFILE3DFBX* reader = new GRPFILE3DFBX();
  reader->SetVerbose(0);
  reader->SetObject(object);
  GRPOBJECT* result = reader->LoadBuffer(text.data(), text.size());
  delete reader;
  if (!result)
  {
    Release(object);
    return nullptr;
  }
  return object;
}

const aiScene* LoadReference(Assimp::Importer& importer, const std::string& text)
{
  return importer.ReadFileFromMemory(text.data(), text.size(), 0, "fbx");
}
}  // namespace fbxbench

namespace
{
void FBXScene_ours(benchmark::State& state)
{
  const std::string& scene = fbxbench::Scene();
  for (auto _ : state)
  {
    GRPOBJECT* object = fbxbench::LoadOurs(scene);
    if (!object)
    {
      state.SkipWithError("the scene did not load");
      return;
    }
    benchmark::DoNotOptimize(object->GetElements()->GetSize());
    state.PauseTiming();
    fbxbench::Release(object);
    GRPMATERIALLIBRARY::DelInstance();
    state.ResumeTiming();
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)scene.size());
}

void FBXScene_reference(benchmark::State& state)
{
  const std::string& scene = fbxbench::Scene();
  for (auto _ : state)
  {
    Assimp::Importer importer;
    const aiScene* loaded = fbxbench::LoadReference(importer, scene);
    if (!loaded)
    {
      state.SkipWithError(importer.GetErrorString());
      return;
    }
    benchmark::DoNotOptimize(loaded->mNumMeshes);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)scene.size());
}

void FBXTestModels_ours(benchmark::State& state)
{
  static const auto files = fbxbench::TestModels();
  if (files.empty()) state.SkipWithError("assimp-testmodels is not installed");
  for (auto _ : state)
    for (auto& file : files)
    {
      GRPOBJECT* object = fbxbench::LoadOurs(file.second);
      if (object) fbxbench::Release(object);
      GRPMATERIALLIBRARY::DelInstance();
    }
}

void FBXTestModels_reference(benchmark::State& state)
{
  static const auto files = fbxbench::TestModels();
  if (files.empty()) state.SkipWithError("assimp-testmodels is not installed");
  for (auto _ : state)
    for (auto& file : files)
    {
      Assimp::Importer importer;
      benchmark::DoNotOptimize(fbxbench::LoadReference(importer, file.first));
    }
}
}  // namespace

BENCHMARK(FBXScene_ours)->Name("FBXScene/ours")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FBXScene_reference)->Name("FBXScene/reference")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FBXTestModels_ours)->Name("FBXTestModels/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(FBXTestModels_reference)->Name("FBXTestModels/reference")->Unit(benchmark::kMillisecond);
