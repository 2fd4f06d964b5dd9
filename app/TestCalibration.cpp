/*
 * Runs the LED calibration loop. The constructor takes a timer from the factory, and IniResources
 * opens the PCA9685 on /dev/i2c-1 and makes the console. Each frame, Update reads the keys, keeps
 * the four percentages within 0 to 100, prints them and writes the mixed colour to PWM channels 0
 * to 2. Blinking alternates runs of dark frames and lit frames, counted in a static counter, and
 * the destructor ends and deletes the controller and returns the timer to the factory.
 */
#include "TestCalibration.h"

#include <new>

#include "GRPApplication.h"
#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XString.h"
#include "base/XTimer.h"
#include "dataio/DIODevice.h"
#include "graphic/render/GRPConsole.h"
#include "input/INPButton.h"
#include "input/INPDevice.h"

TESTCALIBRATION::TESTCALIBRATION(GRPAPPLICATION* owner)
    : TESTBASE(owner),
      controller(nullptr),
      timer(nullptr),
      value(0),
      step(1.0f),
      ledcolor(1.0f, 1.0f, 1.0f, 1.0f),
      red(100.0),
      green(100.0),
      blue(100.0),
      alpha(100.0),
      blinking(false),
      blinkrate(10)
{
  if(xfactory) timer = xfactory->CreateTimer();
}

TESTCALIBRATION::~TESTCALIBRATION()
{
  if(controller)
  {
    controller->End();
    delete controller;
    controller = nullptr;
  }
  if(xfactory && timer) xfactory->DeleteTimer(timer);
  timer = nullptr;
}

bool TESTCALIBRATION::Notify(int, GRPSUBJECT*)
{
  // Any notice only restarts the timer.
  if(timer) timer->Reset();
  return false;
}

bool TESTCALIBRATION::IniController(const XCHAR* bus)
{
  if(!controller) controller = new(std::nothrow) DIOI2CPWMCONTROLERPCA9685();
  if(!controller) return false;
  if(!controller->Ini(bus, 64, 10)) return true;
  XTRACE_PRINTCOLOR(128, u" Ini device ...");
  if(!controller->SetPWMFrequency(60.0f)) XTRACE_PRINTCOLOR(132, u" Error PWM frecuency \n");
  for(int channel = 0; channel < 3; channel++) controller->SetPWM(channel, 0, 4, true);
  return true;
}

bool TESTCALIBRATION::IniResources()
{
  if(!owner || !owner->GetMainScene()) return false;
  SetResourceLocation(u"calibrate");
  if(!IniController(u"/dev/i2c-1")) return false;
  CreateConsole(0.9f);
  return true;
}

bool TESTCALIBRATION::Pressed(int id)
{
  INPBUTTON* button = keyboard ? keyboard->GetButton(id) : nullptr;
  return button && button->IsPressed();
}

void TESTCALIBRATION::Print(const XCHAR* text, int colourindex)
{
  if(console) console->PrintColorIndex(colourindex, text);
}

void TESTCALIBRATION::WriteChannels(int r, int g, int b)
{
  if(!controller) return;
  controller->SetPWM(0, 0, r, true);
  controller->SetPWM(1, 0, g, true);
  controller->SetPWM(2, 0, b, true);
}

bool TESTCALIBRATION::Update()
{
  // Step goes back to 1 each frame; Alt is tested last, so Shift and Alt together give 50.
  step = 1.0f;
  if(Pressed(TESTCALIBRATION_BUTTON_LSHIFT)) step = 10.0f;
  if(Pressed(TESTCALIBRATION_BUTTON_LALT)) step = 50.0f;

  struct KEY
  {
    int id;
    double* target;
    double sign;
  };
  const KEY keys[] = {{TESTCALIBRATION_BUTTON_1, &red, 1},   {TESTCALIBRATION_BUTTON_Q, &red, -1},
                      {TESTCALIBRATION_BUTTON_2, &green, 1}, {TESTCALIBRATION_BUTTON_W, &green, -1},
                      {TESTCALIBRATION_BUTTON_3, &blue, 1},  {TESTCALIBRATION_BUTTON_E, &blue, -1},
                      {TESTCALIBRATION_BUTTON_4, &alpha, 1}, {TESTCALIBRATION_BUTTON_R, &alpha, -1}};
  for(const KEY& key : keys)
    if(Pressed(key.id)) *key.target += key.sign * step;

  struct PRESET
  {
    int id;
    double r, g, b;
  };
  const PRESET presets[] = {{TESTCALIBRATION_BUTTON_A, 100, 0, 0},
                            {TESTCALIBRATION_BUTTON_S, 0, 100, 0},
                            {TESTCALIBRATION_BUTTON_D, 0, 0, 100}};
  // Presets run after the keys above, so a preset wins over a change made in the same frame, and
  // it puts alpha back to 100.
  for(const PRESET& preset : presets)
    if(Pressed(preset.id))
    {
      red = preset.r;
      green = preset.g;
      blue = preset.b;
      alpha = 100;
    }

  if(Pressed(TESTCALIBRATION_BUTTON_T)) blinkrate++;
  if(Pressed(TESTCALIBRATION_BUTTON_5)) blinkrate--;
  INPBUTTON* blink = keyboard ? keyboard->GetButton(TESTCALIBRATION_BUTTON_B) : nullptr;
  // Blinking flips on each frame that B reads as released.
  if(blink && blink->GetState() == INPBUTTON_STATE_RELEASED) blinking = !blinking;

  auto clamp = [](double& v) { v = v < 0.0 ? 0.0 : (v > 100.0 ? 100.0 : v); };
  clamp(red);
  clamp(green);
  clamp(blue);
  clamp(alpha);
  // The blink rate only has a floor of 1, with no upper bound.
  if(blinkrate < 1) blinkrate = 1;

  if(console) console->Clear();
  XSTRING text;
  text.Format(u"Red %d ", (int)red);
  Print(text.Get(), 4);
  text.Format(u"Green %d ", (int)green);
  Print(text.Get(), 2);
  text.Format(u"Blue %d ", (int)blue);
  Print(text.Get(), 1);
  text.Format(u"Alpha %d ", (int)alpha);
  Print(text.Get(), 0);
  text.Format(u"Blinking %s rate %d", blinking ? u"On" : u"Off", blinkrate);
  Print(text.Get(), 0);

  // The counter moves only while blinking, so if blinking stops while it is above the rate, the
  // channels stay dark until blinking is switched back on.
  if(blinking) blinkcounter++;

  // With rate 10: counts 1 to 10 show the colour; 11 to 20 write black, and 20 also resets the
  // counter, so the next frame counts 1 again.
  if(blinkcounter > blinkrate)
  {
    if(blinkcounter >= 2 * blinkrate) blinkcounter = 0;
    WriteChannels(0, 0, 0);
    if(console) console->Update();
    return true;
  }

  if(console)
  {
    // Each channel is scaled by alpha: red 100 with alpha 50 gives red 0.5 and alpha 0.5.
    GRPCOLOR result(alpha * red / 10000.0, alpha * green / 10000.0, alpha * blue / 10000.0, alpha / 100.0);
    console->PrintInColor(result, u"Result");
    console->Update();
  }
  if(controller)
  {
    float r = (float)(red / 100.0), g = (float)(green / 100.0), b = (float)(blue / 100.0), a = (float)(alpha / 100.0);
    ledcolor = GRPCOLOR(r, g, b, a);
    // Counts out of 4095, each channel times alpha and truncated: red 100, green 50 and alpha 50
    // give 2047 and 1023.
    WriteChannels((int)(unsigned int)(r * a * 4095.0f), (int)(unsigned int)(g * a * 4095.0f),
                  (int)(unsigned int)(b * a * 4095.0f));
  }
  return true;
}
