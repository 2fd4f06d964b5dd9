// DIOWINDOWSFACTORY: the platform data-I/O factory: platform URLs, the local
// IP enumerator and the TCP, UDP and ICMP streams.
#pragma once

#include "dataio/DIOFactory.h"

class DIOWINDOWSFACTORY : public DIOFACTORY
{
 public:
  DIOWINDOWSFACTORY() {}
  ~DIOWINDOWSFACTORY() override {}

  DIOURL* CreateURL() override;
  bool DeleteURL(DIOURL* url) override;
  DIOSTREAMENUMDEVICES* CreateStreamEnumDevices(DIOSTREAMENUMTYPE type) override;
  bool DeleteStreamEnumDevices(DIOSTREAMENUMDEVICES* enumdevices) override;
  DIOSTREAM* CreateStreamIO(DIOSTREAMCONFIG* config) override;
  bool DeleteStreamIO(DIOSTREAM* stream) override;
};
