// USB devices as byte streams: the configuration names a device by vendor,
// product and class or by its bus location and class ("0x1234,0xABCD,3" or
// "Port_#0002.Hub_#0001,3"), and carries the device path the platform
// stream opens (the enumerator's resource of the matching device).
#pragma once

#include <cstdint>

#include "DIOStream.h"
#include "base/XString.h"

class DIOSTREAMUSBCONFIG : public DIOSTREAMCONFIG
{
 public:
  DIOSTREAMUSBCONFIG();
  ~DIOSTREAMUSBCONFIG() override;

  XSTRING* GetLocation() { return &location; }
  uint32_t GetVendorID() const { return vendorid; }
  DIOSTREAMUSBCONFIG* SetVendorID(uint32_t value)
  {
    vendorid = value;
    return this;
  }
  uint32_t GetProductID() const { return productid; }
  DIOSTREAMUSBCONFIG* SetProductID(uint32_t value)
  {
    productid = value;
    return this;
  }
  uint32_t GetClass() const { return deviceclass; }
  DIOSTREAMUSBCONFIG* SetClass(uint32_t value)
  {
    deviceclass = value;
    return this;
  }
  XSTRING* GetDevicePath() { return &devicepath; }

  // "0x%04X,0x%04X,%d" when vendor, product and class are all set, else
  // "location,class"; false for neither.
  bool GetToString(XSTRING* text);
  // A text holding both "Port_" and "Hub_" is a location and a class;
  // anything else is read as vendor, product and class, true when vendor and
  // product are not 0.
  bool SetFromString(const XCHAR* text);

 private:
  XSTRING location;
  uint32_t vendorid;
  uint32_t productid;
  uint32_t deviceclass;
  XSTRING devicepath;
};

// The USB stream base; the platform stream opens the device path.
class DIOSTREAMUSB : public DIOSTREAM
{
 public:
  DIOSTREAMUSB();
  ~DIOSTREAMUSB() override;

  DIOSTREAMCONFIG* GetConfig() override { return config; }
  bool SetConfig(DIOSTREAMCONFIG* newconfig) override;
  DIOSTREAMSTATUS GetConnectStatus() override = 0;
  bool Open() override = 0;
  bool Disconnect() override { return false; }
  bool Close() override = 0;

  // True while the device is open.
  virtual bool IsOpen() { return false; }

 protected:
  DIOSTREAMUSBCONFIG* config;
};
