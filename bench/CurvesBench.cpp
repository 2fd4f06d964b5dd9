// Long animation curves. A motion-capture take is made of long curves (120
// keys a second for minutes), and their load must cost in proportion to
// their keys:
//   - FBXLongCurves: a box moved by three linear curves of 200,000 keys
//     each (about 11 MB of FBX text), the FBX text reader against Assimp on
//     the same file;
//   - CurvesPerKey<format><kind>: for FBX and the binary scene format, with
//     linear and with cubic curves, a file of three long curves ("ours")
//     against a file of as many keys in curves of 100 keys ("reference",
//     two thousand curves). Both files hold the same models, so the ratio is
//     that of the times per key: near 1 when a long curve costs what its keys
//     cost, and far above it when a curve's cost grows with the square of
//     its keys.
// The files are written by the scene generator once per process (the binary
// ones saved from the FBX load) and removed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "FBXGenScenes.h"
#include "FBXGenWriter.h"
#include "FBXLoadBench.h"

namespace
{

// Keys per long curve: 200,000 for the FBX files; the binary format counts a
// curve's keys in 16 bits, so its long curves hold 65,000.
constexpr int FBXKEYS = 200000;
constexpr int KXFKEYS = 65000;
constexpr int SHORTKEYS = 100;

struct CURVEFILES
{
  std::map<std::string, std::string> paths;

  ~CURVEFILES()
  {
    for (auto& entry : paths)
      if (!entry.second.empty()) std::remove(entry.second.c_str());
  }

  static std::string Path(const std::string& name)
  {
    return (std::filesystem::temp_directory_path() / ("qor_bench_" + name + "_" + std::to_string(getpid()))).string();
  }

  // The generator's scene as FBX text (written at the first call).
  const std::string& FBX(const std::string& name, int models, int animated, int keys, int interpolation)
  {
    auto found = paths.find(name + ".fbx");
    if (found != paths.end()) return found->second;
    const std::string path = Path(name) + ".fbx";
    std::ofstream(path, std::ios::binary) << fbxgen::FBXGENWRITER::Write(
        fbxgen::CurvesScene(models, animated, keys, interpolation), name + ".fbx");
    return paths[name + ".fbx"] = path;
  }

  // The same scene read by the FBX reader and saved as a binary scene file;
  // empty when the save was refused.
  const std::string& KXF(const std::string& name, int models, int animated, int keys, int interpolation)
  {
    auto found = paths.find(name + ".kxf");
    if (found != paths.end()) return found->second;
    const std::string fbx = FBX(name, models, animated, keys, interpolation);
    std::string path = Path(name) + ".kxf";
    const bool saved = fbxbench::SaveAsKXF(fbx, path);
    std::remove(fbx.c_str());
    paths.erase(name + ".fbx");
    return paths[name + ".kxf"] = saved ? path : std::string();
  }
};

CURVEFILES& Files()
{
  static CURVEFILES files;
  return files;
}

// One load through the 3D file front end, as the program loads a scene.
void LoadOurs(benchmark::State& state, const std::string& path, int64_t keys)
{
  if (path.empty())
  {
    state.SkipWithError("the scene could not be written");
    return;
  }
  fbxbench::TimeOurs(state, path, "the reader refused the scene");
  state.counters["keys"] = (double)keys;
  state.SetItemsProcessed(state.iterations() * keys);
}

// ---- Long curves against Assimp ------------------------------------------------

const std::string& LongLinearFBX()
{
  return Files().FBX("longcurves", 1, 1, FBXKEYS, fbxgen::INTERPOLATION_LINEAR);
}

void FBXLongCurves_Ours(benchmark::State& state) { LoadOurs(state, LongLinearFBX(), 3ll * FBXKEYS); }

void FBXLongCurves_Reference(benchmark::State& state)
{
  const std::string& path = LongLinearFBX();
  fbxbench::TimeAssimp(state, path);
  state.counters["keys"] = 3.0 * FBXKEYS;
  state.SetItemsProcessed(state.iterations() * 3ll * FBXKEYS);
}

// ---- Time per key: a few long curves against many short ones --------------------

// Long: the first model with three curves of `keys` keys. Short: the same
// keys in curves of 100 keys, three to a model. Both files hold as many
// models, so that they differ in their curves only.
struct CURVEPAIR
{
  bool kxf;
  int interpolation;
  int keys;

  int Models() const { return keys / SHORTKEYS; }
  std::string Name(bool shortcurves) const
  {
    return std::string(shortcurves ? "shortcurves" : "longcurves") +
           (interpolation == fbxgen::INTERPOLATION_CUBIC ? "_cubic" : "_linear") + "_" + std::to_string(keys);
  }
  const std::string& File(bool shortcurves) const
  {
    const int animated = shortcurves ? Models() : 1;
    const int perkey = shortcurves ? SHORTKEYS : keys;
    return kxf ? Files().KXF(Name(shortcurves), Models(), animated, perkey, interpolation)
               : Files().FBX(Name(shortcurves), Models(), animated, perkey, interpolation);
  }
};

void CurvesPerKey(benchmark::State& state, CURVEPAIR pair, bool shortcurves)
{
  LoadOurs(state, pair.File(shortcurves), 3ll * pair.keys);
}

}  // namespace

BENCHMARK(FBXLongCurves_Ours)->Name("FBXLongCurves/ours")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(FBXLongCurves_Reference)->Name("FBXLongCurves/reference")->Unit(benchmark::kMillisecond)->Iterations(5);

#define CURVESPERKEY(NAME, KXF, INTERPOLATION, KEYS)                                                                    \
  BENCHMARK_CAPTURE(CurvesPerKey, NAME##_long, CURVEPAIR{KXF, INTERPOLATION, KEYS}, false)                              \
      ->Name("CurvesPerKey" #NAME "/ours")                                                                             \
      ->Unit(benchmark::kMillisecond)                                                                                  \
      ->Iterations(5);                                                                                                 \
  BENCHMARK_CAPTURE(CurvesPerKey, NAME##_short, CURVEPAIR{KXF, INTERPOLATION, KEYS}, true)                              \
      ->Name("CurvesPerKey" #NAME "/reference")                                                                        \
      ->Unit(benchmark::kMillisecond)                                                                                  \
      ->Iterations(5)

CURVESPERKEY(FBXLinear, false, fbxgen::INTERPOLATION_LINEAR, FBXKEYS);
CURVESPERKEY(FBXCubic, false, fbxgen::INTERPOLATION_CUBIC, FBXKEYS);
CURVESPERKEY(KXFLinear, true, fbxgen::INTERPOLATION_LINEAR, KXFKEYS);
CURVESPERKEY(KXFCubic, true, fbxgen::INTERPOLATION_CUBIC, KXFKEYS);
