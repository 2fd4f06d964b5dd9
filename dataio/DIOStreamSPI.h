// The SPI bus stream. Its configuration names the bus (by number or device
// path) and, in pin mode, four general-purpose pins that a software SPI
// master drives: the bytes written to the stream are clocked out and the
// bytes clocked in are appended to the input buffer. The configuration's
// mode field holds the SPI mode byte: bits 0-1 clock mode (bit 0 phase,
// bit 1 polarity), bit 2 chip select active high, bit 3 least significant
// bit first.
#pragma once

#include <cstdint>

#include "DIOStream.h"
#include "DIOStreamI2C.h"
#include "base/XFSMachine.h"
#include "base/XString.h"

class XTHREAD;
class XTIMER;

#define DIOSTREAMSPI_MODE_CPHA 0x01
#define DIOSTREAMSPI_MODE_CPOL 0x02
#define DIOSTREAMSPI_MODE_CSHIGH 0x04
#define DIOSTREAMSPI_MODE_LSBFIRST 0x08

// Bytes of one exchange; also the size of the transfer buffer.
#define DIOSTREAMSPI_TRANSFERSIZE 4096

// General-purpose I/O pins, supplied by the platform.
class DIOGPIO
{
 public:
  DIOGPIO() {}
  virtual ~DIOGPIO() {}

  virtual bool Ini() { return true; }
  // Direction: input when true.
  virtual bool SetMode(int pin, bool input) = 0;
  virtual bool Get(int pin) = 0;
  virtual bool Set(int pin, bool level) = 0;
};

class DIOSTREAMSPICONFIG : public DIOSTREAMCONFIG
{
 public:
  DIOSTREAMSPICONFIG();
  ~DIOSTREAMSPICONFIG() override;

  uint8_t GetMode() const { return (uint8_t)mode; }
  void SetSPIMode(uint8_t value) { mode = (DIOSTREAMMODE)value; }
  int GetPort() const { return port; }
  void SetPort(int value) { port = value; }
  XSTRING* GetLocalDeviceName() { return &devicename; }
  int GetChipSelect() const { return chipselect; }
  void SetChipSelect(int value) { chipselect = value; }
  bool IsDirectAccess() const { return pinmode; }
  void SetDirectAccess(bool value) { pinmode = value; }
  void GetPins(int& clock, int& datain, int& dataout, int& chipselectpin) const;
  void SetPins(int clock, int datain, int dataout, int chipselectpin);
  uint8_t GetNBitsWord() const { return nbitsword; }
  void SetNBitsWord(uint8_t value) { nbitsword = value; }
  uint16_t GetDelay() const { return delay; }
  void SetDelay(uint16_t value) { delay = value; }
  bool IsOnlyWrite() const { return onlywrite; }
  void SetOnlyWrite(bool value) { onlywrite = value; }

  // Kind 1 "/dev/spi<port>", kind 4 "/dev/spidev<port>.<chip select>";
  // other kinds leave the name. False without a system service.
  bool SetLocalDeviceNameByPort();

 private:
  struct PIN
  {
    int32_t reserved;
    int32_t number;
  };

  int port;
  XSTRING devicename;
  int chipselect;
  bool pinmode;
  PIN pins[4];
  uint8_t nbitsword;
  uint16_t delay;
  bool onlywrite;
};

class DIOSTREAMSPI : public DIOSTREAM, public XFSMACHINE
{
 public:
  DIOSTREAMSPI();
  ~DIOSTREAMSPI() override;

  DIOSTREAMCONFIG* GetConfig() override { return config; }
  bool SetConfig(DIOSTREAMCONFIG* newconfig) override;
  bool Open() override;
  bool Disconnect() override { return false; }
  bool Close() override;

  // Full-duplex exchange of count bytes: up to 8 bits per word each byte is
  // a word; above 8 each pair of bytes is a word, most significant first
  // (count must then be even). False without configuration, timer or pin
  // service, or with a clock, data-out or chip-select pin below 0.
  virtual bool TransferBuffer(unsigned char* received, const unsigned char* sent, unsigned int count);
  // Waits for count units; empty in the base.
  virtual void Delay(unsigned int count) {}

  DIOGPIO* GetGPIO() { return gpio; }
  void SetGPIO(DIOGPIO* value) { gpio = value; }
  XTHREAD* GetThread() { return thread; }

  static void ThreadSPI(void* param);

 protected:
  // One word through the pins; false when not in pin mode.
  bool TransferWord(uint32_t sent, uint32_t& received);
  void Turn();

  DIOSTREAMSPICONFIG* config;
  XTIMER* timer;
  DIOGPIO* gpio;
  unsigned char* transferbuffer;
  XTHREAD* thread;
  int pinclock;
  int pindatain;
  int pindataout;
  int pinchipselect;
  uint8_t spimode;
  uint8_t nbitsword;
  uint16_t delay;
  bool chipselectactivehigh;
  bool lsbfirst;
};
