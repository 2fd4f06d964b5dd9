// DIOWINDOWSFACTORY: the platform data-I/O factory: platform URLs, the local
// IP and USB enumerators and the USB, TCP, UDP and ICMP streams. Serial, I2C
// and SPI streams reach real hardware: the factory makes them only when the
// device streams are enabled (the setting below is "1", or
// SetDeviceStreams), and gives null for them otherwise.
#pragma once

#include "dataio/DIOFactory.h"

#define DIOWINDOWSFACTORY_DEVICESTREAMSSETTING "VANTREL_DEVICE_STREAMS"

class DIOWINDOWSFACTORY : public DIOFACTORY
{
 public:
  DIOWINDOWSFACTORY();
  ~DIOWINDOWSFACTORY() override {}

  DIOURL* CreateURL() override;
  bool DeleteURL(DIOURL* url) override;
  DIOSTREAMENUMDEVICES* CreateStreamEnumDevices(DIOSTREAMENUMTYPE type) override;
  bool DeleteStreamEnumDevices(DIOSTREAMENUMDEVICES* enumdevices) override;
  DIOSTREAM* CreateStreamIO(DIOSTREAMCONFIG* config) override;
  bool DeleteStreamIO(DIOSTREAM* stream) override;

  bool GetDeviceStreams() const { return devicestreams; }
  void SetDeviceStreams(bool value) { devicestreams = value; }

 private:
  bool devicestreams;
};
