// The platform screen and context on the X display: window size, the
// fallback pixel format, resizing, the close request and full screen.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "GLFixture.h"
#include "TraceRecorder.h"
#include "base/XObserver.h"
#include "graphic/render/GRPViewport.h"
#include "host/HostGLX.h"

namespace
{

class SCREENSIZEOBSERVER : public XOBSERVER
{
 public:
  void HandleEvent(XEVENT* event) override
  {
    GRPXEVENT* size = static_cast<GRPXEVENT*>(event);
    sizes.push_back({(int)event->GetEventType(), size->GetWidth(), size->GetHeight()});
  }
  std::vector<std::array<int, 3>> sizes;
};

class GRPWindowsScreenTest : public ::testing::Test
{
 protected:
  void SetUp() override
  {
    if (!host::X11Display()) GTEST_SKIP() << "no display";
  }
  void TearDown() override
  {
    context.Delete();
    screen.Delete();
  }

  bool Make(int width, int height, int samples)
  {
    screen.width = width;
    screen.height = height;
    context.SetScreen(&screen);
    context.SetSampleCount(samples);
    return context.Create(nullptr);
  }

  GRPWINDOWSSCREEN screen;
  GRPWINDOWSCONTEXT context;
};

}  // namespace

TEST_F(GRPWindowsScreenTest, WindowHasTheClientSizeAskedForAndAContextIsCurrent)
{
  TRACERECORDER trace;
  ASSERT_TRUE(Make(800, 600, 0));
  EXPECT_FALSE(trace.Has(u"Invalid Pixel Format! Try back..."));
  EXPECT_TRUE(screen.HasWindow());
  ASSERT_NE(nullptr, screen.GetHandle());
  int width = 0, height = 0;
  ASSERT_TRUE(host::X11GetClientSize(screen.GetWindow(), width, height));
  EXPECT_EQ(800, width);
  EXPECT_EQ(600, height);

  EXPECT_FALSE(context.IsLost());
  // A compatibility context that takes GLSL 1.10 and the defaults set.
  const char* profile = (const char*)glGetString(GL_VERSION);
  ASSERT_NE(nullptr, profile);
  GLint mask = 0;
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
  EXPECT_EQ(0, mask & GL_CONTEXT_CORE_PROFILE_BIT);
  GLint alignment = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  EXPECT_EQ(1, alignment);
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  EXPECT_EQ(1, alignment);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_GT(grpopenglstate.maxvertexattribs, 7);

  // The frame is presented; without a window nothing is.
  EXPECT_TRUE(screen.Update());
  context.Delete();
  EXPECT_TRUE(context.IsLost());
  EXPECT_TRUE(screen.Delete());
  EXPECT_FALSE(screen.HasWindow());
  EXPECT_FALSE(screen.Update());
}

TEST_F(GRPWindowsScreenTest, ImpossibleSampleCountFallsBackToAFormatWithout)
{
  TRACERECORDER trace;
  ASSERT_TRUE(Make(64, 48, 1024));
  EXPECT_TRUE(trace.Has(u"Invalid Pixel Format! Try back..."));
  EXPECT_FALSE(trace.Has(u"\n\n\n\nInvalid Pixel Format!"));
  EXPECT_FALSE(context.IsLost());
  // The fallback asks for 24 depth bits and no multisampling.
  const int glxdepthsize = 12;
  EXPECT_GE(host::GLXConfigAttribute(screen.GetConfig(), glxdepthsize), 24);
  GLint samples = -1;
  glGetIntegerv(GL_SAMPLES, &samples);
  EXPECT_EQ(0, samples);
}

TEST_F(GRPWindowsScreenTest, ResizeSetsClientSizeViewportsAndPostsTheScreenEvent)
{
  ASSERT_TRUE(Make(320, 240, 0));
  GRPVIEWPORT viewport;
  screen.AddViewport(&viewport);
  SCREENSIZEOBSERVER observer;
  ASSERT_TRUE(observer.SubscribeEvent(GRPXEVENT_TYPE_SCREEN_CHANGESIZE, &screen));

  ASSERT_TRUE(screen.Resize(400, 300));
  int width = 0, height = 0;
  ASSERT_TRUE(host::X11GetClientSize(screen.GetWindow(), width, height));
  EXPECT_EQ(400, width);
  EXPECT_EQ(300, height);
  EXPECT_EQ(400, screen.width);
  EXPECT_EQ(300, screen.height);
  float viewportwidth = 0, viewportheight = 0;
  viewport.GetWindowSize(viewportwidth, viewportheight);
  EXPECT_EQ(400.0f, viewportwidth);
  EXPECT_EQ(300.0f, viewportheight);
  EXPECT_FALSE(viewport.IsMarkedForUpdate());
  ASSERT_EQ(1u, observer.sizes.size());
  EXPECT_EQ((std::array<int, 3>{0x2004, 400, 300}), observer.sizes[0]);
  observer.UnSubscribeEvent(GRPXEVENT_TYPE_SCREEN_CHANGESIZE, &screen);
  screen.RemoveViewport(&viewport);
}

// The window has no sizing border: the window manager is told that its
// smallest and largest size are its client size, also after the program
// resizes it.
TEST_F(GRPWindowsScreenTest, TheWindowManagerIsToldTheSizeIsFixed)
{
  ASSERT_TRUE(Make(320, 240, 0));
  Display* display = (Display*)host::X11Display();
  const int sizes[][2] = {{320, 240}, {400, 300}, {200, 150}};
  for (const auto& size : sizes)
  {
    if (size[0] != screen.width)
    {
      ASSERT_TRUE(screen.Resize(size[0], size[1]));
    }
    XSizeHints hints = {};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(display, screen.GetWindow(), &hints, &supplied));
    EXPECT_EQ(PMinSize | PMaxSize, hints.flags & (PMinSize | PMaxSize)) << size[0];
    EXPECT_EQ(size[0], hints.min_width);
    EXPECT_EQ(size[1], hints.min_height);
    EXPECT_EQ(size[0], hints.max_width);
    EXPECT_EQ(size[1], hints.max_height);
    int width = 0, height = 0;
    ASSERT_TRUE(host::X11GetClientSize(screen.GetWindow(), width, height));
    EXPECT_EQ(size[0], width);
    EXPECT_EQ(size[1], height);
  }
}

TEST_F(GRPWindowsScreenTest, CloseRequestPostsQuitCodeThree)
{
  ASSERT_TRUE(Make(100, 80, 0));
  Display* display = (Display*)host::X11Display();
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = screen.GetWindow();
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSendEvent(display, screen.GetWindow(), False, NoEventMask, &event);
  XSync(display, False);

  // Messages are taken one at a time; the close request's dispatch posts
  // the quit message, which comes out before any later X event.
  host::X11Message message;
  bool quit = false;
  for (int turn = 0; turn < 200 && !quit; turn++)
  {
    if (!host::X11PeekMessage(message)) continue;
    if (message.kind == host::X11MESSAGE_QUIT)
    {
      EXPECT_EQ(3, message.code);
      quit = true;
    }
    host::X11DispatchMessage(message);
  }
  EXPECT_TRUE(quit);
}

// A window destroyed by another client, its loss found from its
// DestroyNotify, from the event still waiting in the queue when the renderer
// asks before a frame, or from a request on the window that fails: from
// then on no context is current on it and no swap goes to it, its loss is
// handed out once and asks the program to quit with code 3, and the screen
// and context are taken down without an X error ending the process.
TEST_F(GRPWindowsScreenTest, WindowDestroyedByAnotherClientIsNoLongerDrawnInto)
{
  enum FOUND
  {
    BYTHEMESSAGES,
    BEFOREAFRAME,
    BYAFAILEDREQUEST
  };
  for (FOUND found : {BYTHEMESSAGES, BEFOREAFRAME, BYAFAILEDREQUEST})
  {
    SCOPED_TRACE(found);
    ASSERT_TRUE(Make(64, 48, 0));
    const unsigned long window = screen.GetWindow();
    EXPECT_FALSE(context.IsLost());
    EXPECT_TRUE(screen.Update());

    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(nullptr, other);
    XDestroyWindow(other, window);
    XSync(other, False);
    XCloseDisplay(other);

    int width = 0, height = 0;
    switch (found)
    {
      case BYTHEMESSAGES:
        // The server has sent the window's events before it answers this.
        host::X11Sync();
        break;
      case BEFOREAFRAME:
        host::X11Sync();
        EXPECT_TRUE(context.IsLost());
        EXPECT_EQ(nullptr, host::GLXCurrentContext());
        break;
      case BYAFAILEDREQUEST:
        EXPECT_FALSE(host::X11GetClientSize(window, width, height));
        EXPECT_TRUE(host::X11WindowGone(window));
        break;
    }

    // Every message waiting, as the main loop takes them before a frame.
    int losses = 0;
    int quits = 0;
    host::X11Message message;
    while (host::X11PeekMessage(message))
    {
      if (message.kind == host::X11MESSAGE_DESTROY && message.window == window) losses++;
      if (message.kind == host::X11MESSAGE_QUIT && message.code == 3) quits++;
      host::X11DispatchMessage(message);
    }
    EXPECT_EQ(1, losses);
    EXPECT_EQ(1, quits);
    EXPECT_TRUE(host::X11WindowGone(window));
    EXPECT_EQ(nullptr, host::GLXCurrentContext());
    EXPECT_TRUE(context.IsLost());
    EXPECT_FALSE(screen.Update());
    // Not current again on a window that is gone.
    EXPECT_FALSE(context.MakeCurrent());

    context.Delete();
    EXPECT_TRUE(screen.Delete());
    EXPECT_FALSE(screen.HasWindow());
    EXPECT_FALSE(host::X11WindowGone(window));
  }
}

TEST_F(GRPWindowsScreenTest, FullScreenTakesTheDisplaySizeAndRefusesLarger)
{
  int displaywidth = 0, displayheight = 0;
  ASSERT_TRUE(host::X11DisplaySize(displaywidth, displayheight));
  GRPWINDOWSSCREEN fresh;
  EXPECT_EQ(displaywidth, fresh.width);
  EXPECT_EQ(displayheight, fresh.height);
  EXPECT_EQ(9, fresh.mode);
  EXPECT_FALSE(fresh.IsFullScreen());

  screen.SetFullScreen(true);
  EXPECT_FALSE(Make(displaywidth + 1, displayheight, 0));
  EXPECT_FALSE(screen.HasWindow());
  EXPECT_EQ(nullptr, screen.GetHandle());

  screen.width = 640;
  screen.height = 480;
  ASSERT_TRUE(context.Create(nullptr));
  EXPECT_EQ(displaywidth, screen.width);
  EXPECT_EQ(displayheight, screen.height);
  int width = 0, height = 0;
  ASSERT_TRUE(host::X11GetClientSize(screen.GetWindow(), width, height));
  EXPECT_EQ(displaywidth, width);
  EXPECT_EQ(displayheight, height);
}

// Closing the display connection ends the contexts and windows still made on
// it, so the program's last step leaves no driver thread behind; a context
// or screen object deleted afterwards has nothing left to destroy, and the
// next use opens a new connection that draws.
TEST_F(GRPWindowsScreenTest, ClosingTheDisplayEndsWhatOutlivesIt)
{
  ASSERT_TRUE(Make(64, 48, 0));
  ASSERT_NE(nullptr, host::GLXCurrentContext());
  host::X11CloseDisplay();
  EXPECT_EQ(nullptr, host::GLXCurrentContext());
  context.Delete();
  screen.Delete();
  EXPECT_FALSE(screen.HasWindow());

  GRPWINDOWSSCREEN again;
  GRPWINDOWSCONTEXT againcontext;
  again.width = 32;
  again.height = 32;
  againcontext.SetScreen(&again);
  againcontext.SetSampleCount(0);
  ASSERT_TRUE(againcontext.Create(nullptr));
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  unsigned char pixel[4] = {};
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(0, pixel[0]);
  EXPECT_EQ(255, pixel[1]);
  againcontext.Delete();
  again.Delete();
}
