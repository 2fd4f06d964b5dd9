// DIOWINDOWSSTREAMIPLOCALENUMDEVICES: the machine's network adapters, each
// with its hardware address, first IPv4 address and kind.
#pragma once

#include "dataio/DIOStreamEnumDevices.h"

class DIOWINDOWSSTREAMIPLOCALENUMDEVICES : public DIOSTREAMIPLOCALENUMDEVICES
{
 public:
  DIOWINDOWSSTREAMIPLOCALENUMDEVICES() {}
  ~DIOWINDOWSSTREAMIPLOCALENUMDEVICES() override {}

  // False when the adapter list cannot be read or holds no adapter.
  bool Search() override;
};
