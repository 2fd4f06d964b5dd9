// One frame of the shadow test (17: a spot light's shadow-map pass before the
// scene) and of the environment-mapping test (31: six cube-map faces drawn
// around a sphere, then the scene) through the renderer, against the same
// frame in plain GL calls: the calls that frame made to the driver,
// recorded once and played back without the code that decided them. Both
// wait for the frame with glFinish; the time is the calling thread's.
// The tests' scene files are written by the scene generator into a folder
// of their own, so the benchmark needs nothing made beforehand. Without an
// X display with GLX both sides are skipped.
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchApplication.h"
#include "FBXGenScenes.h"
#include "FBXGenWriter.h"
#include "GLReplay.h"
#include "app/TestBaseCubeMap.h"
#include "app/TestBaseShadows.h"
#include "base/XPathsManager.h"
#include "graphic/render/GRPRenderStatistics.h"
#include "graphic/render/GRPRenderer.h"

namespace
{
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// The resources folder of the two tests, made once for the program: their
// folder "shadows" with the generator's "omni.fbx" and "EnvMap.FBX".
struct PASSRESOURCES
{
  std::filesystem::path root;
  bool ready = false;

  PASSRESOURCES()
  {
    root = std::filesystem::temp_directory_path() / ("qor_bench_passes_" + std::to_string(getpid()));
    const std::filesystem::path graphics = root / "shadows" / "graphics";
    std::error_code error;
    std::filesystem::create_directories(graphics, error);
    if (error) return;
    ready = true;
    for (const auto& [name, file] : {std::pair{"omni", "omni.fbx"}, std::pair{"envmap", "EnvMap.FBX"}})
    {
      const fbxgen::SCENEENTRY* entry = fbxgen::FindScene(name);
      if (!entry)
      {
        ready = false;
        continue;
      }
      // The scene and, beside it, the images its textures use.
      const fbxgen::SCENE scene = entry->build(fbxgen::OPTIONS());
      std::ofstream(graphics / file, std::ios::binary) << fbxgen::FBXGENWRITER::Write(scene, file);
      for (const fbxgen::TEXTURE& texture : scene.textures)
        std::ofstream(graphics / texture.file, std::ios::binary) << fbxgen::FBXGENWRITER::WriteTexture(texture);
    }
  }
  ~PASSRESOURCES()
  {
    std::error_code error;
    std::filesystem::remove_all(root, error);
  }
};

PASSRESOURCES& Resources()
{
  static PASSRESOURCES resources;
  return resources;
}

// The application with one of the tests started over the generated folder,
// and a few frames drawn so that every map and target exists.
template <typename TEST>
class PASSFRAME : public BENCHAPPLICATION
{
 public:
  PASSFRAME() : BENCHAPPLICATION(kWidth, kHeight)
  {
    if (!ready) return;
    ready = false;
    if (!Resources().ready)
    {
      why = "the scene files could not be written";
      return;
    }
    XPATH root(Resources().root.string().c_str());
    XPATHSMANAGER::GetInstance().AddPathSection(XPATHSMANAGERSECTIONTYPE_ROOT, root);
    test = std::make_unique<TEST>(&application);
    if (!test->IniResources())
    {
      why = "the test did not start";
      return;
    }
    renderer = application.GetRenderer();
    if (!renderer) return;
    for (int frame = 0; frame < 3; frame++) Frame();
    ready = true;
  }
  ~PASSFRAME() override { test.reset(); }

  // One frame of the test through the renderer.
  void Frame()
  {
    test->Update();
    renderer->Render();
    glFinish();
  }

  // The window's pixels as drawn last.
  std::vector<unsigned char> Pixels()
  {
    std::vector<unsigned char> pixels((size_t)kWidth * kHeight * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }

  // Fills the window with a colour no frame draws, leaving the GL state as
  // it found it, so that a replay that drew nothing would show.
  void Blank()
  {
    GLint framebuffer = 0;
    GLfloat colour[4];
    GLboolean mask[4];
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)framebuffer);
  }

  // False, with the benchmark skipped and the reason given, when the test
  // did not start.
  bool Started(benchmark::State& state)
  {
    if (!ready) state.SkipWithError(why);
    return ready;
  }

  const char* why = "no X display with GLX";
  std::unique_ptr<TEST> test;
  GRPRENDERER* renderer = nullptr;
};

template <typename TEST>
void PassFrameOurs(benchmark::State& state)
{
  PASSFRAME<TEST> bench;
  if (!bench.Started(state)) return;
  uint64_t draws = 0;
  for (auto _ : state)
  {
    bench.Frame();
    draws = GRPRENDERSTATISTICS::drawcalls;
  }
  state.counters["draws"] = (double)draws;
}

// The frame recorded once, then played back: it must draw what the renderer
// drew, or the comparison would not be one.
template <typename TEST>
void PassFrameReference(benchmark::State& state)
{
  PASSFRAME<TEST> bench;
  if (!bench.Started(state)) return;
  GLREPLAY replay;
  replay.Begin();
  bench.Frame();
  if (!replay.End())
  {
    state.SkipWithError(("the frame made a call a replay cannot repeat: " + replay.Refused()).c_str());
    return;
  }
  const std::vector<unsigned char> drawn = bench.Pixels();
  bench.Blank();
  replay.Play();
  glFinish();
  if (bench.Pixels() != drawn)
  {
    state.SkipWithError("the replayed frame differs from the renderer's");
    return;
  }
  for (auto _ : state)
  {
    replay.Play();
    glFinish();
  }
  state.counters["draws"] = (double)replay.GetDrawCount();
  state.counters["calls"] = (double)replay.GetCallCount();
}

}  // namespace

BENCHMARK(PassFrameOurs<TESTBASESHADOWS>)->Name("ShadowsFrame/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(PassFrameReference<TESTBASESHADOWS>)->Name("ShadowsFrame/reference")->Unit(benchmark::kMicrosecond);
BENCHMARK(PassFrameOurs<TESTBASEENVIRONMENTMAPPING>)->Name("EnvMapFrame/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(PassFrameReference<TESTBASEENVIRONMENTMAPPING>)
    ->Name("EnvMapFrame/reference")
    ->Unit(benchmark::kMicrosecond);
