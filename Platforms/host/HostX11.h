// Host windows over Xlib: one display connection per process, top-level
// windows on a chosen visual, a per-window message procedure and a message
// queue that hands out at most one message per call without waiting.
// Another client may destroy a window at any moment: the loss is known from
// its DestroyNotify or from a request on it that fails, and from then on no
// GL call reaches it.
// Plain C++: no X11 header leaks out of this file, windows are plain ids and
// 0 always means "no window". Main thread only.
#pragma once

#include <cstdint>

namespace host
{

typedef unsigned long X11Window;

// Kinds of messages the queue hands out.
enum X11MessageKind
{
  X11MESSAGE_NONE = 0,
  X11MESSAGE_QUIT,    // posted by X11PostQuitMessage; code holds its code
  X11MESSAGE_CLOSE,   // the window manager asks the window to close
  X11MESSAGE_SIZE,    // the window's size changed; width and height
  X11MESSAGE_DESTROY, // the window is gone (destroyed by someone else)
  X11MESSAGE_OTHER    // any other event of a window (keys, pointer, exposure)
};

struct X11Message
{
  X11MessageKind kind = X11MESSAGE_NONE;
  X11Window window = 0;
  int code = 0;
  int width = 0;
  int height = 0;
};

// A window's message procedure, run by X11DispatchMessage.
typedef void (*X11WindowProc)(const X11Message& message);

// The process's display connection (an Xlib Display*), opened on first use
// from $DISPLAY; null when no display can be opened. X errors are caught by
// a handler that records them instead of ending the process; an error that
// says one of our windows does not exist marks that window gone.
void* X11Display();
// Closes the connection, destroying the contexts and windows still made on
// it (the driver's screen goes with it and joins its threads); later calls
// open a new one.
void X11CloseDisplay();

// Size of the default screen in pixels; false without a display.
bool X11DisplaySize(int& width, int& height);

// Creates an unmapped top-level window on the visual with that id (0: the
// default visual). Full screen: a borderless window at (0, 0) asking the
// window manager for the full-screen state. Otherwise the window has no
// sizing border: the window manager is told that its size is fixed. The
// window asks to be told of close requests. 0 on failure.
X11Window X11CreateWindow(int x, int y, int width, int height, bool fullscreen, unsigned long visualid,
                          X11WindowProc proc);
// Destroys the window and its colour map (a window that is gone is only
// forgotten); false for an unknown window.
bool X11DestroyWindow(X11Window window);
// Replaces the window's message procedure (null: messages are dropped).
bool X11SetWindowProc(X11Window window, X11WindowProc proc);

// Maps the window, waits (at most about thirty seconds) until it is
// viewable, raises it and gives it the keyboard focus. False when it never
// showed, at once when it is gone meanwhile.
bool X11ShowWindow(X11Window window);
// Sets the client size (and the fixed size the window manager is told of);
// false for an unknown window or an X error.
bool X11ResizeWindow(X11Window window, int width, int height);
// The client size as the server reports it.
bool X11GetClientSize(X11Window window, int& width, int& height);

// Queues a quit message for the next X11PeekMessage.
void X11PostQuitMessage(int code);
// Takes one message without waiting: a posted quit first, else the loss of
// a window found gone by a failed request, else one pending X event. False
// when there is none. The loss of a window is handed out once, by the event
// or by the failed request, whichever comes first; when it is handed out,
// the GL context current on the window has been released.
bool X11PeekMessage(X11Message& message);
// Hands the message to its window's procedure; false when it has none.
bool X11DispatchMessage(const X11Message& message);

// True when the window is one of ours and is known to be gone; asks the
// server nothing.
bool X11WindowGone(X11Window window);
// Whether one of our windows is gone as far as the server has told so far:
// reads what it has sent without waiting (no round trip), so a failed
// request or a DestroyNotify still in the queue counts. True when it is
// gone, and then the GL context current on it has been released. False for
// a window that is not ours.
bool X11CheckWindowGone(X11Window window);

// Waits for the server to handle every request so far; false when any X
// error was reported since the previous call (the error is then cleared).
bool X11Sync();
// The code of the last X error caught (0: none since it was last taken).
int X11TakeLastError();

}  // namespace host
