// The platform factory for one test: made when no factory is set yet and
// removed again with this object; a factory set before is left alone.
#pragma once

#include "Platforms/Windows/XWindowsFactory.h"
#include "base/XFactory.h"

class PlatformFactory
{
 public:
  PlatformFactory()
  {
    if (!xfactory)
    {
      xfactory = new XWINDOWSFACTORY();
      own = true;
    }
  }
  ~PlatformFactory()
  {
    if (own)
    {
      delete xfactory;
      xfactory = nullptr;
    }
  }

  PlatformFactory(const PlatformFactory&) = delete;
  PlatformFactory& operator=(const PlatformFactory&) = delete;

 private:
  bool own = false;
};
