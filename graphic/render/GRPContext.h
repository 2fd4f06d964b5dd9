// The OpenGL context bound to a screen, as the renderer sees it. The
// platform layer creates the real context.
#pragma once

#include <cstdint>

class GRPSCREEN;

class GRPCONTEXT
{
 public:
  GRPCONTEXT()
  {
    Clean();
    option = true;
  }
  virtual ~GRPCONTEXT() { Clean(); }

  // Creates the screen's window and the GL context, makes it current and
  // sets the GL state defaults; the base only answers true.
  virtual bool Create(void* handle) { return true; }
  virtual bool Delete() { return true; }
  // True when no GL context is current; the renderer then draws nothing.
  virtual bool IsLost() { return false; }
  // Called after every frame's screen update; false ends the frame.
  virtual bool Update() { return true; }

  void SetScreen(GRPSCREEN* value) { screen = value; }
  GRPSCREEN* GetScreen() const { return screen; }
  void SetSampleCount(int32_t value) { samplecount = value; }
  int32_t GetSampleCount() const { return samplecount; }
  void SetOption(bool value) { option = value; }
  bool GetOption() const { return option; }

 protected:
  void Clean()
  {
    screen = nullptr;
    option = false;
    samplecount = 0;
  }

  GRPSCREEN* screen;
  bool option;
  int32_t samplecount;
};
