// A GLX context on a small hidden window and a 32 x 32 frame buffer object
// for the scene model's drawing tests. Without a display the tests skip.
#pragma once

#include <gtest/gtest.h>

#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <array>
#include <cstdint>
#include <cstdlib>

// One RGBA pixel as returned by SCENEGLTEST::Pixel.
typedef std::array<uint8_t, 4> SCENEPIXEL;

class SCENEGLCONTEXT
{
 public:
  // Built on first use and never deleted, so one context serves every test; if setup failed, later
  // calls do not retry and Ready stays false.
  static SCENEGLCONTEXT& Get()
  {
    static SCENEGLCONTEXT* context = new SCENEGLCONTEXT();
    return *context;
  }
  bool Ready() const { return ready; }
  // Each test makes the context current again; false when setup did not finish.
  bool MakeCurrent() { return ready && glXMakeCurrent(display, window, context); }

 private:
  SCENEGLCONTEXT()
  {
    // With no DISPLAY, or no display to open, ready stays false and each test skips in SetUp.
    if (!std::getenv("DISPLAY")) return;
    display = XOpenDisplay(nullptr);
    if (!display) return;
    // 8-bit red, green and blue, a 16-bit depth buffer and double buffering, in a window-capable
    // config; None ends the list.
    const int attributes[] = {GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RED_SIZE, 8,
                              GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_DEPTH_SIZE, 16, GLX_DOUBLEBUFFER, True, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    if (!configs || count == 0) return;
    // The first matching config is used both for the window's visual and for the context.
    XVisualInfo* visual = glXGetVisualFromFBConfig(display, configs[0]);
    if (!visual) return;
    XSetWindowAttributes set = {};
    set.colormap = XCreateColormap(display, RootWindow(display, visual->screen), visual->visual, AllocNone);
    // The window is only something to make current; tests draw into the 32 x 32 frame buffer
    // object that SCENEGLTEST binds.
    window = XCreateWindow(display, RootWindow(display, visual->screen), 0, 0, 16, 16, 0, visual->depth, InputOutput,
                           visual->visual, CWColormap, &set);
    // A legacy context is a compatibility one: no vertex array object needed.
    context = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
    XFree(visual);
    XFree(configs);
    if (!context || !glXMakeCurrent(display, window, context)) return;
    // glewExperimental makes GLEW load entry points even where the extension list does not report
    // them, and it must be set before glewInit.
    glewExperimental = GL_TRUE;
    ready = glewInit() == GLEW_OK;
  }

  Display* display = nullptr;
  Window window = 0;
  GLXContext context = nullptr;
  bool ready = false;
};

class SCENEGLTEST : public ::testing::Test
{
 public:
  static constexpr int kWidth = 32;
  static constexpr int kHeight = 32;

 protected:
  // Tests skip when no context can be made current. The frame buffer object is created once and
  // shared, since its names are static; each test then rebinds it, resets viewport and state, and
  // clears to opaque black.
  void SetUp() override
  {
    if (!SCENEGLCONTEXT::Get().MakeCurrent()) GTEST_SKIP() << "no display with GLX";
    if (!framebuffer)
    {
      glGenFramebuffers(1, &framebuffer);
      glGenRenderbuffers(1, &colorbuffer);
      glBindRenderbuffer(GL_RENDERBUFFER, colorbuffer);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
      glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorbuffer);
      ASSERT_EQ((GLenum)GL_FRAMEBUFFER_COMPLETE, glCheckFramebufferStatus(GL_FRAMEBUFFER));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, kWidth, kHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Any GL error left by the setup fails the test here, before drawing starts.
    ASSERT_EQ((GLenum)GL_NO_ERROR, glGetError());
  }

  void TearDown() override
  {
    // Nothing to undo when the context never came up.
    if (!SCENEGLCONTEXT::Get().Ready()) return;
    glUseProgram(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Indices 0 to 19 cover the eight fixed attributes and the twelve morph attributes that
    // SCENEGLSERVICES binds.
    for (GLuint index = 0; index < 20; index++) glDisableVertexAttribArray(index);
    // Drains every queued error so that none reaches the next test's check in SetUp.
    while (glGetError() != GL_NO_ERROR)
    {
    }
  }

  // Reads from the bound frame buffer; as in OpenGL, y counts from the bottom row.
  static SCENEPIXEL Pixel(int x, int y)
  {
    SCENEPIXEL pixel = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
  }

  // Static inline, so one frame buffer and one colour buffer serve every test of the fixture.
  static inline GLuint framebuffer = 0;
  static inline GLuint colorbuffer = 0;
};
