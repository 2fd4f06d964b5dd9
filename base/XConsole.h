// The abstract text console: shows lines of text and reads single keys.
// The platform supplies the real console through XFACTORY::CreateConsole.
// The formatted printing helpers built on these operations live with the
// console base.
#pragma once

#include "XBase.h"

class XCONSOLE
{
 public:
  XCONSOLE() {}
  virtual ~XCONSOLE() {}

  virtual bool GetSize(int& width, int& height)
  {
    width = 0;
    height = 0;
    return false;
  }
  virtual bool SetSize(int width, int height) { return false; }
  virtual bool Maximize() { return false; }
  virtual bool Minimize() { return false; }
  virtual bool Hide() { return false; }
  virtual bool IsShow() { return false; }
  virtual bool Show() { return false; }
  // Every console class prints for itself; the base has nowhere to print.
  virtual bool Print(const XCHAR* text) { return false; }
  virtual bool Clear() { return false; }
  // Whether a key is waiting.
  virtual bool KBHit() { return false; }
  // The waiting key's code, 0 when none.
  virtual int GetChar() { return 0; }
};
