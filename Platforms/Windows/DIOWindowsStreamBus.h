// The platform bus streams. DIOWINDOWSSTREAMI2C talks to one chip through
// the i2c-dev file of its bus (the configuration's device name, else
// /dev/i2c-<port>), opened only at Open. DIOWINDOWSSTREAMSPI is the
// software SPI master with a counting delay. The data-I/O factory makes
// them only when the device streams are enabled. Outside pin mode the SPI
// stream exchanges its bytes through the spidev file the configuration names
// (else /dev/spidev<port>.<chip select>), opened only at Open.
#pragma once

#include <atomic>

#include "dataio/DIOStreamI2C.h"
#include "dataio/DIOStreamSPI.h"

class DIOWINDOWSSTREAMI2C : public DIOSTREAMI2C
{
 public:
  DIOWINDOWSSTREAMI2C();
  ~DIOWINDOWSSTREAMI2C() override;

  unsigned int TransferWrite(const unsigned char* data, unsigned int count) override;
  unsigned int TransferRead(unsigned char* data, unsigned int count) override;

  static void ThreadConnection(void* param);

 protected:
  bool OpenBus() override;
  void CloseBus() override;

 private:
  std::atomic<int> handle;
};

class DIOWINDOWSSTREAMSPI : public DIOSTREAMSPI
{
 public:
  DIOWINDOWSSTREAMSPI();
  ~DIOWINDOWSSTREAMSPI() override;

  // Outside pin mode: false when the spidev file does not open.
  bool Open() override;
  bool Close() override;
  bool TransferBuffer(unsigned char* received, const unsigned char* sent, unsigned int count) override;
  // Counts a loop of count iterations.
  void Delay(unsigned int count) override;

 private:
  std::atomic<int> handle;
};
