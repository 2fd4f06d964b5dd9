// The shared drawing fixture: one small window with a GLX compatibility
// context per test program (made by the platform screen and context on
// first use and kept until the program ends), and a frame buffer object of
// GLFIXTURE::kWidth x kHeight that every test draws into and reads back.
//
// Each test starts with its context current, the state cache and GL back at
// the defaults a new context gets, the fixture's frame buffer bound and the
// viewport covering it. Without $DISPLAY the tests are skipped; with it, a
// display, window or context that cannot be had fails them. scripts/test
// starts a private Xvfb when none is set.
//
// When the tests are over, before the program returns, the fixture's GL
// names, the context, the window and the display connection are ended: the
// driver's screen goes with the connection and joins its threads, so none
// is left running, or ending, when the leak checker stops every thread at
// exit.
#pragma once

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Platforms/Windows/GRPWindowsContext.h"
#include "Platforms/Windows/GRPWindowsScreen.h"
#include "graphic/render/GRPOpenGL.h"
#include "graphic/render/GRPViewport.h"
#include "host/HostTime.h"
#include "host/HostX11.h"

typedef std::array<uint8_t, 4> GLPIXEL;

class GLFIXTUREHOST
{
 public:
  static constexpr int kWindowWidth = 96;
  static constexpr int kWindowHeight = 64;

  // The one host of the program; its objects stay until the tests end.
  static GLFIXTUREHOST& Get()
  {
    if (!instance) instance = new GLFIXTUREHOST();
    return *instance;
  }

  // Ends the host, if one was made, and the display connection; run once
  // every test has finished.
  static void End(void (*deletenames)())
  {
    if (instance)
    {
      if (instance->MakeCurrent() && deletenames) deletenames();
      delete instance->context;
      delete instance->screen;
      delete instance;
      instance = nullptr;
    }
    host::X11CloseDisplay();
  }

  bool Ready() const { return ready; }
  GRPWINDOWSSCREEN* GetScreen() { return screen; }
  GRPWINDOWSCONTEXT* GetContext() { return context; }
  bool MakeCurrent() { return ready && context->MakeCurrent(); }

 private:
  GLFIXTUREHOST()
  {
    // A server that many programs use at once can be slow to take a new
    // client: the connection is tried again for a while before it counts
    // as missing.
    for (int attempt = 0; attempt < 100 && !host::X11Display() && std::getenv("DISPLAY"); attempt++)
      host::SleepMilliSeconds(200);
    if (!host::X11Display()) return;
    screen = new GRPWINDOWSSCREEN();
    screen->width = kWindowWidth;
    screen->height = kWindowHeight;
    context = new GRPWINDOWSCONTEXT();
    context->SetScreen(screen);
    context->SetSampleCount(0);
    ready = context->Create(nullptr);
  }

  bool ready = false;
  GRPWINDOWSSCREEN* screen = nullptr;
  GRPWINDOWSCONTEXT* context = nullptr;
  static inline GLFIXTUREHOST* instance = nullptr;
};

class GLFIXTURE : public ::testing::Test
{
 public:
  static constexpr int kWidth = 32;
  static constexpr int kHeight = 32;

 protected:
  void SetUp() override
  {
    // Without a display named there is nothing to draw on: the test is
    // skipped. With one, a display, window or context that cannot be had is
    // a failure, never a quiet skip that would pass a run in which nothing
    // was drawn.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    GLFIXTUREHOST& fixturehost = GLFIXTUREHOST::Get();
    ASSERT_TRUE(host::X11Display()) << "the display named could not be opened";
    ASSERT_TRUE(fixturehost.Ready()) << "the display gave no GL window and context";
    ASSERT_TRUE(GLFIXTUREHOST::Get().MakeCurrent()) << "the GL context could not be made current";
    contextcurrent = true;
    ResetGLState();
    if (!framebuffer)
    {
      glGenFramebuffers(1, &framebuffer);
      glGenRenderbuffers(1, &colorbuffer);
      glGenRenderbuffers(1, &depthbuffer);
      glBindRenderbuffer(GL_RENDERBUFFER, colorbuffer);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
      glBindRenderbuffer(GL_RENDERBUFFER, depthbuffer);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
      glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorbuffer);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthbuffer);
      ASSERT_EQ((GLenum)GL_FRAMEBUFFER_COMPLETE, glCheckFramebufferStatus(GL_FRAMEBUFFER));
    }
    BindFixtureFramebuffer();
  }

  void TearDown() override
  {
    // Without a current context a GL call may go through a null entry.
    if (!contextcurrent) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    while (glGetError() != GL_NO_ERROR)
    {
    }
  }

  static void BindFixtureFramebuffer()
  {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, kWidth, kHeight);
    GRPVIEWPORT::ResetApplyCache();
  }

  // Puts GL and the state cache back to the picture a new context starts
  // with, then sets the defaults as the platform context does.
  static void ResetGLState()
  {
    const GRPOPENGLSTATE previous = grpopenglstate;
    grpopenglstate = GRPOPENGLSTATE();
    grpopenglstate.errorbudget = previous.errorbudget;
    grpopengldispatch = grpopengldispatchdefault;
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    for (GLenum capability : {GL_DEPTH_TEST, GL_CULL_FACE, GL_BLEND, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_DITHER,
                              GL_TEXTURE_2D})
      glDisable(capability);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LESS);
    glClearDepth(1.0);
    glCullFace(GL_BACK);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glBlendFunc(GL_ONE, GL_ZERO);
    glBlendEquation(GL_FUNC_ADD);
    glStencilMask(255);
    glStencilFunc(GL_ALWAYS, 0, 255);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glBindTexture(GL_TEXTURE_2D, 0);
    GLSetDefaultState();
    GLResetCounters();
  }

  // Clears the bound frame buffer to one colour (depth to 1, stencil to 0).
  static void ClearTo(float red, float green, float blue, float alpha)
  {
    glClearColor(red, green, blue, alpha);
    grpopenglstate.clearcolor[0] = red;
    grpopenglstate.clearcolor[1] = green;
    grpopenglstate.clearcolor[2] = blue;
    grpopenglstate.clearcolor[3] = alpha;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }

  // RGBA bytes of the bound frame buffer, bottom row first.
  static std::vector<uint8_t> ReadPixels(int x = 0, int y = 0, int width = kWidth, int height = kHeight)
  {
    std::vector<uint8_t> pixels((size_t)width * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }

  static GLPIXEL Pixel(int x, int y)
  {
    GLPIXEL pixel = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
  }

  // Draws a quad over the whole viewport with the current program, the
  // position at attribute 0 (clip space, z = 0) and the texture coordinate
  // at attribute 4 (0..1 over the quad).
  static void DrawFullQuad()
  {
    static const float positions[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, -1, 1, 0};
    static const float coordinates[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, positions);
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(4);
  }

  // True when every channel of the pixel is within tolerance of the value.
  static ::testing::AssertionResult Near(const GLPIXEL& pixel, const GLPIXEL& expected, int tolerance)
  {
    for (int channel = 0; channel < 4; channel++)
      if (abs((int)pixel[channel] - (int)expected[channel]) > tolerance)
        return ::testing::AssertionFailure()
               << "pixel (" << (int)pixel[0] << ", " << (int)pixel[1] << ", " << (int)pixel[2] << ", "
               << (int)pixel[3] << ") expected (" << (int)expected[0] << ", " << (int)expected[1] << ", "
               << (int)expected[2] << ", " << (int)expected[3] << ") within " << tolerance;
    return ::testing::AssertionSuccess();
  }

  // Deletes the fixture's frame buffer and its render buffers (the context
  // is current).
  friend class GLFIXTUREENVIRONMENT;
  static void DeleteNames()
  {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (colorbuffer) glDeleteRenderbuffers(1, &colorbuffer);
    if (depthbuffer) glDeleteRenderbuffers(1, &depthbuffer);
    framebuffer = colorbuffer = depthbuffer = 0;
  }

  static inline GLuint framebuffer = 0;
  static inline GLuint colorbuffer = 0;
  static inline GLuint depthbuffer = 0;
  // Whether set-up made the context current.
  bool contextcurrent = false;
};

// Ends the drawing host after the last test, inside the test program's main.
class GLFIXTUREENVIRONMENT : public ::testing::Environment
{
 public:
  void TearDown() override { GLFIXTUREHOST::End(GLFIXTURE::DeleteNames); }
};

inline ::testing::Environment* const glfixtureenvironment =
    ::testing::AddGlobalTestEnvironment(new GLFIXTUREENVIRONMENT());
