// FBX loading: the FBX text reader (through the 3D file front end) against
// Assimp's FBX importer, both reading the generator's large scene (about
// 40 MB of FBX text: detailed spheres with materials and animation curves)
// from the same file, without post-processing on Assimp's side.
#include <benchmark/benchmark.h>

#include "FBXLoadBench.h"

namespace
{

void BM_FBXLoad_Ours(benchmark::State& state)
{
  fbxbench::TimeOurs(state, fbxbench::LargeScene(), "the FBX reader refused the scene");
  state.SetBytesProcessed(state.iterations() * (int64_t)fbxbench::LargeSceneSize());
}

void BM_FBXLoad_Reference(benchmark::State& state)
{
  fbxbench::TimeAssimp(state, fbxbench::LargeScene());
  state.SetBytesProcessed(state.iterations() * (int64_t)fbxbench::LargeSceneSize());
}

}  // namespace

BENCHMARK(BM_FBXLoad_Ours)->Name("FBXLoad/ours")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FBXLoad_Reference)->Name("FBXLoad/reference")->Unit(benchmark::kMillisecond)->Iterations(3);
