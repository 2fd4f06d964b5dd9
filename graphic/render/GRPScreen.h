// The output window as the renderer sees it: its size and pixel mode, the
// full-screen flag, the viewports that follow its size and the frame
// presentation. The platform layer supplies the window itself.
#pragma once

#include <cstdint>

#include "base/XSubject.h"
#include "base/XVector.h"
#include "graphic/scene/GRPProperties.h"
#include "graphic/scene/GRPXEvent.h"

class GRPVIEWPORT;

// Registered by every screen beside GRPXEVENT_TYPE_SCREEN_CHANGESIZE (0x2004);
// only 0x2004 is ever posted.
enum GRPSCREEN_EVENT
{
  GRPXEVENT_TYPE_SCREEN_CREATING = 0x2003,
  GRPXEVENT_TYPE_SCREEN_DELETING = 0x2005
};

class GRPSCREEN : public GRPPROPERTIES, public XSUBJECT
{
 public:
  GRPSCREEN();
  ~GRPSCREEN() override;

  // Makes the window (or adopts the native handle given) at the stored size.
  virtual bool Create(void* handle) { return false; }
  // Presents the finished frame; false without a drawing surface.
  virtual bool Update() { return false; }
  // Destroys the window.
  virtual bool Delete() { return true; }
  // The base does nothing; a platform screen resizes its client area, keeps
  // the size, resizes its viewports and posts 0x2004.
  virtual bool Resize(int width, int height) { return true; }

  bool IsFullScreen() const { return fullscreen; }
  void SetFullScreen(bool value) { fullscreen = value; }
  bool HasWindow() const { return haswindow; }
  // The native window (an X window id on this host), null when none.
  void* GetHandle() const { return handle; }
  void SetHandle(void* value) { handle = value; }
  // The display scale, handed on to the widget manager.
  float GetScale() const { return scale; }
  void SetScale(float value) { scale = value; }

  bool AddViewport(GRPVIEWPORT* viewport);
  bool RemoveViewport(GRPVIEWPORT* viewport);
  XVECTOR<GRPVIEWPORT*>* GetViewports() { return &viewports; }
  bool SetViewportsSize(int width, int height);
  bool CopyViewport(int index, GRPVIEWPORT* target);

 protected:
  void Clean();

  // Free for the platform screen: its pixel-format choice, the has-window
  // mark, a spare flag, the full-screen flag, the window style and the scale.
  int32_t pixelformat;
  bool haswindow;
  bool isactive;
  bool fullscreen;
  int32_t style;
  float scale;
  void* handle;

  XVECTOR<GRPVIEWPORT*> viewports;
};
