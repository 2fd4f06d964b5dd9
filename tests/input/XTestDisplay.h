// An X display for input tests: the test program starts its own Xvfb once,
// lets it pick a free display number, points DISPLAY at it and ends it at
// exit. Input tests never share a display, even when DISPLAY is set: key and
// button state is the whole server's, so tests running side by side on one
// server (or a person typing on a desktop) would see each other's keys.
// XTESTWINDOW is a plain window on that display, mapped and focused, with
// helpers that send real XTest key, motion and button events.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

class XTESTDISPLAY
{
 public:
  // The display name, or "" when no server could be started.
  static const std::string& Name()
  {
    static XTESTDISPLAY display;
    return display.name;
  }

  ~XTESTDISPLAY()
  {
    if (server > 0)
    {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
  }

 private:
  XTESTDISPLAY()
  {
    if (StartServer()) setenv("DISPLAY", name.c_str(), 1);
  }

  bool StartServer()
  {
    int ends[2];
    if (pipe(ends) != 0) return false;
    pid_t child = fork();
    if (child < 0)
    {
      close(ends[0]);
      close(ends[1]);
      return false;
    }
    if (child == 0)
    {
      // The server goes when the test program goes, even after a crash.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      close(ends[0]);
      std::string fd = std::to_string(ends[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "320x240x24", "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ends[1]);
    server = child;

    // Xvfb writes the display number it took once it accepts clients.
    std::string number;
    struct pollfd wait = {ends[0], POLLIN, 0};
    while (poll(&wait, 1, 10000) > 0)
    {
      char c = 0;
      if (read(ends[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(ends[0]);
    if (number.empty()) return false;
    name = ":" + number;
    return true;
  }

  std::string name;
  pid_t server = 0;
};

class XTESTWINDOW
{
 public:
  // Opens the display and shows a window of the size at (x, y) that holds
  // the keyboard focus. Ready() is false when any of it failed.
  XTESTWINDOW(int x = 20, int y = 30, unsigned int width = 200, unsigned int height = 100)
      : width(width), height(height)
  {
    const std::string& name = XTESTDISPLAY::Name();
    if (name.empty()) return;
    display = XOpenDisplay(name.c_str());
    if (!display) return;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) return;
    window = Create(x, y, width, height);
    Focus(window);
    ready = true;
  }

  ~XTESTWINDOW()
  {
    if (!display) return;
    // Nothing stays down for the next test.
    for (int button = 1; button <= 3; button++) XTestFakeButtonEvent(display, button, False, CurrentTime);
    XCloseDisplay(display);
  }

  bool Ready() const { return ready; }

  // A further mapped window, top-level unless a parent is given.
  Window Create(int x, int y, unsigned int w, unsigned int h, Window parent = 0)
  {
    if (!parent) parent = DefaultRootWindow(display);
    Window created = XCreateSimpleWindow(display, parent, x, y, w, h, 0, 0, 0);
    XSelectInput(display, created, StructureNotifyMask);
    XMapWindow(display, created);
    XEvent event;
    do XWindowEvent(display, created, StructureNotifyMask, &event);
    while (event.type != MapNotify);
    return created;
  }

  void Focus(Window target)
  {
    XSetInputFocus(display, target, RevertToParent, CurrentTime);
    XSync(display, False);
  }

  void Key(KeySym symbol, bool down)
  {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), down, CurrentTime);
    XSync(display, False);
  }

  // Moves the pointer to window pixel (x, y), counted from the top left.
  void Move(int x, int y)
  {
    int rootx = 0, rooty = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootx, &rooty, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), rootx, rooty, CurrentTime);
    XSync(display, False);
  }

  // X button 1 left, 2 middle, 3 right.
  void Button(unsigned int button, bool down)
  {
    XTestFakeButtonEvent(display, button, down, CurrentTime);
    XSync(display, False);
  }

  Display* display = nullptr;
  Window window = 0;
  unsigned int width;
  unsigned int height;

 private:
  bool ready = false;
};
