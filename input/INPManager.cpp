/*
 * Holds the process-wide manager, made on first request, and a map from device type to the devices
 * it owns. Update polls each device in map order, and DeleteAllDevices or destruction deletes
 * them.
 */
#include "INPManager.h"

#include <new>

#include "INPDevice.h"

INPMANAGER* INPMANAGER::instance = nullptr;

INPMANAGER* INPMANAGER::GetInstance()
{
  // If allocation fails, null is returned and the next call tries again.
  if (!instance) instance = new (std::nothrow) INPMANAGER();
  return instance;
}

void INPMANAGER::DelInstance()
{
  if (!instance) return;
  // The destructor then runs DeleteAllDevices again on an empty map.
  instance->DeleteAllDevices();
  delete instance;
  instance = nullptr;
}

INPMANAGER::~INPMANAGER() { DeleteAllDevices(); }

bool INPMANAGER::Update()
{
  if (devices.IsEmpty()) return false;
  for (uint32_t c = 0; c < devices.GetSize(); c++)
  {
    INPDEVICE* device = devices.GetElement(c);
    if (device) device->Update();
  }
  return true;
}

bool INPMANAGER::AddDevice(INPDEVICE* device)
{
  if (!device || !device->IsEnabled()) return false;
  devices.Add(device->GetType(), device);
  return true;
}

bool INPMANAGER::RemoveDevice(INPDEVICE* device)
{
  if (!device || !device->IsEnabled()) return false;
  // Walking backward keeps the lower indices valid after a deletion, so every matching entry is
  // removed.
  for (uint32_t c = devices.GetSize(); c > 0; c--)
  {
    uint32_t index = c - 1;
    if (devices.GetKey(index) == device->GetType() && devices.GetElement(index) == device)
    {
      devices.keys.DeleteIndex(index);
      devices.values.DeleteIndex(index);
    }
  }
  return true;
}

bool INPMANAGER::DeleteAllDevices()
{
  // Each device leaves the map before it is deleted.
  while (!devices.IsEmpty())
  {
    // Keys and values are deleted at the same index so the two stay aligned.
    uint32_t last = devices.GetSize() - 1;
    INPDEVICE* device = devices.GetElement(last);
    devices.keys.DeleteIndex(last);
    devices.values.DeleteIndex(last);
    delete device;
  }
  devices.DeleteAll();
  return true;
}

INPDEVICE* INPMANAGER::GetDevice(int type) { return devices.Get(type); }

INPDEVICE* INPMANAGER::GetDeviceByIndex(int index)
{
  if (index < 0) return nullptr;
  return devices.GetElement(static_cast<uint32_t>(index));
}
