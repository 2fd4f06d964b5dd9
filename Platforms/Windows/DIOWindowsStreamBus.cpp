// DIOWINDOWSSTREAMI2C over i2c-dev, and the SPI master's delay.
#include "DIOWindowsStreamBus.h"

#include <string>

#include "DIOWindowsNet.h"
#include "Platforms/host/HostDevice.h"
#include "base/XFactory.h"
#include "base/XThread.h"

// The worker thread (group 13) runs Turn through ThreadConnection; the bus file stays closed until
// OpenBus.
DIOWINDOWSSTREAMI2C::DIOWINDOWSSTREAMI2C() : handle(host::kNoDevice)
{
  if(xfactory) thread = xfactory->Create_Thread(13, u"DIOWINDOWSSTREAMI2C::DIOWINDOWSSTREAMI2C", ThreadConnection, this);
}

DIOWINDOWSSTREAMI2C::~DIOWINDOWSSTREAMI2C()
{
  // Closing comes before the worker is deleted.
  Close();
  if(thread && xfactory) xfactory->Delete_Thread(13, thread);
  thread = nullptr;
}

void DIOWINDOWSSTREAMI2C::ThreadConnection(void* param)
{
  DIOWINDOWSSTREAMI2C* stream = static_cast<DIOWINDOWSSTREAMI2C*>(param);
  if(stream) stream->Turn();
}

bool DIOWINDOWSSTREAMI2C::OpenBus()
{
  // Any bus file still open is closed first, so a second Open does not keep two descriptors.
  CloseBus();
  if(!config) return false;
  std::string path = NarrowText(*config->GetLocalDeviceName());
  // Port 1 gives "/dev/i2c-1".
  if(path.empty()) path = "/dev/i2c-" + std::to_string(config->GetPort());
  int fd = host::DeviceOpen(path.c_str());
  if(fd == host::kNoDevice) return false;
  // The chip's address is bound to the descriptor; if that fails the file is closed and handle
  // keeps no descriptor.
  if(!host::I2CSetAddress(fd, config->GetRemoteAddress()))
  {
    host::DeviceClose(fd);
    return false;
  }
  handle = fd;
  return true;
}

void DIOWINDOWSSTREAMI2C::CloseBus()
{
  // The atomic exchange lets only one caller see the old descriptor and close it.
  int old = handle.exchange(host::kNoDevice);
  if(old != host::kNoDevice) host::DeviceClose(old);
}

unsigned int DIOWINDOWSSTREAMI2C::TransferWrite(const unsigned char* data, unsigned int count)
{
  long result = host::I2CWrite(handle.load(), data, count);
  // Errors and zero both count as no bytes moved.
  return result > 0 ? (unsigned int)result : 0;
}

unsigned int DIOWINDOWSSTREAMI2C::TransferRead(unsigned char* data, unsigned int count)
{
  long result = host::I2CRead(handle.load(), data, count);
  return result > 0 ? (unsigned int)result : 0;
}

DIOWINDOWSSTREAMSPI::DIOWINDOWSSTREAMSPI() : handle(host::kNoDevice) {}

DIOWINDOWSSTREAMSPI::~DIOWINDOWSSTREAMSPI()
{
  Close();
}

bool DIOWINDOWSSTREAMSPI::Open()
{
  if(!config) return false;
  // In pin mode no file is opened and the base class drives the lines.
  if(!config->IsDirectAccess())
  {
    int old = handle.exchange(host::kNoDevice);
    if(old != host::kNoDevice) host::DeviceClose(old);
    std::string path = NarrowText(*config->GetLocalDeviceName());
    // Port 0 with chip select 1 gives "/dev/spidev0.1".
    if(path.empty()) path = "/dev/spidev" + std::to_string(config->GetPort()) + "." + std::to_string(config->GetChipSelect());
    int fd = host::SPIOpen(path.c_str(), config->GetMode(), config->GetNBitsWord());
    if(fd == host::kNoDevice) return false;
    handle = fd;
  }
  return DIOSTREAMSPI::Open();
}

bool DIOWINDOWSSTREAMSPI::Close()
{
  // The base closes first, then the descriptor is released.
  bool closed = DIOSTREAMSPI::Close();
  int old = handle.exchange(host::kNoDevice);
  if(old != host::kNoDevice) host::DeviceClose(old);
  return closed;
}

bool DIOWINDOWSSTREAMSPI::TransferBuffer(unsigned char* received, const unsigned char* sent, unsigned int count)
{
  if(config && !config->IsDirectAccess())
  {
    // Words wider than 8 bits take two bytes each, so an odd count is refused: 16-bit words with
    // count 5 give false.
    if(nbitsword > 8 && (count % 2)) return false;
    return host::SPITransfer(handle.load(), sent, received, count, nbitsword);
  }
  return DIOSTREAMSPI::TransferBuffer(received, sent, count);
}

void DIOWINDOWSSTREAMSPI::Delay(unsigned int count)
{
  // The volatile counter keeps the loop from being removed, so the delay depends on processor
  // speed and has no time unit.
  volatile unsigned int counter = 0;
  for(unsigned int index = 0; index < count; index++) counter = index;
  (void)counter;
}
