// The abstract source of input devices; the platform layer supplies the
// process-wide instance while the program runs.
#pragma once

#include "base/XBase.h"

class INPDEVICE;
class GRPSCREEN;

class INPFACTORY
{
 public:
  INPFACTORY() {}
  // Virtual so that an owner holding the base pointer deletes the whole
  // platform factory.
  virtual ~INPFACTORY() {}

  // A device for the name, reading the given window (which may be null), or
  // null for a name the factory does not know. The caller registers it with
  // the input manager.
  virtual INPDEVICE* CreateDevice(const XCHAR* name, GRPSCREEN* screen) = 0;

  // The process-wide factory, or null outside the span in which the platform
  // entry keeps one.
  static INPFACTORY* GetInstance() { return instance; }
  // Set by the platform entry at start (and cleared at shut-down).
  static void SetInstance(INPFACTORY* factory) { instance = factory; }

 private:
  static INPFACTORY* instance;
};
