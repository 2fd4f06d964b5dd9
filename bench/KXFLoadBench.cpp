// Binary scene files: the generator's large scene, read from FBX text once
// and saved as a binary scene file, then loaded from that file through the
// 3D file front end. Paired with the FBX load's reference (Assimp reading the
// FBX text), beside the FBX text reader's own line: the binary load is the
// faster one.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "FBXLoadBench.h"

namespace
{

// The large scene saved as a binary file (once per process); empty when the
// save was refused.
const std::string& BinaryScene()
{
  static const std::string path = [] {
    std::string out = (std::filesystem::temp_directory_path() / ("qor_bench_large_" + std::to_string(getpid()) + ".kxf")).string();
    return fbxbench::SaveAsKXF(fbxbench::LargeScene(), out) ? out : std::string();
  }();
  return path;
}

struct REMOVER
{
  ~REMOVER()
  {
    if (!BinaryScene().empty()) std::remove(BinaryScene().c_str());
  }
};

void BM_KXFLoad(benchmark::State& state)
{
  static REMOVER remover;
  const std::string& path = BinaryScene();
  if (path.empty())
  {
    state.SkipWithError("the large scene could not be saved as a binary file");
    return;
  }
  fbxbench::TimeOurs(state, path, "the binary reader refused the scene");
  state.SetBytesProcessed(state.iterations() * (int64_t)std::filesystem::file_size(path));
}

}  // namespace

BENCHMARK(BM_KXFLoad)->Name("FBXLoad/ours_kxf")->Unit(benchmark::kMillisecond)->Iterations(3);
