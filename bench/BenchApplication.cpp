#include "BenchApplication.h"

#include <cstdlib>

#include "Platforms/Windows/GRPWindowsFactory.h"
#include "Platforms/Windows/XWindowsFactory.h"
#include "Platforms/Windows/XWindowsMain.h"
#include "graphic/images/GRPFactory.h"
#include "input/INPManager.h"

BENCHAPPLICATION::BENCHAPPLICATION(int width, int height)
{
  if (!std::getenv("DISPLAY")) return;
  xfactory = new XWINDOWSFACTORY();
  grpfactory = new GRPWINDOWSFACTORY();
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
  delete grpfactory;
  grpfactory = nullptr;
  delete xfactory;
  xfactory = nullptr;
}
