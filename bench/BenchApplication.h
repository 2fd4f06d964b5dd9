// The test bench's application as a benchmark uses it: the platform
// factories, a window with its GLX context, the renderer with its main scene
// and the input devices. Without an X display with GLX it is not ready.
#pragma once

#include "Platforms/Windows/INPWindowsFactory.h"
#include "app/Vantrel.h"

class BENCHAPPLICATION
{
 public:
  BENCHAPPLICATION(int width, int height);
  // The test, if any, must be gone before: it holds objects of the scene.
  virtual ~BENCHAPPLICATION();

  bool ready = false;
  VANTREL application;

 private:
  INPWINDOWSFACTORY inputfactory;
};
