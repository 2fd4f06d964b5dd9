// I2C device base and the PCA9685 PWM controller.
#include "DIODevice.h"

#include <cmath>
#include <new>

#include "DIOFactory.h"
#include "DIOStream.h"
#include "DIOStreamI2C.h"
#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XTimer.h"

DIODEVICEI2C::DIODEVICEI2C() : timeout(0), timer(nullptr), config(nullptr)
{
  // Without an xfactory the timer stays null, and Ini then fails before anything reaches the bus.
  if(xfactory) timer = xfactory->CreateTimer();
}

DIODEVICEI2C::~DIODEVICEI2C()
{
  delete config;
  config = nullptr;
  // End also frees the timer and sets it to null, so the destructor running after End does not
  // free it twice.
  if(xfactory && timer) xfactory->DeleteTimer(timer);
  timer = nullptr;
}

bool DIODEVICEI2C::CreateConfig(const XCHAR* busname, int address)
{
  // Replaces any earlier configuration, so calling Ini again does not leak the old one.
  delete config;
  config = new(std::nothrow) DIOSTREAMI2CCONFIG();
  if(!config) return false;
  // A null bus name becomes an empty name.
  config->GetLocalDeviceName()->Set(busname ? busname : u"");
  config->SetRemoteAddress(address);
  return true;
}

bool DIODEVICEI2C::Ini(const XCHAR* busname, int address, int newtimeout)
{
  if(!timer) return false;
  // The timeout is stored before IniDevice because the connection wait and the register flushes
  // use it.
  timeout = newtimeout;
  if(!CreateConfig(busname, address)) return false;
  return IniDevice();
}

DIOI2CPWMCONTROLERPCA9685::DIOI2CPWMCONTROLERPCA9685() : stream(nullptr) {}

DIOI2CPWMCONTROLERPCA9685::~DIOI2CPWMCONTROLERPCA9685()
{
  // Called from this destructor, End runs this class's version, which releases the stream before
  // the base destructor runs.
  End();
}

bool DIOI2CPWMCONTROLERPCA9685::IniDevice()
{
  DIOFACTORY* factory = DIOFACTORY::GetInstance();
  if(!factory || !config) return false;
  // Any earlier stream is released first, so initialising again does not keep two streams.
  if(stream) DIOReleaseStream(stream);
  stream = factory->CreateStreamIO(config);
  if(!stream) return false;
  // When opening or connecting fails, the stream stays in the member; End or the next IniDevice
  // releases it.
  if(!stream->Open()) return false;
  if(!stream->WaitToConnected(timeout)) return false;
  // Writing 0 to MODE1 also clears the sleep bit 0x10.
  if(!WriteRegister(DIOPCA9685_REG_MODE1, 0x00, true)) return false;
  // The device is marked initialised only after every step succeeds; SetPWM and SetPWMFrequency
  // refuse to run until then.
  return DIODEVICE::Ini();
}

bool DIOI2CPWMCONTROLERPCA9685::End()
{
  // Clearing initialised first makes later SetPWM calls fail before they reach the released
  // stream.
  DIODEVICE::End();
  if(stream) DIOReleaseStream(stream);
  delete config;
  config = nullptr;
  if(xfactory && timer) xfactory->DeleteTimer(timer);
  timer = nullptr;
  return true;
}

bool DIOI2CPWMCONTROLERPCA9685::ComputePrescale(float frequency, uint8_t& prescale, float* estimate)
{
  // Written as !(f > 0) so that NaN is rejected too; isfinite rejects infinity.
  if(!(frequency > 0.0f) || !std::isfinite(frequency)) return false;
  // At 50 Hz: 25000000 / 4096 = 6103.52, divided by 50 is 122.07, minus 1 is 121.07, which rounds
  // to 121. At 2000 Hz the value 2.05 rounds to 2 and is raised to 3.
  float value = 25000000.0f / 4096.0f / frequency - 1.0f;
  if(estimate) *estimate = value;
  // floor(x + 0.5) rounds halves up, so 4.5 becomes 5.
  float rounded = std::floor(value + 0.5f);
  if(rounded < (float)DIOPCA9685_MINPRESCALE) rounded = DIOPCA9685_MINPRESCALE;
  if(rounded > (float)DIOPCA9685_MAXPRESCALE) rounded = DIOPCA9685_MAXPRESCALE;
  prescale = (uint8_t)rounded;
  return true;
}

bool DIOI2CPWMCONTROLERPCA9685::SetPWMFrequency(float frequency)
{
  if(!initialised) return false;
  uint8_t prescale = 0;
  float estimate = 0.0f;
  if(!ComputePrescale(frequency, prescale, &estimate)) return false;
  XTRACE_PRINTCOLOR(129, u"Estimated pre-scale: %f", (double)estimate);
  XTRACE_PRINTCOLOR(129, u"Final pre-scale    : %d", (int)prescale);

  uint8_t old = 0;
  if(!ReadRegister(DIOPCA9685_REG_MODE1, old)) return false;
  // The saved MODE1 has the restart bit 0x80 masked off, so the sleep write does not also ask for
  // a restart.
  uint8_t sleeping = (uint8_t)((old & 0x7F) | DIOPCA9685_MODE1_SLEEP);
  if(!WriteRegister(DIOPCA9685_REG_MODE1, sleeping, true)) return false;
  if(!WriteRegister(DIOPCA9685_REG_PRESCALE, prescale, true)) return false;
  // Writing the saved MODE1 back returns the device to its earlier sleep state.
  if(!WriteRegister(DIOPCA9685_REG_MODE1, old, true)) return false;
  // The oscillator needs 500 us after waking; the device timer starts with
  // the time already counted and nothing waits here.
  if(timer) timer->SetMilliSeconds(50);
  // The restart bit is set on top of the saved MODE1 value.
  return WriteRegister(DIOPCA9685_REG_MODE1, (uint8_t)(old | DIOPCA9685_MODE1_RESTART), true);
}

bool DIOI2CPWMCONTROLERPCA9685::SetPWM(int channel, int oncount, int offcount, bool wait)
{
  if(!initialised) return false;
  if(channel < 0 || channel >= DIOPCA9685_NCHANNELS) return false;
  // Counts are held to the 12-bit range: -5 becomes 0 and 5000 becomes 4095.
  auto clamp = [](int count) { return count < 0 ? 0 : (count > DIOPCA9685_MAXCOUNT ? DIOPCA9685_MAXCOUNT : count); };
  int on = clamp(oncount);
  int off = clamp(offcount);
  // Each channel has four consecutive registers starting at 0x06; channel 3 starts at 0x06 + 12 =
  // 0x12.
  uint8_t reg = (uint8_t)(DIOPCA9685_REG_LED0_ON_L + 4 * channel);
  if(!WriteRegister(reg, (uint8_t)(on & 0xFF), wait)) return false;
  // The high register takes bits 8 to 11: a count of 4095 is written as 0xFF low and 0x0F high.
  if(!WriteRegister((uint8_t)(reg + 1), (uint8_t)(on >> 8), wait)) return false;
  if(!WriteRegister((uint8_t)(reg + 2), (uint8_t)(off & 0xFF), wait)) return false;
  return WriteRegister((uint8_t)(reg + 3), (uint8_t)(off >> 8), wait);
}

bool DIOI2CPWMCONTROLERPCA9685::WriteRegister(uint8_t reg, uint8_t value, bool wait)
{
  if(!stream) return false;
  // A register write is one 2-byte transfer: the register number, then the value.
  unsigned char bytes[2] = {reg, value};
  if(stream->Write(bytes, 2) != 2) return false;
  if(!wait) return true;
  // With wait false, true means only that the bytes were queued.
  return stream->WaitToFlushOutXBuffer(timeout);
}

bool DIOI2CPWMCONTROLERPCA9685::ReadRegister(uint8_t reg, uint8_t& value)
{
  if(!stream) return false;
  // A read first sends the register number alone and flushes it, then waits for the one answer
  // byte.
  unsigned char bytes[1] = {reg};
  if(stream->Write(bytes, 1) != 1) return false;
  if(!stream->WaitToFlushOutXBuffer(timeout)) return false;
  if(!stream->WaitToFilledReadingBuffer(1, timeout)) return false;
  unsigned char answer = 0;
  if(stream->Read(&answer, 1) != 1) return false;
  value = answer;
  return true;
}
