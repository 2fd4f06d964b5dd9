#include "GRPWindowsContext.h"

#include <GL/glew.h>

#include "GRPWindowsScreen.h"
#include "base/XDebugCtrl.h"
#include "graphic/render/GRPOpenGL.h"
#include "host/HostGLX.h"
#include "host/HostX11.h"

bool GRPWINDOWSCONTEXT::Create(void* handle)
{
  GRPWINDOWSSCREEN* platformscreen = dynamic_cast<GRPWINDOWSSCREEN*>(screen);
  if (!platformscreen) return false;
  if (!host::X11Display())
  {
    XTRACE_PRINTCOLOR(0x84, u"Unable to open the display");
    return false;
  }
  Delete();

  host::GLXPixelFormat format;
  format.colorbits = 32;
  format.alphabits = 8;
  format.depthbits = 16;
  format.stencilbits = 8;
  format.doublebuffer = true;
  format.samplebuffers = samplecount ? 1 : 0;
  format.samples = samplecount;
  void* config = host::GLXChooseConfig(format);
  if (!config)
  {
    XTRACE_PRINTCOLOR(0x84, u"Invalid Pixel Format! Try back...");
    host::GLXPixelFormat fallback;
    fallback.colorbits = 32;
    fallback.alphabits = -1;
    fallback.depthbits = 24;
    fallback.stencilbits = 8;
    fallback.doublebuffer = true;
    config = host::GLXChooseConfig(fallback);
    if (!config)
    {
      XTRACE_PRINTCOLOR(0x84, u"\n\n\n\nInvalid Pixel Format!");
      return false;
    }
  }

  platformscreen->SetConfig(config);
  // The window is shown once the context is current on it and ready: while
  // it is on show any other client can destroy it, and making a context
  // current on a window that is gone cannot be done safely (the driver asks
  // for the window's size and would go on with sizes it never got).
  if (!platformscreen->MakeWindow()) return false;

  glcontext = host::GLXCreateContext(config);
  if (!glcontext || !host::GLXMakeCurrent(platformscreen->GetWindow(), glcontext))
  {
    XTRACE_PRINTCOLOR(0x84, u"Unable to create the OpenGL context");
    Delete();
    return false;
  }

  glewExperimental = GL_TRUE;
  if (glewInit() != GLEW_OK)
  {
    Delete();
    return false;
  }
  // glewInit may leave an error behind on some drivers; it is not ours.
  while (glGetError() != GL_NO_ERROR)
  {
  }

  // A new context starts from GL's own defaults, so the cache starts again
  // from its first picture; the error budget and counters run on.
  const int budget = grpopenglstate.errorbudget;
  const int statechanges = grpopenglstate.statechanges;
  const int programswitches = grpopenglstate.programswitches;
  grpopenglstate = GRPOPENGLSTATE();
  grpopenglstate.errorbudget = budget;
  grpopenglstate.statechanges = statechanges;
  grpopenglstate.programswitches = programswitches;
  GLSetDefaultState();

  if (!platformscreen->ShowWindow())
  {
    Delete();
    return false;
  }
  return true;
}

bool GRPWINDOWSCONTEXT::Delete()
{
  if (glcontext)
  {
    host::GLXDestroyContext(glcontext);
    glcontext = nullptr;
  }
  return true;
}

bool GRPWINDOWSCONTEXT::IsLost()
{
  if (!host::GLXHasCurrentContext()) return true;
  // The renderer asks just before it draws a frame: a window that another
  // client destroyed since the messages were taken is found here, and its
  // context released, before any GL call of the frame reaches it.
  GRPWINDOWSSCREEN* platformscreen = dynamic_cast<GRPWINDOWSSCREEN*>(screen);
  const host::X11Window drawable = host::GLXCurrentDrawable();
  if (platformscreen && drawable && drawable == platformscreen->GetWindow() && host::X11CheckWindowGone(drawable))
    return true;
  return false;
}

bool GRPWINDOWSCONTEXT::MakeCurrent()
{
  GRPWINDOWSSCREEN* platformscreen = dynamic_cast<GRPWINDOWSSCREEN*>(screen);
  if (!glcontext || !platformscreen || !platformscreen->GetWindow()) return false;
  return host::GLXMakeCurrent(platformscreen->GetWindow(), glcontext);
}
