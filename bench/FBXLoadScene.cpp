/*
 * Writes the generator's "large" scene, sized to 40 MB, once per process into a temporary FBX file
 * and removes it at exit. It also holds the load, free, convert and timing helpers that the FBX
 * benchmarks share. The scene is built at the first call to LargeScene or LargeSceneSize. Each
 * LoadOurs result goes back through FreeOurs, which also drops the material library instance.
 * TimeOurs and TimeAssimp time only the load, and the freeing runs with timing paused.
 */
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include "FBXGenScenes.h"
#include "FBXGenWriter.h"
#include "FBXLoadBench.h"
#include "../tests/graphic/files/LoadedObject.h"
#include "graphic/files/GRPFile3D.h"
#include "graphic/files/GRPFile3DKXF.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPLight.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"

namespace fbxbench
{

namespace
{

struct SCENEFILE
{
  std::string path;
  size_t size = 0;

  SCENEFILE()
  {
    fbxgen::OPTIONS options;
    options.megabytes = 40.0;
    std::string text = fbxgen::FBXGENWRITER::Write(fbxgen::FindScene("large")->build(options), "large.fbx");
    // Byte count of the generated text, which the benchmarks multiply by the iteration count for
    // their bytes-per-second figure.
    size = text.size();
    // The process id keeps two runs started side by side from writing to the same file.
    path = (std::filesystem::temp_directory_path() / ("qor_bench_large_" + std::to_string(getpid()) + ".fbx")).string();
    std::ofstream(path, std::ios::binary) << text;
  }
  ~SCENEFILE() { std::remove(path.c_str()); }
};

SCENEFILE& File()
{
  // Built at the first call, so the scene is only generated when a benchmark asks for it;
  // destroyed at exit, which deletes the file.
  static SCENEFILE file;
  return file;
}

}  // namespace

const std::string& LargeScene() { return File().path; }

size_t LargeSceneSize() { return File().size; }

GRPOBJECT* LoadOurs(const std::string& path)
{
  XSTRING text;
  text.Set(path.c_str());
  GRPFILE3D front;
  front.SetVerbose(1);
  front.SetLoadFlags(0x1FD);
  return front.Load(text.Get());
}

void FreeOurs(GRPOBJECT* object)
{
  if (object)
  {
    DeleteLoadedObject(object);
  }
  // Runs even when the object is null, so a refused load also leaves the material library emptied
  // for the next load.
  GRPMATERIALLIBRARY::DelInstance();
}

bool SaveAsKXF(const std::string& from, const std::string& to)
{
  GRPOBJECT* object = LoadOurs(from);
  bool saved = false;
  if (object)
  {
    GRPFILE3DKXF saver;
    saver.Ini();
    saver.SetVerbose(0);
    saver.SetObject(object);
    XSTRING text;
    text.Set(to.c_str());
    saved = saver.Save(text.Get());
  }
  FreeOurs(object);
  return saved;
}

void TimeOurs(benchmark::State& state, const std::string& path, const char* refused)
{
  for (auto _ : state)
  {
    GRPOBJECT* object = LoadOurs(path);
    if (!object)
    {
      state.SkipWithError(refused);
      break;
    }
    state.PauseTiming();
    FreeOurs(object);
    state.ResumeTiming();
  }
}

void TimeAssimp(benchmark::State& state, const std::string& path)
{
  for (auto _ : state)
  {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, 0);
    if (!scene)
    {
      state.SkipWithError("Assimp refused the scene");
      break;
    }
    benchmark::DoNotOptimize(scene->mNumMeshes);
    state.PauseTiming();
    importer.FreeScene();
    state.ResumeTiming();
  }
}

}  // namespace fbxbench
