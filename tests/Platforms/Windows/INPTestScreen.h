// Stands in for a screen in the tests of the platform's input devices: the
// test's X display and window, which the factory answers for the screen
// once QueryFakeScreen is its screen query.
#pragma once

#include <X11/Xlib.h>

#include "Platforms/Windows/INPWindowsFactory.h"

struct FAKESCREEN
{
  Display* display = nullptr;
  Window window = 0;
};

// A screen query that takes every screen for a FAKESCREEN.
inline bool QueryFakeScreen(GRPSCREEN* screen, INPWINDOWSSCREENWINDOW* out)
{
  FAKESCREEN* fake = reinterpret_cast<FAKESCREEN*>(screen);
  out->display = fake->display;
  out->window = fake->window;
  return fake->window != 0;
}

// The screen stands for the window, and the factory's query answers it.
inline void InstallFakeScreen(FAKESCREEN& screen, Display* display, Window window)
{
  screen.display = display;
  screen.window = window;
  INPWINDOWSFACTORY::SetScreenQuery(QueryFakeScreen);
}
