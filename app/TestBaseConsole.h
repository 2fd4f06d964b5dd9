// TESTBASECONSOLE (test 6): an animated model under an on-screen console in
// the lower-left quarter of the window. The user types into the console's
// last line, fills it with numbered or long lines, scrolls it with the keys
// or the right mouse button at the top of the window, and moves, scales and
// rotates it with the right mouse button elsewhere; mouse button changes are
// printed into it and F8 traces every line it holds.
#pragma once

#include <cstdint>

#include "TestBase.h"
#include "base/XPath.h"
#include "base/XString.h"

class XTIMER;

#define TESTBASECONSOLE_FOLDER u"console"
#define TESTBASECONSOLE_MODEL u"test-cube.fbx"
#define TESTBASECONSOLE_TEXTURE u"txt_qor.png"
#define TESTBASECONSOLE_FONT u"Roboto-Bold.ttf"
#define TESTBASECONSOLE_FONTNAME u"Console"
#define TESTBASECONSOLE_TEXTSCALE 0.12f
// Milliseconds between two lines of the automatic printing.
#define TESTBASECONSOLE_AUTOPRINTPERIOD 500
// Frames of right button at the top of the window per line of scrolling.
#define TESTBASECONSOLE_SCROLLFRAMES 5

// Button ids the test reads besides the base's.
enum TESTBASECONSOLE_BUTTON
{
  TESTBASECONSOLE_BUTTON_BACKSPACE = 1,
  TESTBASECONSOLE_BUTTON_RIGHTSHIFT = 7,
  TESTBASECONSOLE_BUTTON_LEFTSHIFT = 8,
  TESTBASECONSOLE_BUTTON_END = 31,
  TESTBASECONSOLE_BUTTON_HOME = 32,
  TESTBASECONSOLE_BUTTON_F4 = 94,
  TESTBASECONSOLE_BUTTON_F5 = 95,
  TESTBASECONSOLE_BUTTON_F8 = 98
};

class TESTBASECONSOLE : public TESTBASE
{
 public:
  explicit TESTBASECONSOLE(GRPAPPLICATION* owner);
  ~TESTBASECONSOLE() override;

  // Loads the model, the background texture and the font, and builds the
  // console with twenty red test lines. False (with a trace) when any of
  // them is missing.
  bool IniResources() override;
  // Deletes the console; false.
  bool EndResources() override;
  // Mouse gestures on the console, the console keys, then typing, then the
  // base navigation.
  bool ManageInput() override;
  // Updates the console, prints the automatic lines and the mouse button
  // changes.
  bool Update() override;

  // The text a key types: its symbol as one character (empty for 0), ASCII
  // letters lower-cased unless shift is held.
  static XSTRING TypedText(uint16_t symbol, bool shift);

  bool IsInitialised() const { return initialised; }
  bool IsAutoPrint() const { return autoprint; }

 private:
  // The right and left mouse buttons on the console; true when the right
  // button took the frame.
  bool ManageMouse();
  // Traces every line the console holds.
  void TraceLines();

  XPATH path;
  XTIMER* timer;
  bool initialised;
  bool autoprint;
  // Kept across frames: the number of the next automatic line and the
  // frames the right button has spent at the top of the window.
  int autoprintcount;
  int scrollframes;
};
