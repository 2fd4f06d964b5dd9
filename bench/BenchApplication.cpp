#include "BenchApplication.h"

#include <cstdlib>

#include "base/XFactory.h"
#include "Platforms/Windows/XWindowsMain.h"
#include "graphic/images/GRPFactory.h"
#include "input/INPManager.h"

BENCHAPPLICATION::BENCHAPPLICATION(int width, int height)
{
  // The program's factories stay the ones main installed: a benchmark that
  // runs after this one still finds them.
  if (!std::getenv("DISPLAY") || !xfactory || !grpfactory) return;
  INPFACTORY::SetInstance(&inputfactory);
  INPWINDOWSFACTORY::SetScreenQuery(WINDOWSMAIN::QueryScreenWindow);
  application.SetFullScreen(false);
  application.SetWindowSize(width, height);
  ready = application.IniScreen(nullptr, nullptr) && application.IniRenderer() && application.IniInputManager();
}

BENCHAPPLICATION::~BENCHAPPLICATION()
{
  application.EndRenderer();
  application.EndScreen();
  INPMANAGER::DelInstance();
  INPWINDOWSFACTORY::SetScreenQuery(nullptr);
  INPFACTORY::SetInstance(nullptr);
}
