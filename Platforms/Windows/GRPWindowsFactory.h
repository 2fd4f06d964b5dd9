// The platform graphics factory: X11/GLX screens and contexts, and the full
// table of texture formats.
#pragma once

#include "graphic/images/GRPFactory.h"

class GRPWINDOWSFACTORY : public GRPFACTORY
{
 public:
  GRPWINDOWSFACTORY() {}
  ~GRPWINDOWSFACTORY() override {}

  GRPSCREEN* CreateScreen() override;
  // False for null.
  bool DeleteScreen(GRPSCREEN* screen) override;
  GRPCONTEXT* CreateContext() override;
  // Deletes a context that is not null; always true.
  bool DeleteContext(GRPCONTEXT* context) override;
  // All 93 texture formats, 0 to 92.
  void IniTextureFormats() override;
};
