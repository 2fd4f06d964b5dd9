#include "HostX11Input.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// Follows a press or release of a key or button. A press of one that is up
// is a press of its own, handed out at a read of its own; a press of one
// that is down (the server's repeats of a held key, with detectable repeat)
// is not.
void RecordPress(bool press, bool& down, uint8_t& presses)
{
  if (press && !down && presses < 255) presses++;
  down = press;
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

X11InputConnection::~X11InputConnection()
{
  StopWatching();
  Disconnect();
}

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
  StopWatching();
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
  if (watched.display)
  {
    for (int code = 0; code < kKeyCodes; code++)
      down[code] = HandOutPress(watched.keydown[code], watched.presses[code], previouskey[code], newpress[code]);
    return !watched.gone;
  }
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
    RecordPress(event.type == KeyPress, walked[code], pendingpresses[code]);
  }

  for (int code = 0; code < kKeyCodes; code++)
  {
    bool now = (keys[code >> 3] >> (code & 7)) & 1;
    // Events read with the key map's answer may run past it: the next walk
    // starts where the last event left the key.
    previousphysical[code] = touched[code] ? walked[code] : now;
    down[code] = HandOutPress(now, pendingpresses[code], previouskey[code], newpress[code]);
  }
  return true;
}

bool X11InputConnection::HandOutPress(bool now, uint8_t& presses, bool& previous, bool& newpress)
{
  bool down = now;
  if (presses > 0)
  {
    if (previous)
      // A new press of a key reported down: one read shows it up first.
      down = false;
    else
    {
      down = true;
      presses--;
    }
  }
  newpress = down && !previous;
  previous = down;
  return down;
}

bool X11InputConnection::QueryPointer(unsigned long window, X11PointerState& out)
{
  out = X11PointerState();
  if (watched.display && watched.window == window)
  {
    if (watched.gone) return false;
    out.samescreen = watched.samescreen;
    out.x = watched.x;
    out.y = watched.y;
    out.width = watched.width;
    out.height = watched.height;
    for (int button = 1; button < 4; button++)
      out.down[button] = HandOutPress(watched.buttondown[button], watched.buttonpresses[button],
                                      previousbutton[button], out.newpress[button]);
    return true;
  }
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
  // Without events only the state now is known.
  const unsigned int masks[4] = {0, Button1Mask, Button2Mask, Button3Mask};
  for (int button = 1; button < 4; button++)
  {
    uint8_t nopresses = 0;
    out.down[button] =
        HandOutPress((mask & masks[button]) != 0, nopresses, previousbutton[button], out.newpress[button]);
  }
  return true;
}

// ---- Watching a window through its own connection's events ------------------------

namespace
{
// Every watch in the process; the event hook serves those of the event's
// window. All input runs on the thread that owns the window.
std::vector<X11InputConnection::WATCHED*> watches;

constexpr long kWatchMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            EnterWindowMask | LeaveWindowMask | FocusChangeMask | KeymapStateMask |
                            StructureNotifyMask;

// The event kinds a watch takes out of the queue; the rest stay for the
// connection's own reader.
bool IsInputEvent(int type)
{
  switch (type)
  {
    case KeyPress:
    case KeyRelease:
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
    case EnterNotify:
    case LeaveNotify:
    case FocusIn:
    case FocusOut:
      return true;
    default:
      return false;
  }
}

void ButtonsFromState(X11InputConnection::WATCHED& w, unsigned int state)
{
  w.buttondown[1] = (state & Button1Mask) != 0;
  w.buttondown[2] = (state & Button2Mask) != 0;
  w.buttondown[3] = (state & Button3Mask) != 0;
}

// Where the pointer was in the window, and where the window stands on the
// root, from a button, motion or crossing event (their records share these
// fields).
template <typename POINTEREVENT>
void PointerFrom(X11InputConnection::WATCHED& w, const POINTEREVENT& event)
{
  w.samescreen = event.same_screen;
  w.x = event.x;
  w.y = event.y;
  w.rootx = event.x_root - event.x;
  w.rooty = event.y_root - event.y;
}

// Whether the event belongs to the watch; records it when it does. Events
// of the window, the pointer's motion over the root window (where the
// window no longer sees it), and the key map that follows the window's own
// focus or crossing event.
bool Record(X11InputConnection::WATCHED& w, const XEvent& event)
{
  const Window window = event.xany.window;
  if (event.type == KeymapNotify)
  {
    if (!w.awaitingkeymap) return false;
    w.awaitingkeymap = false;
    for (int code = 0; code < X11InputConnection::kKeyCodes; code++)
      w.keydown[code] = (event.xkeymap.key_vector[code >> 3] >> (code & 7)) & 1;
    return true;
  }
  if (event.type == MotionNotify && window == w.root && window != w.window)
  {
    w.samescreen = event.xmotion.same_screen;
    w.x = event.xmotion.x_root - w.rootx;
    w.y = event.xmotion.y_root - w.rooty;
    ButtonsFromState(w, event.xmotion.state);
    return true;
  }
  if (window != w.window) return false;
  switch (event.type)
  {
    case KeyPress:
    case KeyRelease:
    {
      const unsigned int code = event.xkey.keycode;
      if (code < static_cast<unsigned int>(X11InputConnection::kKeyCodes))
        RecordPress(event.type == KeyPress, w.keydown[code], w.presses[code]);
      w.rootx = event.xkey.x_root - event.xkey.x;
      w.rooty = event.xkey.y_root - event.xkey.y;
      return true;
    }
    case ButtonPress:
    case ButtonRelease:
      if (event.xbutton.button >= 1 && event.xbutton.button <= 3)
        RecordPress(event.type == ButtonPress, w.buttondown[event.xbutton.button],
                    w.buttonpresses[event.xbutton.button]);
      PointerFrom(w, event.xbutton);
      return true;
    case MotionNotify:
      PointerFrom(w, event.xmotion);
      ButtonsFromState(w, event.xmotion.state);
      return true;
    case EnterNotify:
    case LeaveNotify:
      PointerFrom(w, event.xcrossing);
      ButtonsFromState(w, event.xcrossing.state);
      // With the focus on an ancestor (the root, when it follows the
      // pointer), keys go to the window while the pointer is inside it.
      if (event.xcrossing.detail != NotifyInferior && event.xcrossing.focus && !w.focuswindow)
        w.pointerfocus = event.type == EnterNotify;
      if (event.type == EnterNotify) w.awaitingkeymap = true;
      return true;
    case FocusIn:
    case FocusOut:
    {
      const bool in = event.type == FocusIn;
      switch (event.xfocus.detail)
      {
        case NotifyAncestor:
        case NotifyVirtual:
        case NotifyNonlinear:
        case NotifyNonlinearVirtual:
          w.focuswindow = in;
          if (in) w.pointerfocus = false;
          break;
        case NotifyInferior:
          // The focus moved between the window and a window inside it.
          w.focuswindow = true;
          break;
        case NotifyPointer:
          w.pointerfocus = in;
          break;
        default:
          break;
      }
      if (in) w.awaitingkeymap = true;
      return true;
    }
    case ConfigureNotify:
      w.width = event.xconfigure.width;
      w.height = event.xconfigure.height;
      return false;
    case DestroyNotify:
      if (event.xdestroywindow.window == w.window) w.gone = true;
      return false;
    default:
      return false;
  }
}

// Takes the events some watch of the display records (Xlib calls it for
// each queued event, in order, and removes the ones it answers true for).
Bool TakeInput(Display* display, XEvent* event, XPointer)
{
  bool taken = false;
  for (X11InputConnection::WATCHED* watch : watches)
  {
    if (watch->display == display && Record(*watch, *event)) taken = true;
  }
  return taken ? True : False;
}

// Drops the window's input events still queued (from before the watch).
Bool DropInput(Display*, XEvent* event, XPointer argument)
{
  const X11InputConnection::WATCHED* watch = reinterpret_cast<const X11InputConnection::WATCHED*>(argument);
  return (IsInputEvent(event->type) && event->xany.window == watch->window) ? True : False;
}
}  // namespace

void X11InputConnection::RecordEvent(void* display, const void* event)
{
  if (!display || !event) return;
  for (WATCHED* watch : watches)
  {
    if (watch->display == display) Record(*watch, *static_cast<const XEvent*>(event));
  }
}

bool X11InputConnection::StartWatching(void* target, unsigned long window)
{
  Display* display = AsDisplay(target);
  ERRORTRAP trap(display);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || !trap.End()) return false;

  ERRORTRAP set(display);
  // Added to what the connection already asks of the window and its root
  // (a window's mask is one per connection).
  XSelectInput(display, window, attributes.your_event_mask | kWatchMask);
  XWindowAttributes rootattributes;
  if (XGetWindowAttributes(display, attributes.root, &rootattributes))
    XSelectInput(display, attributes.root, rootattributes.your_event_mask | PointerMotionMask);
  // A held key repeats as presses only, without releases between them.
  Bool detectable = False;
  XkbSetDetectableAutoRepeat(display, True, &detectable);

  // The state now, once: focus, keys and pointer.
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  char keys[32] = {};
  XQueryKeymap(display, keys);
  Window root = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned int mask = 0;
  const Bool samescreen = XQueryPointer(display, window, &root, &child, &rx, &ry, &wx, &wy, &mask);
  const bool inside = samescreen && wx >= 0 && wy >= 0 && wx < attributes.width && wy < attributes.height;
  bool focuswindow = false;
  bool pointerfocus = false;
  if (focus == window || (focus != None && focus != PointerRoot && IsInside(display, focus, window)))
    focuswindow = true;
  else if (focus == PointerRoot || (focus != None && IsInside(display, window, focus)))
    pointerfocus = inside;
  if (!set.End()) return false;

  // What was queued before this state no longer counts.
  XEvent event;
  while (XCheckIfEvent(display, &event, DropInput, reinterpret_cast<XPointer>(&watched)))
  {
  }

  watched = WATCHED();
  watched.display = target;
  watched.window = window;
  watched.root = attributes.root;
  watched.focuswindow = focuswindow;
  watched.pointerfocus = pointerfocus;
  for (int code = 0; code < kKeyCodes; code++) watched.keydown[code] = (keys[code >> 3] >> (code & 7)) & 1;
  ButtonsFromState(watched, mask);
  watched.samescreen = samescreen;
  watched.x = wx;
  watched.y = wy;
  watched.rootx = rx - wx;
  watched.rooty = ry - wy;
  watched.width = attributes.width;
  watched.height = attributes.height;
  watches.push_back(&watched);
  return true;
}

void X11InputConnection::StopWatching()
{
  watches.erase(std::remove(watches.begin(), watches.end(), &watched), watches.end());
  watched = WATCHED();
}

X11Focus X11InputConnection::PollWindow(void* display, unsigned long window)
{
  if (!display || window == 0) return X11Focus::Gone;
  if (watched.display != display || watched.window != window)
  {
    StopWatching();
    watched.window = window;  // for DropInput while starting
    if (!StartWatching(display, window))
    {
      watched = WATCHED();
      return X11Focus::Gone;
    }
  }
  XEvent event;
  while (XCheckIfEvent(AsDisplay(display), &event, TakeInput, nullptr))
  {
  }
  if (watched.gone) return X11Focus::Gone;
  if (!watched.focuswindow && !watched.pointerfocus)
  {
    // In the background nothing typed or clicked counts later.
    std::memset(watched.presses, 0, sizeof(watched.presses));
    std::memset(watched.buttonpresses, 0, sizeof(watched.buttonpresses));
    return X11Focus::NotFocused;
  }
  return X11Focus::Focused;
}

}  // namespace host
