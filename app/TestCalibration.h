// TESTCALIBRATION: calibrates an RGB LED strip on a PCA9685 PWM controller
// against the screen. Keys set the red, green, blue and alpha percentages
// (1/Q, 2/W, 3/E, 4/R up and down by 1, 10 with left Shift, 50 with left
// Alt; A, S, D pure red, green, blue), T and 5 change the blink rate and B
// switches blinking; the test base's console shows the values and a line
// in the resulting colour, and the controller's channels 0 to 2 get the
// colour. Not in the application's test table.
#pragma once

#include <cstdint>

#include "TestBase.h"
#include "base/XVector.h"
#include "graphic/scene/GRPColor.h"

class DIOI2CPWMCONTROLERPCA9685;
class GRPTEXTCONTAINER;
class XTIMER;

// Button ids of the keys the test reads.
enum TESTCALIBRATION_BUTTON
{
  TESTCALIBRATION_BUTTON_LSHIFT = 8,
  TESTCALIBRATION_BUTTON_LALT = 12,
  TESTCALIBRATION_BUTTON_1 = 40,
  TESTCALIBRATION_BUTTON_2 = 41,
  TESTCALIBRATION_BUTTON_3 = 42,
  TESTCALIBRATION_BUTTON_4 = 43,
  TESTCALIBRATION_BUTTON_5 = 44,
  TESTCALIBRATION_BUTTON_A = 49,
  TESTCALIBRATION_BUTTON_B = 50,
  TESTCALIBRATION_BUTTON_D = 52,
  TESTCALIBRATION_BUTTON_E = 53,
  TESTCALIBRATION_BUTTON_Q = 65,
  TESTCALIBRATION_BUTTON_R = 66,
  TESTCALIBRATION_BUTTON_S = 67,
  TESTCALIBRATION_BUTTON_T = 68,
  TESTCALIBRATION_BUTTON_W = 71
};

class TESTCALIBRATION : public TESTBASE
{
 public:
  explicit TESTCALIBRATION(GRPAPPLICATION* owner);
  ~TESTCALIBRATION() override;

  bool Notify(int type, GRPSUBJECT* subject) override;
  bool IniResources() override;
  bool EndResources() override { return true; }
  bool Update() override;

  // Makes the controller and initialises it on the bus; when that works,
  // 60 Hz and off count 4 (barely lit) on channels 0 to 2. False only when
  // the controller cannot be made.
  bool IniController(const XCHAR* bus);

  double GetRed() const { return red; }
  double GetGreen() const { return green; }
  double GetBlue() const { return blue; }
  double GetAlpha() const { return alpha; }
  bool IsBlinking() const { return blinking; }
  int GetBlinkRate() const { return blinkrate; }
  const GRPCOLOR& GetLEDColor() const { return ledcolor; }
  DIOI2CPWMCONTROLERPCA9685* GetController() { return controller; }

  // The blink frame counter, shared by every instance.
  static int32_t GetBlinkCounter() { return blinkcounter; }
  static void SetBlinkCounter(int32_t value) { blinkcounter = value; }

 private:
  bool Pressed(int id);
  // Prints a line in a colour of the console's table (no console: nothing).
  void Print(const XCHAR* text, int colourindex);
  void WriteChannels(int red, int green, int blue);

  DIOI2CPWMCONTROLERPCA9685* controller;
  XTIMER* timer;
  int32_t value;
  float step;
  XVECTOR<GRPTEXTCONTAINER*> texts;
  GRPCOLOR ledcolor;
  double red;
  double green;
  double blue;
  double alpha;
  bool blinking;
  int32_t blinkrate;

  static inline int32_t blinkcounter = 0;
};
