// One frame of the screen test (test 26) through the framework (the test's
// input and colour step, then the application frame: input poll, sound,
// render, buffer swap, context, statistics) against the same frame drawn by
// plain GL calls (clear colour, clear, buffer swap) on the same window.
// Needs an X display with GLX; without one both report an error.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <memory>

#include "BenchApplication.h"
#include "Platforms/Windows/GRPWindowsScreen.h"
#include "Platforms/host/HostGLX.h"
#include "app/TestBaseScreen.h"

namespace
{

// The application of one benchmark run and the screen test over it.
class FRAMEBENCH : public BENCHAPPLICATION
{
 public:
  FRAMEBENCH() : BENCHAPPLICATION(320, 240)
  {
    if (!ready) return;
    test = std::make_unique<TESTBASESCREEN>(&application);
    ready = test->IniResources();
  }
  ~FRAMEBENCH() override { test.reset(); }

  std::unique_ptr<TESTBASESCREEN> test;
};

void ScreenFrameOurs(benchmark::State& state)
{
  FRAMEBENCH bench;
  if (!bench.ready)
  {
    state.SkipWithError("no X display with GLX");
    return;
  }
  for (auto _ : state)
  {
    bench.test->ManageInput();
    bench.test->Update();
    bench.application.GRPAPPLICATION::Update();
  }
  glFinish();
}

void ScreenFrameReference(benchmark::State& state)
{
  FRAMEBENCH bench;
  if (!bench.ready)
  {
    state.SkipWithError("no X display with GLX");
    return;
  }
  unsigned long window = static_cast<GRPWINDOWSSCREEN*>(bench.application.GetScreen())->GetWindow();
  double t = 0.0;
  for (auto _ : state)
  {
    t += 0.1;
    glClearColor((float)std::sin(t), (float)std::cos(t), (float)(std::sin(t) * std::cos(t)), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    host::GLXSwapBuffers(window);
  }
  glFinish();
}

}  // namespace

static const bool registered = [] {
  benchmark::RegisterBenchmark("ScreenFrame/ours", ScreenFrameOurs)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("ScreenFrame/reference", ScreenFrameReference)->Unit(benchmark::kMicrosecond);
  return true;
}();
