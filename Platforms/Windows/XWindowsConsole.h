// The process's terminal as console: standard output for printing and
// window requests, standard input for keys. Without a terminal every
// operation answers false.
#pragma once

#include "base/XConsole.h"

class XWINDOWSCONSOLE : public XCONSOLE
{
 public:
  XWINDOWSCONSOLE() {}
  ~XWINDOWSCONSOLE() override {}

  // Columns and rows of the terminal.
  bool GetSize(int& width, int& height) override;
  // Asks the terminal for that many columns and rows.
  bool SetSize(int width, int height) override;
  bool Maximize() override;
  bool Minimize() override;
  bool Hide() override;
  // True while the process has a terminal to show text on.
  bool IsShow() override;
  bool Show() override;
  // Writes the text as it is (no format), in UTF-8.
  bool Print(const XCHAR* text) override;
  bool Clear() override;
  bool KBHit() override;
  int GetChar() override;
};
