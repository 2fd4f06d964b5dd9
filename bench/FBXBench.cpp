// FBX text files other tools exported: the framework's FBX reader against
// Assimp on the text files of assimp-testmodels, both from the bytes already
// in memory, their polygons fanned into triangles for the framework's reader
// (Assimp reads the originals). The large generated scene is timed by the
// load pair beside this one.
#include <benchmark/benchmark.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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
#include "../tests/graphic/files/LoadedObject.h"

namespace fbxtestmodels
{
std::vector<std::pair<std::string, std::string>> TestModels()
{
  std::vector<std::pair<std::string, std::string>> files;
  std::error_code ec;
  for (auto& entry : std::filesystem::recursive_directory_iterator("/usr/share/assimp/models/FBX", ec))
  {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Text files only, and those without texture images (which the
    // package does not ship).
    if (text.rfind("; FBX 7", 0) != 0 || text.find("\tTexture: ") != std::string::npos) continue;
    files.emplace_back(text, TriangulateFBXText(text));
  }
  return files;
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
    DeleteLoadedObject(object);
    return nullptr;
  }
  return object;
}

const aiScene* LoadReference(Assimp::Importer& importer, const std::string& text)
{
  return importer.ReadFileFromMemory(text.data(), text.size(), 0, "fbx");
}
}  // namespace fbxtestmodels

namespace
{
void FBXTestModels_ours(benchmark::State& state)
{
  static const auto files = fbxtestmodels::TestModels();
  if (files.empty()) state.SkipWithError("assimp-testmodels is not installed");
  for (auto _ : state)
    for (auto& file : files)
    {
      GRPOBJECT* object = fbxtestmodels::LoadOurs(file.second);
      if (object) DeleteLoadedObject(object);
      GRPMATERIALLIBRARY::DelInstance();
    }
}

void FBXTestModels_reference(benchmark::State& state)
{
  static const auto files = fbxtestmodels::TestModels();
  if (files.empty()) state.SkipWithError("assimp-testmodels is not installed");
  for (auto _ : state)
    for (auto& file : files)
    {
      Assimp::Importer importer;
      benchmark::DoNotOptimize(fbxtestmodels::LoadReference(importer, file.first));
    }
}
}  // namespace

BENCHMARK(FBXTestModels_ours)->Name("FBXTestModels/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(FBXTestModels_reference)->Name("FBXTestModels/reference")->Unit(benchmark::kMillisecond);
