#include "HostX11Input.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>

namespace host
{

namespace
{

// Xlib reports errors through one process-wide handler. Calls on the input
// connection run with this handler in place and sync before it is taken
// away, so every error they cause lands here and none ends the process.
int trappederror = 0;

int TrapError(Display*, XErrorEvent* event)
{
  trappederror = event->error_code;
  return 0;
}

class ERRORTRAP
{
 public:
  explicit ERRORTRAP(Display* display) : display(display)
  {
    trappederror = 0;
    previous = XSetErrorHandler(TrapError);
  }
  ~ERRORTRAP() { End(); }

  // Waits for the server to answer everything sent so far; true when no
  // request failed.
  bool End()
  {
    if (!ended)
    {
      XSync(display, False);
      XSetErrorHandler(previous);
      ended = true;
    }
    return trappederror == 0;
  }

 private:
  Display* display;
  XErrorHandler previous;
  bool ended = false;
};

Display* AsDisplay(void* connection) { return static_cast<Display*>(connection); }

// The parent of a window; false when it cannot be found.
bool ParentOf(Display* display, Window window, Window* parent, Window* root)
{
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, window, root, parent, &children, &count)) return false;
  if (children) XFree(children);
  return true;
}

// True when `inner` is `outer` or lies inside it.
bool IsInside(Display* display, Window inner, Window outer)
{
  Window window = inner;
  // Window trees are shallow; the bound only guards against a broken tree.
  for (int depth = 0; depth < 64 && window != 0; depth++)
  {
    if (window == outer) return true;
    Window parent = 0;
    Window root = 0;
    if (!ParentOf(display, window, &parent, &root) || window == root) return false;
    window = parent;
  }
  return false;
}

// The child of the root window that holds the window.
Window TopLevelOf(Display* display, Window window)
{
  for (int depth = 0; depth < 64; depth++)
  {
    Window parent = 0;
    Window root = 0;
    if (!ParentOf(display, window, &parent, &root)) return 0;
    if (parent == root || parent == 0) return window;
    window = parent;
  }
  return 0;
}

}  // namespace

X11InputConnection::X11InputConnection() : connection(nullptr)
{
  ForgetKeys();
  std::memset(previousbutton, 0, sizeof(previousbutton));
}

X11InputConnection::~X11InputConnection() { Disconnect(); }

bool X11InputConnection::Connect(void* display)
{
  std::string wanted;
  if (display)
  {
    const char* text = DisplayString(AsDisplay(display));
    wanted = text ? text : "";
  }
  else
  {
    const char* text = std::getenv("DISPLAY");
    wanted = text ? text : "";
  }
  if (connection && wanted == name) return true;
  Disconnect();
  if (wanted.empty()) return false;
  connection = XOpenDisplay(wanted.c_str());
  if (!connection) return false;
  // A held key is then reported as presses only, with no made-up release
  // between them, so a repeat is told apart from a new press.
  Bool supported = False;
  XkbSetDetectableAutoRepeat(AsDisplay(connection), True, &supported);
  name = wanted;
  return true;
}

void X11InputConnection::Disconnect()
{
  if (connection) XCloseDisplay(AsDisplay(connection));
  connection = nullptr;
  name.clear();
  ForgetKeys();
  std::memset(previousbutton, 0, sizeof(previousbutton));
}

int X11InputConnection::KeyCodeOf(unsigned long keysym)
{
  if (!connection) return 0;
  return XKeysymToKeycode(AsDisplay(connection), static_cast<KeySym>(keysym));
}

X11Focus X11InputConnection::Focus(unsigned long window)
{
  if (!connection || window == 0) return X11Focus::Gone;
  Display* display = AsDisplay(connection);
  ERRORTRAP trap(display);

  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || !trap.End()) return X11Focus::Gone;

  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  if (focus == window) return X11Focus::Focused;
  if (focus == None) return X11Focus::NotFocused;

  ERRORTRAP walk(display);
  bool focused = false;
  if (focus == PointerRoot)
  {
    Window root = 0;
    Window child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    if (XQueryPointer(display, attributes.root, &root, &child, &rx, &ry, &wx, &wy, &mask) && child != 0)
      focused = (child == TopLevelOf(display, window));
  }
  else
  {
    // The focus on a window inside ours, or on a frame around ours.
    focused = IsInside(display, focus, window) || (focus != attributes.root && IsInside(display, window, focus));
  }
  if (!walk.End()) return X11Focus::Gone;
  return focused ? X11Focus::Focused : X11Focus::NotFocused;
}

bool X11InputConnection::WatchKeys(unsigned long window)
{
  if (!connection || window == 0) return false;
  Display* display = AsDisplay(connection);
  ERRORTRAP trap(display);
  XSelectInput(display, window, KeyPressMask | KeyReleaseMask);
  return trap.End();
}

void X11InputConnection::DiscardEvents()
{
  if (!connection) return;
  Display* display = AsDisplay(connection);
  XEvent event;
  while (XPending(display) > 0) XNextEvent(display, &event);
  std::memset(pendingpresses, 0, sizeof(pendingpresses));
}

void X11InputConnection::ForgetKeys()
{
  std::memset(previouskey, 0, sizeof(previouskey));
  std::memset(previousphysical, 0, sizeof(previousphysical));
  std::memset(pendingpresses, 0, sizeof(pendingpresses));
}

bool X11InputConnection::QueryKeys(bool down[kKeyCodes], bool newpress[kKeyCodes])
{
  if (!connection) return false;
  Display* display = AsDisplay(connection);
  char keys[32] = {};
  {
    ERRORTRAP trap(display);
    XQueryKeymap(display, keys);
    if (!trap.End()) return false;
  }

  // Waiting for the key map read every event sent before it. Walking them
  // from the state of the previous read counts the presses in between: a
  // press of a key that was up. With detectable repeat a held key's repeats
  // come as presses of a key that is down, which are not counted.
  bool walked[kKeyCodes];
  bool touched[kKeyCodes] = {};
  std::memcpy(walked, previousphysical, sizeof(walked));
  while (XEventsQueued(display, QueuedAlready) > 0)
  {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != KeyPress && event.type != KeyRelease) continue;
    unsigned int code = event.xkey.keycode;
    if (code >= static_cast<unsigned int>(kKeyCodes)) continue;
    touched[code] = true;
    if (event.type == KeyRelease)
      walked[code] = false;
    else
    {
      if (!walked[code] && pendingpresses[code] < 255) pendingpresses[code]++;
      walked[code] = true;
    }
  }

  for (int code = 0; code < kKeyCodes; code++)
  {
    bool now = (keys[code >> 3] >> (code & 7)) & 1;
    // Events read with the key map's answer may run past it: the next walk
    // starts where the last event left the key.
    previousphysical[code] = touched[code] ? walked[code] : now;
    if (pendingpresses[code] == 0)
      down[code] = now;
    else if (previouskey[code])
      // A new press of a key reported down: one read shows it up first.
      down[code] = false;
    else
    {
      down[code] = true;
      pendingpresses[code]--;
    }
    newpress[code] = down[code] && !previouskey[code];
    previouskey[code] = down[code];
  }
  return true;
}

bool X11InputConnection::QueryPointer(unsigned long window, X11PointerState& out)
{
  out = X11PointerState();
  if (!connection) return false;
  Display* display = AsDisplay(connection);
  Window target = window ? window : DefaultRootWindow(display);

  ERRORTRAP trap(display);
  Window root = 0;
  Window child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned int mask = 0;
  Bool samescreen = XQueryPointer(display, target, &root, &child, &rx, &ry, &wx, &wy, &mask);
  XWindowAttributes attributes;
  bool sized = window && XGetWindowAttributes(display, window, &attributes);
  if (!trap.End()) return false;

  out.samescreen = samescreen;
  out.x = wx;
  out.y = wy;
  if (sized)
  {
    out.width = attributes.width;
    out.height = attributes.height;
  }
  const unsigned int masks[4] = {0, Button1Mask, Button2Mask, Button3Mask};
  for (int button = 1; button < 4; button++)
  {
    out.down[button] = (mask & masks[button]) != 0;
    out.newpress[button] = out.down[button] && !previousbutton[button];
    previousbutton[button] = out.down[button];
  }
  return true;
}

}  // namespace host
