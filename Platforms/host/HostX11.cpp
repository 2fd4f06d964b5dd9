#include "host/HostX11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <deque>
#include <map>

#include "host/HostGLX.h"
#include "host/HostTime.h"
#include "host/HostX11Input.h"

namespace host
{

namespace
{

// How long a new window may take to become viewable.
constexpr uint64_t kShowWindowWaitMicroSeconds = 30u * 1000u * 1000u;

struct WindowRecord
{
  X11WindowProc proc = nullptr;
  Colormap colormap = 0;
  bool fixedsize = false;  // the window manager may not resize it
  // Destroyed by someone else: its DestroyNotify came, or a request on it
  // failed because it no longer exists.
  bool gone = false;
  bool goneannounced = false;  // its X11MESSAGE_DESTROY has been handed out
};

Display* display = nullptr;
Atom wmprotocols = 0;
Atom wmdeletewindow = 0;
std::map<X11Window, WindowRecord> windows;
std::deque<X11Message> posted;
int lasterror = 0;

// Records the error instead of letting Xlib end the process: a request on a
// window that is already gone, or a focus change the server refuses, is
// reported by the call's own result. An error that names one of our windows
// as a window or drawable that does not exist marks it gone (the handler
// makes no request itself: the window is dealt with by whoever asks next).
int CatchError(Display*, XErrorEvent* event)
{
  lasterror = event->error_code;
  if (event->error_code == BadWindow || event->error_code == BadDrawable)
  {
    auto found = windows.find(event->resourceid);
    if (found != windows.end()) found->second.gone = true;
  }
  return 0;
}

// No GL call may reach a window that is gone: the software driver asks the
// server for the size of the window it draws into, and when that request
// fails it goes on with sizes it never got. The context current on the
// window is released (a release touches no drawable).
void StopDrawingInto(X11Window window)
{
  if (GLXCurrentDrawable() == window) GLXMakeCurrent(0, nullptr);
}

// Marks one of our windows gone when its DestroyNotify is in the queue;
// takes no event out.
Bool NoteDestroyed(Display*, XEvent* event, XPointer)
{
  if (event->type == DestroyNotify)
  {
    auto found = windows.find(event->xdestroywindow.window);
    if (found != windows.end()) found->second.gone = true;
  }
  return False;
}

// Hands out the loss of a window found gone without its DestroyNotify being
// taken (a failed request, or the event seen in the queue), once, as if the
// event had come.
bool AnnounceGoneWindow(X11Message& message)
{
  for (auto& entry : windows)
  {
    if (!entry.second.gone || entry.second.goneannounced) continue;
    entry.second.goneannounced = true;
    StopDrawingInto(entry.first);
    message = X11Message();
    message.kind = X11MESSAGE_DESTROY;
    message.window = entry.first;
    return true;
  }
  return false;
}

void FillMessage(const XEvent& event, X11Message& message)
{
  message = X11Message();
  message.window = event.xany.window;
  switch (event.type)
  {
    case ClientMessage:
      if (event.xclient.message_type == wmprotocols && (Atom)event.xclient.data.l[0] == wmdeletewindow)
        message.kind = X11MESSAGE_CLOSE;
      else
        message.kind = X11MESSAGE_OTHER;
      break;
    case ConfigureNotify:
      message.window = event.xconfigure.window;
      message.kind = X11MESSAGE_SIZE;
      message.width = event.xconfigure.width;
      message.height = event.xconfigure.height;
      break;
    case DestroyNotify:
      message.window = event.xdestroywindow.window;
      message.kind = X11MESSAGE_DESTROY;
      break;
    default:
      message.kind = X11MESSAGE_OTHER;
      break;
  }
}

// The client size for the window manager's hints and, for a window without
// a sizing border, the same size as its smallest and largest, so that a
// desktop offers no way to resize it.
void HintSize(XSizeHints* hints, int width, int height, bool fixedsize)
{
  hints->flags |= USSize | PSize;
  hints->width = width;
  hints->height = height;
  if (fixedsize)
  {
    hints->flags |= PMinSize | PMaxSize;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
  }
}

void SetAtomProperty(X11Window window, const char* property, const char* value)
{
  Atom name = XInternAtom(display, property, False);
  Atom atom = XInternAtom(display, value, False);
  XChangeProperty(display, window, name, XA_ATOM, 32, PropModeReplace, (const unsigned char*)&atom, 1);
}

}  // namespace

void* X11Display()
{
  if (display) return display;
  display = XOpenDisplay(nullptr);
  if (!display) return nullptr;
  XSetErrorHandler(CatchError);
  wmprotocols = XInternAtom(display, "WM_PROTOCOLS", False);
  wmdeletewindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  return display;
}

// Keeps the OpenGL driver loaded after the connection that loaded it
// closes: the driver leaves threads' and caches' blocks behind that only its
// own data reaches, and once unloaded they look lost, with no library name
// a leak report or its suppressions could go by.
static void KeepDriversLoaded()
{
  dl_iterate_phdr(
      [](struct dl_phdr_info* info, size_t, void*) {
        const char* name = info->dlpi_name;
        const size_t length = name ? strlen(name) : 0;
        if (length > 7 && !strcmp(name + length - 7, "_dri.so")) dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

void X11CloseDisplay()
{
  if (!display) return;
  GLXDestroyAllContexts();
  KeepDriversLoaded();
  for (auto& entry : windows)
  {
    if (!entry.second.gone) XDestroyWindow(display, entry.first);
    if (entry.second.colormap) XFreeColormap(display, entry.second.colormap);
  }
  windows.clear();
  posted.clear();
  XCloseDisplay(display);
  display = nullptr;
}

bool X11DisplaySize(int& width, int& height)
{
  if (!X11Display()) return false;
  const int screen = DefaultScreen(display);
  width = DisplayWidth(display, screen);
  height = DisplayHeight(display, screen);
  return true;
}

X11Window X11CreateWindow(int x, int y, int width, int height, bool fullscreen, unsigned long visualid,
                          X11WindowProc proc)
{
  if (!X11Display() || width <= 0 || height <= 0) return 0;
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);

  Visual* visual = DefaultVisual(display, screen);
  int depth = DefaultDepth(display, screen);
  if (visualid)
  {
    XVisualInfo pattern;
    pattern.visualid = visualid;
    int count = 0;
    XVisualInfo* info = XGetVisualInfo(display, VisualIDMask, &pattern, &count);
    if (!info || count < 1)
    {
      if (info) XFree(info);
      return 0;
    }
    visual = info->visual;
    depth = info->depth;
    XFree(info);
  }

  WindowRecord record;
  record.proc = proc;
  // A full-screen window takes the size the window manager gives it.
  record.fixedsize = !fullscreen;
  record.colormap = XCreateColormap(display, root, visual, AllocNone);

  XSetWindowAttributes attributes = {};
  attributes.colormap = record.colormap;
  attributes.background_pixel = BlackPixel(display, screen);
  attributes.border_pixel = 0;
  attributes.event_mask = StructureNotifyMask | ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                          ButtonReleaseMask | PointerMotionMask | FocusChangeMask;
  X11Window window = XCreateWindow(display, root, x, y, (unsigned)width, (unsigned)height, 0, depth, InputOutput,
                                   visual, CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
  if (!X11Sync() || !window)
  {
    if (window) XDestroyWindow(display, window);
    XFreeColormap(display, record.colormap);
    X11Sync();
    return 0;
  }

  XSetWMProtocols(display, window, &wmdeletewindow, 1);

  // Without these hints a window manager may place or size the window as it
  // likes; the client size must be exactly what was asked for.
  XSizeHints* hints = XAllocSizeHints();
  if (hints)
  {
    hints->flags = USPosition | PPosition;
    hints->x = x;
    hints->y = y;
    HintSize(hints, width, height, record.fixedsize);
    XSetWMNormalHints(display, window, hints);
    XFree(hints);
  }

  if (fullscreen)
  {
    // No border or title (Motif decoration hints), and the window manager's
    // full-screen state; the display mode itself is never changed.
    const long motif[5] = {2, 0, 0, 0, 0};
    Atom motifhints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, window, motifhints, motifhints, 32, PropModeReplace, (const unsigned char*)motif, 5);
    SetAtomProperty(window, "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN");
  }

  windows[window] = record;
  X11Sync();
  return window;
}

bool X11DestroyWindow(X11Window window)
{
  auto found = windows.find(window);
  if (!display || found == windows.end()) return false;
  // A window that someone else destroyed is not destroyed again.
  if (!found->second.gone) XDestroyWindow(display, window);
  if (found->second.colormap) XFreeColormap(display, found->second.colormap);
  windows.erase(found);
  X11Sync();
  // Events of the dead window are of no use to anyone.
  XEvent event;
  while (XCheckWindowEvent(display, window, ~0L, &event))
  {
  }
  return true;
}

bool X11SetWindowProc(X11Window window, X11WindowProc proc)
{
  auto found = windows.find(window);
  if (found == windows.end()) return false;
  found->second.proc = proc;
  return true;
}

bool X11ShowWindow(X11Window window)
{
  if (!display || windows.find(window) == windows.end()) return false;
  XMapRaised(display, window);
  X11Sync();

  // The server maps the window when it gets to it: a starved server (a busy
  // machine, a display shared by many programs) can take seconds. The wait
  // is bounded by time, not by a count of polls, so a slow server still
  // gets its window and a dead one still fails.
  const uint64_t limit = MonotonicMicroSeconds() + kShowWindowWaitMicroSeconds;
  bool viewable = false;
  while (!viewable && MonotonicMicroSeconds() < limit)
  {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
      viewable = true;
    else if (X11WindowGone(window))
      break;  // destroyed by someone else: it never shows
    else
      SleepMilliSeconds(2);
  }
  if (!viewable) return false;
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  X11Sync();
  return true;
}

bool X11ResizeWindow(X11Window window, int width, int height)
{
  auto found = windows.find(window);
  if (!display || found == windows.end() || width <= 0 || height <= 0) return false;
  // The new size hints first: a window manager holds the window to them,
  // and would keep it at the old size. The position hints stay.
  XSizeHints* hints = XAllocSizeHints();
  if (hints)
  {
    long supplied = 0;
    if (!XGetWMNormalHints(display, window, hints, &supplied)) hints->flags = 0;
    HintSize(hints, width, height, found->second.fixedsize);
    XSetWMNormalHints(display, window, hints);
    XFree(hints);
  }
  XResizeWindow(display, window, (unsigned)width, (unsigned)height);
  return X11Sync();
}

bool X11GetClientSize(X11Window window, int& width, int& height)
{
  if (!display || windows.find(window) == windows.end()) return false;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return false;
  width = attributes.width;
  height = attributes.height;
  return true;
}

void X11PostQuitMessage(int code)
{
  X11Message message;
  message.kind = X11MESSAGE_QUIT;
  message.code = code;
  posted.push_back(message);
}

bool X11PeekMessage(X11Message& message)
{
  if (!posted.empty())
  {
    message = posted.front();
    posted.pop_front();
    return true;
  }
  if (!display) return false;
  // Reads what the server has sent; its errors go through the handler.
  const int pending = XPending(display);
  if (AnnounceGoneWindow(message)) return true;
  if (!pending) return false;
  XEvent event;
  XNextEvent(display, &event);
  // The input devices read key and pointer state from the window's events.
  X11RecordInputEvent(display, &event);
  FillMessage(event, message);
  if (message.kind == X11MESSAGE_DESTROY)
  {
    auto found = windows.find(message.window);
    if (found != windows.end())
    {
      found->second.gone = true;
      StopDrawingInto(message.window);
      // A loss already handed out (found by a failed request) is not
      // handed out twice.
      if (found->second.goneannounced) message.kind = X11MESSAGE_OTHER;
      found->second.goneannounced = true;
    }
  }
  return true;
}

bool X11DispatchMessage(const X11Message& message)
{
  auto found = windows.find(message.window);
  if (found == windows.end() || !found->second.proc) return false;
  found->second.proc(message);
  return true;
}

bool X11WindowGone(X11Window window)
{
  auto found = windows.find(window);
  return found != windows.end() && found->second.gone;
}

bool X11CheckWindowGone(X11Window window)
{
  auto found = windows.find(window);
  if (!display || found == windows.end()) return false;
  // What the server has sent so far, read without waiting (no round trip):
  // its errors go through the handler, and the scan of the queue marks the
  // windows whose DestroyNotify waits there, leaving the queue as it is.
  XEvent event;
  if (!found->second.gone) XCheckIfEvent(display, &event, NoteDestroyed, nullptr);
  if (!found->second.gone) return false;
  StopDrawingInto(window);
  return true;
}

bool X11Sync()
{
  if (!display) return false;
  XSync(display, False);
  const bool clean = (lasterror == 0);
  lasterror = 0;
  return clean;
}

int X11TakeLastError()
{
  const int error = lasterror;
  lasterror = 0;
  return error;
}

}  // namespace host
