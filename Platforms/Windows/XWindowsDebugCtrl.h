// XWINDOWSDEBUGCTRL: the platform's trace outputs.
//
// The one trace object of the process: its constructor makes it the global
// trace instance and its destructor closes every open network target and
// clears the instance. Every output holds the object's own re-entrant lock
// for its whole run, so lines of several threads never mix within a target.
//
//  - Type 1 (viewer): there is no viewer window on this platform, so the text
//    output (level prefix, line, line feed) goes to standard error.
//  - Type 2 (file): the prefix and the line as 8-bit text (low byte of each
//    character) and CR LF are appended to the file named by the aim; a file
//    already larger than the controller's largest file size (65536 bytes) is
//    deleted and started afresh first. The file is opened and closed around
//    every line.
//  - Type 3 (UDP peer): the line as a trace packet in one datagram on the
//    target's connected socket; nothing is sent on a closed target.
#pragma once

#include <cstdio>

#include "Platforms/host/HostThread.h"
#include "XWindowsDateTime.h"
#include "base/XDebugCtrl.h"

class XWINDOWSDEBUGCTRL : public XDEBUGCTRL
{
 public:
  XWINDOWSDEBUGCTRL();
  ~XWINDOWSDEBUGCTRL() override;

  void PrintSpecial(XDEBUGCTRLTARGET* target, uint8_t level, const XCHAR* line) override;
  void PrintFile(XDEBUGCTRLTARGET* target, uint8_t level, const XCHAR* line) override;
  void PrintNet(XDEBUGCTRLTARGET* target, uint8_t level, const XCHAR* line) override;
  // A UDP socket connected to the target's IP text and port; false when the
  // IP text is empty, the address may not be used (see
  // XDEBUGCTRL::IsNetTargetAllowed) or the socket cannot be made.
  bool OpenNet(XDEBUGCTRLTARGET* target) override;
  // False when the target has no socket.
  bool CloseNet(XDEBUGCTRLTARGET* target) override;

  // Where type-1 text goes (standard error unless changed). Not owned.
  void SetSpecialOutput(FILE* output);

 private:
  XWINDOWSDATETIME datetime;
  host::RecursiveMutex mutex;
  FILE* specialoutput;
};
