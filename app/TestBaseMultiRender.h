// TESTBASEMULTIRENDER (test 14): four views of "TestMultirender.FBX", one
// per quarter of the window, through scene cameras 1 to 4 (the main pass
// and the passes "Cam1" to "Cam3", which draw the main pass's elements).
// Keys 1 to 5 give the main view the scene cameras 0 to 4; key 0 draws the
// frame into the test's render target and writes it to "target.raw" in the
// current folder (raw RGBA, top row first).
#pragma once

#include "TestBase.h"

class GRPRENDERTARGET;
class GRPVIEWPORT;

// Button ids of the keys 0 and 1 (2 to 5 follow 1).
inline constexpr int TESTBASEMULTIRENDER_BUTTON_0 = 39;
inline constexpr int TESTBASEMULTIRENDER_BUTTON_1 = 40;

#define TESTBASEMULTIRENDER_SCENE u"TestMultirender.FBX"
#define TESTBASEMULTIRENDER_DUMP u"target.raw"

class TESTBASEMULTIRENDER : public TESTBASE
{
 public:
  explicit TESTBASEMULTIRENDER(GRPAPPLICATION* owner) : TESTBASE(owner) {}
  ~TESTBASEMULTIRENDER() override { EndResources(); }

  bool Notify(int type, GRPSUBJECT* subject) override { return true; }
  bool IniResources() override;
  // Deletes the test's viewport and render target; every viewport the test
  // registered with the screen leaves it (the scene deletes its own).
  bool EndResources() override;
  bool Update() override;

  // Draws a frame of the scene into the render target and writes it to the
  // file; false when there is no target or the file cannot be written.
  bool DumpFrame(const XCHAR* path);

  GRPVIEWPORT* GetViewport() { return viewport; }
  GRPRENDERTARGET* GetRenderTarget() { return rendertarget; }

 private:
  GRPVIEWPORT* viewport = nullptr;
  GRPVIEWPORT* views[3] = {nullptr, nullptr, nullptr};
  GRPRENDERTARGET* rendertarget = nullptr;
};
