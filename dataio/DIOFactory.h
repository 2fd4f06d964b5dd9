// DIOFACTORY: the data-I/O platform factory. One global instance, created by
// the platform start-up as the platform's subclass and deleted at shut-down;
// every user of streams, enumerators and URLs goes through it and tests it
// for null first. The base class makes nothing: every create answers null and
// every delete false.
#pragma once

#include <atomic>
#include <cstdint>

class DIOURL;
class DIOSTREAMENUMDEVICES;
class DIOSTREAMCONFIG;
class DIOSTREAM;

// Kinds of device enumerator.
enum DIOSTREAMENUMTYPE : uint32_t
{
  DIOSTREAMENUMTYPE_UNKNOWN = 0,
  DIOSTREAMENUMTYPE_UART_LOCAL = 1,
  DIOSTREAMENUMTYPE_USB_LOCAL = 2,
  DIOSTREAMENUMTYPE_IP_LOCAL = 3,
  DIOSTREAMENUMTYPE_SERVERS = 4,
  DIOSTREAMENUMTYPE_UDP_LOCALSERVERS = 5,
  DIOSTREAMENUMTYPE_BLUETOOTH_LOCAL = 6,
  DIOSTREAMENUMTYPE_REMOTE = 7
};

class DIOFACTORY;

class DIOFACTORY
{
 public:
  DIOFACTORY() {}
  virtual ~DIOFACTORY() {}

  DIOFACTORY(const DIOFACTORY&) = delete;
  DIOFACTORY& operator=(const DIOFACTORY&) = delete;

  // A new platform URL object that can resolve host names.
  virtual DIOURL* CreateURL();
  virtual bool DeleteURL(DIOURL* url);

  // A new platform enumerator of the given kind; null for kind 0 and for
  // kinds the platform lacks.
  virtual DIOSTREAMENUMDEVICES* CreateStreamEnumDevices(DIOSTREAMENUMTYPE type);
  virtual bool DeleteStreamEnumDevices(DIOSTREAMENUMDEVICES* enumdevices);

  // A new platform stream for the configuration's transport.
  virtual DIOSTREAM* CreateStreamIO(DIOSTREAMCONFIG* config);
  virtual bool DeleteStreamIO(DIOSTREAM* stream);

  // The global instance; null while there is none.
  static DIOFACTORY* GetInstance() { return instance.load(std::memory_order_acquire); }
  // Installs (or, with null, removes) the global instance. Not owned.
  static void SetInstance(DIOFACTORY* factory) { instance.store(factory, std::memory_order_release); }

 private:
  static std::atomic<DIOFACTORY*> instance;
};

// Gives a URL back to the factory that made it; deleted directly when the
// factory is gone already, so that nothing leaks at shut-down.
void DIOReleaseURL(DIOURL*& url);
