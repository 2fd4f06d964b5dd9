// DIOWINDOWSSTREAMUSB and DIOWINDOWSSTREAMUART: opening their device files.
#include "DIOWindowsStreamUSB.h"

#include <string>

#include "DIOWindowsNet.h"

DIOWINDOWSSTREAMUSB::DIOWINDOWSSTREAMUSB()
    : DIOWINDOWSDEVICESTREAM<DIOSTREAMUSB>(11, u"DIOWINDOWSSTREAMUSB::DIOWINDOWSSTREAMUSB")
{
}

DIOWINDOWSSTREAMUSB::~DIOWINDOWSSTREAMUSB()
{
  Close();
}

// The device path is used as it stands; without a configuration the open fails.
bool DIOWINDOWSSTREAMUSB::Open()
{
  if(!config) return false;
  std::string path = NarrowText(*config->GetDevicePath());
  return OpenDevice(path.c_str());
}

DIOWINDOWSSTREAMUART::DIOWINDOWSSTREAMUART()
    : DIOWINDOWSDEVICESTREAM<DIOSTREAMUART>(10, u"DIOWINDOWSSTREAMUART::DIOWINDOWSSTREAMUART")
{
}

DIOWINDOWSSTREAMUART::~DIOWINDOWSSTREAMUART()
{
  Close();
}

// The name wins; a port number counts from 1, so port 1 opens /dev/ttyS0 and port 3 /dev/ttyS2.
// With neither, Open returns false.
bool DIOWINDOWSSTREAMUART::Open()
{
  if(!config) return false;
  std::string path;
  if(!config->GetDeviceName()->IsEmpty())
    path = NarrowText(*config->GetDeviceName());
  else if(config->GetPort() > 0)
    path = "/dev/ttyS" + std::to_string(config->GetPort() - 1);
  else
    return false;
  return OpenDevice(path.c_str());
}

bool DIOWINDOWSSTREAMUART::Prepare(int fd)
{
  if(!config) return false;
  return host::SerialConfigure(fd, config->GetBaudRate(), config->GetDataBits(), config->GetParity(),
                               config->GetStopBits(), config->GetFlowControl());
}

// Applies the line settings again to the open device; false when none is open.
bool DIOWINDOWSSTREAMUART::Config()
{
  return GetHandle() != host::kNoDevice && Prepare(GetHandle());
}

// Reads with a time-out of 0 and returns the count the call reports, 0 when it reports none.
unsigned int DIOWINDOWSSTREAMUART::ReadDirect(unsigned char* buffer, unsigned int size)
{
  size_t got = 0;
  host::DeviceRead(GetHandle(), -1, buffer, size, 0, got);
  return (unsigned int)got;
}

// Unlike reads, writes may wait up to writetimeout.
unsigned int DIOWINDOWSSTREAMUART::WriteDirect(const unsigned char* buffer, unsigned int size)
{
  size_t put = 0;
  host::DeviceWrite(GetHandle(), -1, buffer, size, writetimeout, put);
  return (unsigned int)put;
}

bool DIOWINDOWSSTREAMUART::Line(int line)
{
  // True only when the query succeeds and the line is set; a failed query reads as an inactive
  // line.
  bool level = false;
  return host::SerialGetLine(GetHandle(), line, level) && level;
}
