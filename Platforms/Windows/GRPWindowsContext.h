// The platform OpenGL context: a GLX compatibility-profile context on the
// screen's window, with the GL entry points loaded through GLEW.
#pragma once

#include "graphic/render/GRPContext.h"

class GRPWINDOWSCONTEXT : public GRPCONTEXT
{
 public:
  GRPWINDOWSCONTEXT() : glcontext(nullptr) {}
  // Releases the GL context: it never outlives its object.
  ~GRPWINDOWSCONTEXT() override { Delete(); }

  // Chooses a configuration (multisampled with the sample count, else the
  // fallback without), makes the screen's window on it, creates the context,
  // makes it current, loads the GL entry points, sets the state defaults
  // and then shows the window (the handle is not used).
  bool Create(void* handle) override;
  bool Delete() override;
  // True when no context is current on the calling thread. A context
  // current on its screen's window is lost, and released, once the window
  // is gone as far as the server has told (read without a round trip).
  bool IsLost() override;

  // Makes this context current again on its screen's window.
  bool MakeCurrent();
  void* GetGLContext() const { return glcontext; }

 private:
  void* glcontext;
};
