// One frame of the screen test (test 26) through the framework (the test's
// input and colour step, then the application frame: input poll, sound,
// render, buffer swap, context, statistics) against the same frame drawn by
// plain GL calls (clear colour, clear, buffer swap) on the same window.
// Needs an X display with GLX; without one both report an error.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "Platforms/Windows/GRPWindowsFactory.h"
#include "Platforms/Windows/GRPWindowsScreen.h"
#include "Platforms/Windows/INPWindowsFactory.h"
#include "Platforms/Windows/XWindowsFactory.h"
#include "Platforms/Windows/XWindowsMain.h"
#include "Platforms/host/HostGLX.h"
#include "app/TestBaseScreen.h"
#include "app/Vantrel.h"
#include "graphic/images/GRPFactory.h"
#include "input/INPManager.h"

namespace
{

// The window, context, renderer and input devices of one benchmark run.
class FRAMEBENCH
{
 public:
  FRAMEBENCH()
  {
    if (!std::getenv("DISPLAY")) return;
    xfactory = new XWINDOWSFACTORY();
    grpfactory = new GRPWINDOWSFACTORY();
    INPFACTORY::SetInstance(&inputfactory);
    INPWINDOWSFACTORY::SetScreenQuery(WINDOWSMAIN::QueryScreenWindow);
    application.SetFullScreen(false);
    application.SetWindowSize(320, 240);
    ready = application.IniScreen(nullptr, nullptr) && application.IniRenderer() && application.IniInputManager();
    if (!ready) return;
    test = std::make_unique<TESTBASESCREEN>(&application);
    ready = test->IniResources();
  }

  ~FRAMEBENCH()
  {
    test.reset();
    application.EndRenderer();
    application.EndScreen();
    INPMANAGER::DelInstance();
    INPWINDOWSFACTORY::SetScreenQuery(nullptr);
    INPFACTORY::SetInstance(nullptr);
    delete grpfactory;
    grpfactory = nullptr;
    delete xfactory;
    xfactory = nullptr;
  }

  bool ready = false;
  VANTREL application;
  INPWINDOWSFACTORY inputfactory;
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
