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
  // makes it current, loads the GL entry points and sets the state defaults.
  bool Create(void* handle) override;
  bool Delete() override;
  bool IsLost() override;

  // Makes this context current again on its screen's window.
  bool MakeCurrent();
  void* GetGLContext() const { return glcontext; }

 private:
  void* glcontext;
};
