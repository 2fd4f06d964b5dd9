// Host OpenGL contexts over GLX on the display of HostX11: frame-buffer
// configuration choice, compatibility-profile contexts, making current and
// buffer swaps. Configurations and contexts are opaque pointers; null means
// none. Main thread only.
#pragma once

#include "host/HostX11.h"

namespace host
{

// What a frame-buffer configuration must offer. Sizes are minimums; a
// negative size or count is not asked for at all.
struct GLXPixelFormat
{
  int colorbits = 32;    // red + green + blue + alpha, 8 bits per channel
  int alphabits = 8;
  int depthbits = 16;
  int stencilbits = 8;
  bool doublebuffer = true;
  int samplebuffers = -1;
  int samples = -1;
};

// The best window-capable RGBA configuration that offers the format, or null.
void* GLXChooseConfig(const GLXPixelFormat& format);
// The X visual id of a configuration (0 when it has none).
unsigned long GLXConfigVisual(void* config);
// One attribute of a configuration (GLX_SAMPLES and the like); -1 on error.
int GLXConfigAttribute(void* config, int attribute);

// A context for the configuration: a compatibility-profile context when the
// server offers profiles, else a legacy one. Null on failure.
void* GLXCreateContext(void* config);
// Makes the context current on the window; window 0 and a null context
// release the current one. False for one of our windows that is gone
// (as far as the server has told, see X11CheckWindowGone).
bool GLXMakeCurrent(X11Window window, void* context);
// Destroys the context, releasing it first when it is current; a context
// already destroyed (or ended with its display connection) is left alone.
void GLXDestroyContext(void* context);
// Destroys every context still alive (done before the display connection
// closes).
void GLXDestroyAllContexts();
// Shows the back buffer of the window; false, and nothing done, for one of
// our windows known to be gone.
bool GLXSwapBuffers(X11Window window);
// True when the calling thread has a current context.
bool GLXHasCurrentContext();
// The calling thread's current context and drawable (null and 0 when none).
void* GLXCurrentContext();
X11Window GLXCurrentDrawable();

}  // namespace host
