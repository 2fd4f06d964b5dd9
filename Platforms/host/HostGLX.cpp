#include "host/HostGLX.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstring>
#include <set>
#include <vector>

namespace host
{

#ifndef GLX_CONTEXT_PROFILE_MASK_ARB
#define GLX_CONTEXT_PROFILE_MASK_ARB 0x9126
#endif
#ifndef GLX_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB
#define GLX_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB 0x00000002
#endif

typedef GLXContext (*CreateContextAttribs)(Display*, GLXFBConfig, GLXContext, Bool, const int*);

static Display* TheDisplay()
{
  return (Display*)X11Display();
}

// The contexts made on the open display connection and not destroyed yet.
// Closing the connection destroys them, so a context object that outlives
// the connection has nothing left to destroy.
static std::set<void*> livecontexts;

static bool HasExtension(Display* display, const char* name)
{
  const char* list = glXQueryExtensionsString(display, DefaultScreen(display));
  if (!list) return false;
  const size_t length = strlen(name);
  for (const char* at = strstr(list, name); at; at = strstr(at + 1, name))
    if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == 0)) return true;
  return false;
}

void* GLXChooseConfig(const GLXPixelFormat& format)
{
  Display* display = TheDisplay();
  if (!display) return nullptr;
  std::vector<int> attributes = {GLX_X_RENDERABLE, True, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
                                 GLX_RENDER_TYPE,  GLX_RGBA_BIT, GLX_X_VISUAL_TYPE, GLX_TRUE_COLOR,
                                 GLX_DOUBLEBUFFER, format.doublebuffer ? True : False};
  auto ask = [&](int attribute, int value) {
    if (value < 0) return;
    attributes.push_back(attribute);
    attributes.push_back(value);
  };
  // The colour bits of a 32-bit format are eight per channel, alpha apart.
  const int channel = format.colorbits >= 24 ? 8 : (format.colorbits > 0 ? format.colorbits / 3 : -1);
  ask(GLX_RED_SIZE, channel);
  ask(GLX_GREEN_SIZE, channel);
  ask(GLX_BLUE_SIZE, channel);
  ask(GLX_ALPHA_SIZE, format.alphabits);
  ask(GLX_DEPTH_SIZE, format.depthbits);
  ask(GLX_STENCIL_SIZE, format.stencilbits);
  ask(GLX_SAMPLE_BUFFERS, format.samplebuffers);
  ask(GLX_SAMPLES, format.samples);
  attributes.push_back(None);

  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes.data(), &count);
  X11Sync();
  if (!configs) return nullptr;
  void* chosen = nullptr;
  // The server sorts the best match first; take the first with a visual.
  for (int index = 0; index < count && !chosen; index++)
  {
    XVisualInfo* visual = glXGetVisualFromFBConfig(display, configs[index]);
    if (visual)
    {
      chosen = (void*)configs[index];
      XFree(visual);
    }
  }
  XFree(configs);
  return chosen;
}

unsigned long GLXConfigVisual(void* config)
{
  Display* display = TheDisplay();
  if (!display || !config) return 0;
  XVisualInfo* visual = glXGetVisualFromFBConfig(display, (GLXFBConfig)config);
  if (!visual) return 0;
  const unsigned long id = visual->visualid;
  XFree(visual);
  return id;
}

int GLXConfigAttribute(void* config, int attribute)
{
  Display* display = TheDisplay();
  int value = 0;
  if (!display || !config || glXGetFBConfigAttrib(display, (GLXFBConfig)config, attribute, &value) != Success)
    return -1;
  return value;
}

void* GLXCreateContext(void* config)
{
  Display* display = TheDisplay();
  if (!display || !config) return nullptr;
  GLXContext context = nullptr;
  CreateContextAttribs create =
      (CreateContextAttribs)glXGetProcAddressARB((const GLubyte*)"glXCreateContextAttribsARB");
  if (create && HasExtension(display, "GLX_ARB_create_context_profile"))
  {
    // No version asked for: the server gives its highest compatibility
    // version, which still takes GLSL 1.10 and drawing without a vertex
    // array object.
    const int attributes[] = {GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB, None};
    context = create(display, (GLXFBConfig)config, nullptr, True, attributes);
    if (!X11Sync()) context = nullptr;
  }
  if (!context)
  {
    context = glXCreateNewContext(display, (GLXFBConfig)config, GLX_RGBA_TYPE, nullptr, True);
    if (!X11Sync()) context = nullptr;
  }
  if (context) livecontexts.insert(context);
  return context;
}

bool GLXMakeCurrent(X11Window window, void* context)
{
  Display* display = TheDisplay();
  if (!display) return false;
  // Making a context current asks the server for the window's size, and the
  // driver goes on with sizes it never got when the window is gone.
  if (context && window && X11CheckWindowGone(window)) return false;
  const Bool done = glXMakeCurrent(display, context ? window : None, (GLXContext)context);
  return X11Sync() && done;
}

void GLXDestroyContext(void* context)
{
  if (!context || !livecontexts.erase(context)) return;
  Display* display = TheDisplay();
  if (!display) return;
  if (glXGetCurrentContext() == (GLXContext)context) glXMakeCurrent(display, None, nullptr);
  glXDestroyContext(display, (GLXContext)context);
  X11Sync();
}

void GLXDestroyAllContexts()
{
  while (!livecontexts.empty()) GLXDestroyContext(*livecontexts.begin());
}

bool GLXSwapBuffers(X11Window window)
{
  Display* display = TheDisplay();
  if (!display || !window || X11WindowGone(window)) return false;
  glXSwapBuffers(display, window);
  return true;
}

bool GLXHasCurrentContext()
{
  return glXGetCurrentContext() != nullptr;
}

void* GLXCurrentContext()
{
  return glXGetCurrentContext();
}

X11Window GLXCurrentDrawable()
{
  return glXGetCurrentDrawable();
}

}  // namespace host
