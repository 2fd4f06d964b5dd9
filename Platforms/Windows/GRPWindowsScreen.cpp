#include "GRPWindowsScreen.h"

#include "graphic/scene/GRPXEvent.h"
#include "host/HostGLX.h"
#include "host/HostX11.h"

// The program's message procedure: a close request or the loss of the
// window (destroyed by another client) asks the main loop to end with exit
// type 3 (closed by the user).
static void ProgramWindowProc(const host::X11Message& message)
{
  if (message.kind == host::X11MESSAGE_CLOSE || message.kind == host::X11MESSAGE_DESTROY)
    host::X11PostQuitMessage(3);
}

GRPWINDOWSSCREEN::GRPWINDOWSSCREEN() : config(nullptr), window(0)
{
  classname.Set(u"WINDOWSScreen");
  spare.Set(u" ");
  int displaywidth = 0;
  int displayheight = 0;
  if (host::X11DisplaySize(displaywidth, displayheight))
  {
    width = displaywidth;
    height = displayheight;
    mode = 9;
    flag = 0;
  }
}

GRPWINDOWSSCREEN::~GRPWINDOWSSCREEN()
{
  Delete();
}

bool GRPWINDOWSSCREEN::Create(void* handle)
{
  return MakeWindow() && ShowWindow();
}

bool GRPWINDOWSSCREEN::MakeWindow()
{
  if (window) Delete();
  int displaywidth = 0;
  int displayheight = 0;
  if (!host::X11DisplaySize(displaywidth, displayheight) || width <= 0 || height <= 0) return false;

  void* chosen = config;
  if (!chosen)
  {
    host::GLXPixelFormat format;
    chosen = host::GLXChooseConfig(format);
  }
  const unsigned long visual = chosen ? host::GLXConfigVisual(chosen) : 0;

  int x = 0;
  int y = 0;
  if (fullscreen)
  {
    if (width > displaywidth || height > displayheight) return false;
    width = displaywidth;
    height = displayheight;
  }
  else
  {
    x = (displaywidth - width) / 2;
    y = (displayheight - height) / 2;
  }

  window = host::X11CreateWindow(x, y, width, height, fullscreen, visual, ProgramWindowProc);
  if (!window) return false;
  SetHandle((void*)window);
  haswindow = true;
  return true;
}

bool GRPWINDOWSSCREEN::ShowWindow()
{
  if (!window) return false;
  if (host::X11ShowWindow(window)) return true;
  // Destroyed by another client while it was being shown: the program goes
  // on to its main loop, which takes the loss as a message like any other.
  if (host::X11WindowGone(window)) return true;
  Delete();
  return false;
}

bool GRPWINDOWSSCREEN::Update()
{
  // No swap into a window that is gone.
  if (!window || host::X11WindowGone(window)) return false;
  return host::GLXSwapBuffers(window);
}

bool GRPWINDOWSSCREEN::Delete()
{
  if (window)
  {
    // The context must not stay current on a window that is going away (nor
    // on one that is gone, which the host layer has released already).
    if (host::GLXCurrentDrawable() == window) host::GLXMakeCurrent(0, nullptr);
    host::X11SetWindowProc(window, nullptr);
    host::X11DestroyWindow(window);
    window = 0;
  }
  SetHandle(nullptr);
  haswindow = false;
  return true;
}

bool GRPWINDOWSSCREEN::Resize(int newwidth, int newheight)
{
  if (window) host::X11ResizeWindow(window, newwidth, newheight);
  width = newwidth;
  height = newheight;
  SetViewportsSize(newwidth, newheight);

  GRPXEVENT event(this, GRPXEVENT_TYPE_SCREEN_CHANGESIZE);
  event.SetSize(newwidth, newheight);
  PostEvent(&event);
  return true;
}
