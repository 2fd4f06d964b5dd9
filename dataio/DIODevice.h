// Devices on top of the streams: DIODEVICE is an initialisable device,
// DIODEVICEI2C one reached through an I2C stream made from a bus name and a
// device address, and DIOI2CPWMCONTROLERPCA9685 the 16-channel, 12-bit PWM
// controller: its frequency through the prescaler, and the on and off
// counts of each channel. Nothing reaches the bus before the device is
// initialised.
#pragma once

#include <cstdint>

#include "base/XString.h"

class XTIMER;
class DIOSTREAM;
class DIOSTREAMI2CCONFIG;

// Registers of the controller.
#define DIOPCA9685_REG_MODE1 0x00
#define DIOPCA9685_REG_LED0_ON_L 0x06
#define DIOPCA9685_REG_PRESCALE 0xFE
#define DIOPCA9685_MODE1_SLEEP 0x10
#define DIOPCA9685_MODE1_RESTART 0x80
#define DIOPCA9685_NCHANNELS 16
// Largest count of a channel: the counter has 12 bits.
#define DIOPCA9685_MAXCOUNT 4095
// Prescaler limits of the chip.
#define DIOPCA9685_MINPRESCALE 3
#define DIOPCA9685_MAXPRESCALE 255

class DIODEVICE
{
 public:
  DIODEVICE() : initialised(false) {}
  virtual ~DIODEVICE() {}

  virtual bool Ini()
  {
    initialised = true;
    return true;
  }
  virtual bool End()
  {
    initialised = false;
    return true;
  }
  bool IsInitialized() const { return initialised; }

 protected:
  bool initialised;
};

class DIODEVICEI2C : public DIODEVICE
{
 public:
  DIODEVICEI2C();
  ~DIODEVICEI2C() override;

  DIODEVICEI2C(const DIODEVICEI2C&) = delete;
  DIODEVICEI2C& operator=(const DIODEVICEI2C&) = delete;

  using DIODEVICE::Ini;
  // Makes the configuration for the bus and the address, then initialises
  // the device (IniDevice). False without the device timer.
  bool Ini(const XCHAR* busname, int address, int timeout);
  virtual bool IniDevice() = 0;

  int GetTimeout() const { return timeout; }
  XTIMER* GetTimer() { return timer; }
  DIOSTREAMI2CCONFIG* GetConfig() { return config; }

 protected:
  bool CreateConfig(const XCHAR* busname, int address);

  int timeout;
  XTIMER* timer;
  DIOSTREAMI2CCONFIG* config;
};

class DIOI2CPWMCONTROLERPCA9685 : public DIODEVICEI2C
{
 public:
  DIOI2CPWMCONTROLERPCA9685();
  ~DIOI2CPWMCONTROLERPCA9685() override;

  // Makes and opens the stream, waits for it, clears MODE1.
  bool IniDevice() override;
  // Closes and gives back the stream, deletes the configuration and the
  // device timer.
  bool End() override;

  // The prescale the chip gets for a frequency: round(25 MHz / 4096 / f - 1)
  // held to 3..255; the estimate before rounding goes to estimate. False
  // for a frequency that is not above 0.
  static bool ComputePrescale(float frequency, uint8_t& prescale, float* estimate = nullptr);

  // Programs the prescaler (MODE1 asleep, PRE_SCALE, MODE1 back, restart).
  // False unless initialised, for a frequency not above 0, and at the first
  // failing register access.
  bool SetPWMFrequency(float frequency);
  // Writes LEDn_ON_L, LEDn_ON_H, LEDn_OFF_L, LEDn_OFF_H; the counts are
  // held to 0..4095. False unless initialised, for a channel above 15 and at
  // the first failing write.
  bool SetPWM(int channel, int oncount, int offcount, bool wait = true);

  bool WriteRegister(uint8_t reg, uint8_t value, bool wait = true);
  bool ReadRegister(uint8_t reg, uint8_t& value);

  DIOSTREAM* GetStream() { return stream; }

 private:
  DIOSTREAM* stream;
};
