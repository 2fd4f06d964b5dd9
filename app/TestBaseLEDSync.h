// TESTBASELEDSYNC (test 12): shows the animated model of an LED contour and
// mirrors its light onto an RGB LED strip on a PCA9685 PWM controller (I2C
// bus "/dev/i2c-1", address 0x40): the test is an animation target for the
// contour material's diffuse colour and the model's diffuse factor, and
// every frame writes the red, green and blue duty counts to channels 0, 1
// and 2. Without a bus (the default: the platform gives no I2C stream) the
// controller stays uninitialised, nothing is written, and the test only
// shows the model.
#pragma once

#include <cstdint>

#include "TestBase.h"
#include "graphic/scene/GRPInterfaceAnimable.h"

class DIOI2CPWMCONTROLERPCA9685;

#define TESTBASELEDSYNC_BUS u"/dev/i2c-1"
#define TESTBASELEDSYNC_ADDRESS 0x40
#define TESTBASELEDSYNC_TIMEOUT 10
// Duty count of a full colour value.
#define TESTBASELEDSYNC_FULLCOUNT 1200
// Curve types the test takes: the material's diffuse colour (axes 1 to 3
// red, green, blue) and the model's diffuse factor.
#define TESTBASELEDSYNC_CURVE_DIFFUSECOLOR 5
#define TESTBASELEDSYNC_CURVE_DIFFUSEFACTOR 6

class TESTBASELEDSYNC : public TESTBASE, public GRPINTERFACEANIMABLE
{
 public:
  explicit TESTBASELEDSYNC(GRPAPPLICATION* owner);
  ~TESTBASELEDSYNC() override;

  bool IniResources() override;
  bool EndResources() override { return false; }
  bool Update() override;

  // The animated value (nominally 0 to 1) times 255, held to 0..255:
  // diffuse colour axes 1, 2, 3 set red, green, blue; the diffuse factor
  // sets the intensity. Other curves are ignored. True.
  bool SetAnimatedValue(int property, int channel, double value, double basevalue) override;

  // Makes the controller and initialises it on the bus; when that works,
  // 60 Hz and the current colour on channels 0 to 2. False only when the
  // controller cannot be made.
  bool IniController(const XCHAR* bus);

  // The off count of a colour value at an intensity: colour x intensity x
  // 1200 / 255, held to the chip's 0..4095.
  static int DutyCount(int colour, int intensity);

  uint8_t GetRed() const { return red; }
  uint8_t GetGreen() const { return green; }
  uint8_t GetBlue() const { return blue; }
  uint8_t GetIntensity() const { return intensity; }
  DIOI2CPWMCONTROLERPCA9685* GetController() { return controller; }

 private:
  bool WriteColour(int r, int g, int b);

  uint8_t red;
  uint8_t green;
  uint8_t blue;
  uint8_t intensity;
  DIOI2CPWMCONTROLERPCA9685* controller;
};
