// DIOWINDOWSSTREAMUSB: a USB stream over the device file the
// configuration's device path names (a USB device node or a hidraw node, as
// the USB enumerator reports it), read and written with 3 s time-outs by a
// worker thread of group 11.
#pragma once

#include "DIOWindowsStreamDevice.h"
#include "dataio/DIOStreamUSB.h"

class DIOWINDOWSSTREAMUSB : public DIOWINDOWSDEVICESTREAM<DIOSTREAMUSB>
{
 public:
  DIOWINDOWSSTREAMUSB();
  ~DIOWINDOWSSTREAMUSB() override;

  DIOSTREAMSTATUS GetConnectStatus() override { return DIOWINDOWSDEVICESTREAM<DIOSTREAMUSB>::GetConnectStatus(); }
  bool Open() override;
  bool Disconnect() override { return false; }
  bool Close() override { return DIOWINDOWSDEVICESTREAM<DIOSTREAMUSB>::Close(); }
  bool IsOpen() override { return GetConnectStatus() != DIOSTREAMSTATUS_DISCONNECTED; }
};

// The serial stream over a terminal device: the configuration's device name,
// or /dev/ttyS<port - 1> for a port number, with its line settings applied.
#include "dataio/DIOStreamUART.h"

class DIOWINDOWSSTREAMUART : public DIOWINDOWSDEVICESTREAM<DIOSTREAMUART>
{
 public:
  DIOWINDOWSSTREAMUART();
  ~DIOWINDOWSSTREAMUART() override;

  DIOSTREAMSTATUS GetConnectStatus() override { return DIOWINDOWSDEVICESTREAM<DIOSTREAMUART>::GetConnectStatus(); }
  bool Open() override;
  bool Close() override { return DIOWINDOWSDEVICESTREAM<DIOSTREAMUART>::Close(); }

  bool Config() override;
  unsigned int ReadDirect(unsigned char* buffer, unsigned int size) override;
  unsigned int WriteDirect(const unsigned char* buffer, unsigned int size) override;
  bool GetCTS() override { return Line(host::SERIAL_CTS); }
  bool GetDSR() override { return Line(host::SERIAL_DSR); }
  bool GetRing() override { return Line(host::SERIAL_RING); }
  bool GetRLSD() override { return Line(host::SERIAL_RLSD); }
  bool SetRTS(bool on) override { return host::SerialSetLine(GetHandle(), host::SERIAL_RTS, on); }
  bool SetDTR(bool on) override { return host::SerialSetLine(GetHandle(), host::SERIAL_DTR, on); }
  bool CleanBuffers() override { return host::SerialFlush(GetHandle()); }

 protected:
  bool Prepare(int fd) override;

 private:
  bool Line(int line);
};
