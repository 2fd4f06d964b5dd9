// Turns the scenes of one screen into one frame: clears, renders every scene
// in order and, with post-processing on, renders them into one of two
// off-screen targets and shows the other one (the previous frame) through a
// full-screen plane drawn with the program "PST". It also sets up once what
// every scene needs and tears it down at the end.
#pragma once

#include <cstdint>

#include "base/XVector.h"
#include "graphic/scene/GRPColor.h"
#include "graphic/scene/GRPNamed.h"
#include "graphic/scene/GRPObserver.h"
#include "graphic/scene/GRPSubject.h"

class GRPCONTEXT;
class GRPELEMENT;
class GRPOBJECT;
class GRPRENDERTARGET;
class GRPSCENE;
class GRPSCREEN;
class GRPSHADERPROGRAM;

// Settings nothing reads yet; kept with their defaults.
class GRPSETTINGS : public GRPSUBJECT
{
 public:
  GRPSETTINGS() { GRPSETTINGS::Clean(); }
  int GetSubjectType() override { return 1; }
  void Clean() override;

  int32_t values[11];
  int32_t width;
  int32_t height;
  int32_t flag;
  float distance;
};

class GRPRENDERER : public GRPOBSERVER
{
 public:
  GRPRENDERER(GRPSCREEN* screen, GRPCONTEXT* context, bool postprocessing);
  // Deletes the scenes, then the material library, shader library, pass
  // manager and object builder singletons, in that order.
  ~GRPRENDERER() override;

  // Notice 2 from a listed scene drops it (only for a renderer that
  // subscribed to it). True.
  bool Notify(int type, GRPSUBJECT* subject) override;

  bool AddScene(GRPSCENE* scene);
  GRPSCENE* GetScene(int index);
  XVECTOR<GRPSCENE*>* GetScenes() { return &scenes; }

  bool Ini();
  bool IniPostProcessing();
  // Once when rendering starts: every scene's Update.
  bool Update();
  // One frame.
  bool Render();
  bool End();

  void SetClearColor(GRPCOLOR colour);
  GRPCOLOR GetClearColor() const { return clearcolor; }
  void SetClearMask(uint32_t mask) { clearmask = mask; }
  uint32_t GetClearMask() const { return clearmask; }
  void Clear();

  GRPCONTEXT* GetContext() { return context; }
  GRPSCREEN* GetScreen() { return screen; }
  bool IsPostProcessing() const { return postprocessing; }
  bool GetToggle() const { return toggle; }
  GRPRENDERTARGET* GetPingTarget() { return ping; }
  GRPRENDERTARGET* GetPongTarget() { return pong; }
  GRPOBJECT* GetFullScreenObject() { return fullscreen; }
  GRPSETTINGS* GetSettings() { return &settings; }

 private:
  void ShowPreviousFrame();

  uint32_t clearmask;
  GRPSCREEN* screen;
  GRPCONTEXT* context;
  GRPCOLOR clearcolor;
  bool postprocessing;
  bool toggle;
  GRPRENDERTARGET* ping;
  GRPRENDERTARGET* pong;
  GRPOBJECT* fullscreen;
  XVECTOR<GRPSHADERPROGRAM*> programs;
  XVECTOR<GRPSCENE*> scenes;
  GRPSETTINGS settings;
};
