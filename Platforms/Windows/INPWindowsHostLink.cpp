#include "INPWindowsHostLink.h"

#include <string>

#include "INPWindowsFactory.h"
#include "base/XDebugCtrl.h"

bool INPWINDOWSHOSTLINK::Ready()
{
  window = 0;
  void* display = nullptr;
  if (screen)
  {
    INPWINDOWSSCREENWINDOW target;
    if (!INPWINDOWSFACTORY::QueryScreenWindow(screen, &target)) return Fail(FAILURE_NOWINDOW);
    display = target.display;
    window = target.window;
  }
  std::string connected = connection.GetDisplayName();
  if (!connection.Connect(display)) return Fail(FAILURE_NODISPLAY);
  // A new connection has asked the server for nothing yet.
  if (connection.GetDisplayName() != connected) previouswindow = 0;
  if (screen)
  {
    // The window's own connection, when there is one, tells through the
    // events it already receives; otherwise the private one is asked.
    const host::X11Focus focus = display ? connection.PollWindow(display, window) : connection.Focus(window);
    switch (focus)
    {
      case host::X11Focus::Gone:
        return Fail(FAILURE_WINDOWGONE);
      case host::X11Focus::NotFocused:
        // In the background: nothing is read, and nothing typed meanwhile
        // counts later.
        connection.DiscardEvents();
        lastfailure = FAILURE_NONE;
        return false;
      case host::X11Focus::Focused:
        break;
    }
  }
  lastfailure = FAILURE_NONE;
  return true;
}

bool INPWINDOWSHOSTLINK::TakeWindowChange()
{
  if (window == previouswindow) return false;
  previouswindow = window;
  return true;
}

bool INPWINDOWSHOSTLINK::Fail(FAILURE failure)
{
  if (failure != lastfailure)
  {
    switch (failure)
    {
      case FAILURE_NOWINDOW:
        XTRACE_PRINTCOLOR(0x84, u"Input %s: the screen has no window to read", devicename);
        break;
      case FAILURE_NODISPLAY:
        XTRACE_PRINTCOLOR(0x84, u"Input %s: no X display can be opened", devicename);
        break;
      case FAILURE_WINDOWGONE:
        XTRACE_PRINTCOLOR(0x84, u"Input %s: the window %lu is gone", devicename, window);
        break;
      case FAILURE_NONE:
        break;
    }
  }
  lastfailure = failure;
  return false;
}
