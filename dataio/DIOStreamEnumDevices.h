// Device records and enumerators: an enumerator searches for one kind of
// device and keeps what it finds as a list of records, which it owns. The
// platform subclasses do the actual search; the data-I/O factory makes them
// by kind (DIOFACTORY::CreateStreamEnumDevices).
#pragma once

#include <cstdint>

#include "DIOFactory.h"
#include "DIOIP.h"
#include "DIOMAC.h"
#include "base/XString.h"
#include "base/XVector.h"

class XCONSOLE;
class DIOSTREAMUSBCONFIG;
class XTIMER;

enum DIOSTREAMDEVICETYPE : uint32_t
{
  DIOSTREAMDEVICETYPE_UNKNOWN = 0,
  DIOSTREAMDEVICETYPE_USB = 2,
  DIOSTREAMDEVICETYPE_IP = 3,
  DIOSTREAMDEVICETYPE_BLUETOOTH = 4
};

// Kind of a network adapter.
enum DIOSTREAMIPDEVICE_TYPE : uint32_t
{
  DIOSTREAMIPDEVICE_TYPE_UNKNOWN = 0,
  DIOSTREAMIPDEVICE_TYPE_ETHERNET = 1,
  DIOSTREAMIPDEVICE_TYPE_WIFI = 2,
  DIOSTREAMIPDEVICE_TYPE_LOOPBACK = 3
};

// One device found by an enumerator.
class DIOSTREAMDEVICE
{
 public:
  DIOSTREAMDEVICE();
  virtual ~DIOSTREAMDEVICE();

  // Index, name, description and resource (not the type).
  virtual bool CopyFrom(DIOSTREAMDEVICE* other);
  virtual bool CopyTo(DIOSTREAMDEVICE* other);
  // Prints the record, line by line, to the console when one is given and
  // always to the trace (level 0x82).
  virtual bool DebugPrintInfo(XCONSOLE* console);

  int GetIndex() const { return index; }
  bool SetIndex(int value)
  {
    index = value;
    return true;
  }
  DIOSTREAMDEVICETYPE GetType() const { return type; }
  bool SetType(DIOSTREAMDEVICETYPE value)
  {
    type = value;
    return true;
  }
  XSTRING* GetName() { return &name; }
  XSTRING* GetDescription() { return &description; }
  // The platform's path or address text for opening the device.
  XSTRING* GetResource() { return &resource; }

 protected:
  // One line to the console ("%s\n") and to the trace.
  static void PrintLine(XCONSOLE* console, const XSTRING& line);

 private:
  int index;
  DIOSTREAMDEVICETYPE type;
  XSTRING name;
  XSTRING description;
  XSTRING resource;
};

// A network adapter: hardware address, IPv4 address and kind.
class DIOSTREAMDEVICEIP : public DIOSTREAMDEVICE
{
 public:
  DIOSTREAMDEVICEIP();
  ~DIOSTREAMDEVICEIP() override;

  DIOMAC* GetMAC() { return &mac; }
  DIOIP* GetIP() { return &ip; }
  bool DebugPrintInfo(XCONSOLE* console) override;

  DIOSTREAMIPDEVICE_TYPE GetIPType() const { return iptype; }
  bool SetIPType(DIOSTREAMIPDEVICE_TYPE value)
  {
    iptype = value;
    return true;
  }

 private:
  DIOMAC mac;
  DIOIP ip;
  DIOSTREAMIPDEVICE_TYPE iptype;
};

// A USB device: bus location ("Port_" and "Hub_" parts), parent, vendor,
// product, class and serial.
class DIOSTREAMDEVICEUSB : public DIOSTREAMDEVICE
{
 public:
  DIOSTREAMDEVICEUSB();
  ~DIOSTREAMDEVICEUSB() override;

  bool DebugPrintInfo(XCONSOLE* console) override;

  XSTRING* GetLocation() { return &location; }
  XSTRING* GetParentID() { return &parentid; }
  uint32_t GetVendorID() const { return vendorid; }
  void SetVendorID(uint32_t value) { vendorid = value; }
  uint32_t GetProductID() const { return productid; }
  void SetProductID(uint32_t value) { productid = value; }
  uint32_t GetClass() const { return deviceclass; }
  void SetClass(uint32_t value) { deviceclass = value; }
  XSTRING* GetSerial() { return &serial; }

 private:
  XSTRING location;
  XSTRING parentid;
  uint32_t vendorid;
  uint32_t productid;
  uint32_t deviceclass;
  XSTRING serial;
};

// Base of every enumerator; its search operations answer false.
class DIOSTREAMENUMDEVICES
{
 public:
  DIOSTREAMENUMDEVICES();
  virtual ~DIOSTREAMENUMDEVICES();

  DIOSTREAMENUMDEVICES(const DIOSTREAMENUMDEVICES&) = delete;
  DIOSTREAMENUMDEVICES& operator=(const DIOSTREAMENUMDEVICES&) = delete;

  virtual bool Search();
  virtual bool StopSearch(bool wait);
  virtual bool IsSearching();
  virtual bool IsDeviceAvailable(const XCHAR* resource);

  DIOSTREAMENUMTYPE GetType() const { return type; }
  bool SetType(DIOSTREAMENUMTYPE value)
  {
    type = value;
    return true;
  }

  // Appends a record, which the enumerator then owns.
  bool AddDevice(DIOSTREAMDEVICE* device);
  XVECTOR<DIOSTREAMDEVICE*>* GetDevices() { return &devices; }
  // Deletes every record; false when there was none.
  bool DeleteAllDevices();

  // The first record of that name (case-sensitive) or index; null when none.
  DIOSTREAMDEVICE* FindDevice(const XCHAR* name);
  DIOSTREAMDEVICE* FindDevice(int index);

  XTIMER* GetTimer() { return timer; }

 protected:
  XTIMER* timer;
  DIOSTREAMENUMTYPE type;
  XVECTOR<DIOSTREAMDEVICE*> devices;
};

// The local network adapters; the platform subclass overrides Search.
class DIOSTREAMIPLOCALENUMDEVICES : public DIOSTREAMENUMDEVICES
{
 public:
  DIOSTREAMIPLOCALENUMDEVICES();
  ~DIOSTREAMIPLOCALENUMDEVICES() override;

  bool IsSearching() override { return searching; }

  // Runs Search, then gives the first listed adapter with an address whose
  // kind is Ethernet or wireless (still owned by the enumerator); null when
  // there is none.
  DIOSTREAMDEVICEIP* GetFirstActiveDevice();

 protected:
  bool searching;
};

// The local USB devices; the platform subclass overrides Search. The
// finders give the first matching record, null when none.
class DIOSTREAMUSBLOCALENUMDEVICES : public DIOSTREAMENUMDEVICES
{
 public:
  DIOSTREAMUSBLOCALENUMDEVICES();
  ~DIOSTREAMUSBLOCALENUMDEVICES() override;

  bool IsSearching() override { return searching; }

  using DIOSTREAMENUMDEVICES::FindDevice;
  DIOSTREAMDEVICEUSB* FindDevice(const XCHAR* location);
  DIOSTREAMDEVICEUSB* FindDevice(const XCHAR* location, uint32_t deviceclass);
  DIOSTREAMDEVICEUSB* FindDevice(uint32_t vendorid, uint32_t productid);
  DIOSTREAMDEVICEUSB* FindDevice(uint32_t vendorid, uint32_t productid, uint32_t deviceclass);
  // By vendor, product and class when the configuration names vendor and
  // product, else by location and class; null for an empty location.
  DIOSTREAMDEVICEUSB* FindDevice(DIOSTREAMUSBCONFIG* config);

 protected:
  bool searching;

 private:
  template <class MATCH>
  DIOSTREAMDEVICEUSB* FindUSB(MATCH match);
};
