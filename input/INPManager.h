// The input manager: one registered device per device type, polled once per
// frame. It owns the devices registered with it.
#pragma once

#include <cstdint>

#include "base/XBase.h"
#include "base/XMap.h"

class INPDEVICE;
class XSTRING;

class INPMANAGER
{
 public:
  // The manager, made on first use; null only when it cannot be allocated.
  static INPMANAGER* GetInstance();
  // Deletes every registered device and the manager; nothing without one.
  static void DelInstance();

  // Polls every registered device in the order they were added; false when
  // none is registered.
  virtual bool Update();
  virtual ~INPMANAGER();

  INPMANAGER(const INPMANAGER&) = delete;
  INPMANAGER& operator=(const INPMANAGER&) = delete;

  // Registers an enabled device under its type. A second device of a type
  // already present is not registered (its creator keeps it), yet the call
  // answers true. False for a null or disabled device.
  bool AddDevice(INPDEVICE* device);
  // Unregisters the device without deleting it; false for a null or
  // disabled device.
  bool RemoveDevice(INPDEVICE* device);
  // Unregisters and deletes every device. True.
  bool DeleteAllDevices();

  INPDEVICE* GetDevice(int type);
  // Devices are not known by name: always null.
  INPDEVICE* GetDevice(const XCHAR* name) { return nullptr; }
  INPDEVICE* GetDevice(XSTRING& name) { return nullptr; }
  // In the order they were added; null out of range.
  INPDEVICE* GetDeviceByIndex(int index);
  int GetNumDevices() const { return static_cast<int>(devices.GetSize()); }

 private:
  INPMANAGER() {}

  XMAP<int, INPDEVICE*> devices;

  static INPMANAGER* instance;
};
