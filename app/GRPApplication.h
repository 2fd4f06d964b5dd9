// GRPAPPLICATION: the application base of every graphics program. It owns
// the window (screen), the OpenGL context, the main scene "MainScene" and
// the renderer, creates and destroys them through the graphics factory in a
// fixed order, registers the keyboard and the mouse with the input manager,
// and runs the per-frame order: input, sound, rendering, buffer swap,
// context, frame statistics.
#pragma once

#include <cstdint>

#include "base/XApplication.h"
#include "base/XFSMachine.h"
#include "graphic/scene/GRPColor.h"
#include "graphic/scene/GRPObserver.h"

class GRPCONTEXT;
class GRPPROPERTIES;
class GRPRENDERER;
class GRPSCENE;
class GRPSCREEN;
class GRPSUBJECT;

#define GRPAPPLICATION_CLEARMASK 0x4500  // colour, depth and stencil buffers

class GRPAPPLICATION : public XAPPLICATION, public XFSMACHINE, public GRPOBSERVER
{
 public:
  GRPAPPLICATION();
  ~GRPAPPLICATION() override;

  bool Update() override;

  virtual bool IniInputManager();
  virtual bool IniRenderer();
  virtual bool EndRenderer();
  virtual bool IniScreen(GRPPROPERTIES* properties, void* handle);
  virtual bool IniScene(GRPSCREEN* screen, GRPSCENE* scene) { return true; }
  virtual bool EndScene();
  virtual bool EndScreen();

  bool Notify(int type, GRPSUBJECT* subject) override { return true; }

  GRPSCREEN* GetScreen() const { return screen; }
  GRPCONTEXT* GetContext() const { return context; }
  GRPSCENE* GetMainScene() const { return mainscene; }
  GRPRENDERER* GetRenderer() const { return renderer; }

  int32_t GetWindowWidth() const { return windowwidth; }
  int32_t GetWindowHeight() const { return windowheight; }
  void SetWindowSize(int32_t width, int32_t height)
  {
    windowwidth = width;
    windowheight = height;
  }
  int32_t GetSampleCount() const { return samplecount; }
  void SetSampleCount(int32_t value) { samplecount = value; }
  bool IsFullScreen() const { return fullscreen != 0; }
  void SetFullScreen(bool value) { fullscreen = value ? 1 : 0; }

 protected:
  GRPSCREEN* screen;
  GRPCONTEXT* context;
  GRPSCENE* mainscene;
  GRPRENDERER* renderer;
  int32_t windowwidth;
  int32_t windowheight;
  int32_t samplecount;
  uint8_t fullscreen;
};
