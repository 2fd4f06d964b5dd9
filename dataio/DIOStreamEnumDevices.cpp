// Device records and the enumerator bases.
#include "DIOStreamEnumDevices.h"

DIOSTREAMDEVICE::DIOSTREAMDEVICE() : index(0), type(DIOSTREAMDEVICETYPE_UNKNOWN) {}

DIOSTREAMDEVICE::~DIOSTREAMDEVICE() {}

bool DIOSTREAMDEVICE::CopyFrom(DIOSTREAMDEVICE* other)
{
  if(!other) return false;
  index = other->index;
  name.Set(other->name);
  description.Set(other->description);
  resource.Set(other->resource);
  return true;
}

bool DIOSTREAMDEVICE::CopyTo(DIOSTREAMDEVICE* other)
{
  if(!other) return false;
  return other->CopyFrom(this);
}

DIOSTREAMDEVICEIP::DIOSTREAMDEVICEIP() : iptype(DIOSTREAMIPDEVICE_TYPE_UNKNOWN)
{
  SetType(DIOSTREAMDEVICETYPE_IP);
}

DIOSTREAMDEVICEIP::~DIOSTREAMDEVICEIP() {}

DIOSTREAMENUMDEVICES::DIOSTREAMENUMDEVICES() : type(DIOSTREAMENUMTYPE_UNKNOWN) {}

DIOSTREAMENUMDEVICES::~DIOSTREAMENUMDEVICES()
{
  DeleteAllDevices();
}

bool DIOSTREAMENUMDEVICES::Search()
{
  return false;
}

bool DIOSTREAMENUMDEVICES::StopSearch(bool wait)
{
  return false;
}

bool DIOSTREAMENUMDEVICES::IsSearching()
{
  return false;
}

bool DIOSTREAMENUMDEVICES::IsDeviceAvailable(const XCHAR* resource)
{
  return false;
}

bool DIOSTREAMENUMDEVICES::AddDevice(DIOSTREAMDEVICE* device)
{
  if(!device) return false;
  return devices.Add(device);
}

bool DIOSTREAMENUMDEVICES::DeleteAllDevices()
{
  if(!devices.GetSize()) return false;
  devices.DeleteContents();
  devices.DeleteAll();
  return true;
}

DIOSTREAMIPLOCALENUMDEVICES::DIOSTREAMIPLOCALENUMDEVICES() : searching(false)
{
  SetType(DIOSTREAMENUMTYPE_IP_LOCAL);
}

DIOSTREAMIPLOCALENUMDEVICES::~DIOSTREAMIPLOCALENUMDEVICES() {}

DIOSTREAMDEVICEIP* DIOSTREAMIPLOCALENUMDEVICES::GetFirstActiveDevice()
{
  Search();
  for(uint32_t i = 0; i < devices.GetSize(); i++)
  {
    DIOSTREAMDEVICE* device = devices.Get(i);
    if(!device || device->GetType() != DIOSTREAMDEVICETYPE_IP) continue;
    DIOSTREAMDEVICEIP* adapter = static_cast<DIOSTREAMDEVICEIP*>(device);
    if(adapter->GetIP()->IsEmpty()) continue;
    if(adapter->GetIPType() == DIOSTREAMIPDEVICE_TYPE_ETHERNET || adapter->GetIPType() == DIOSTREAMIPDEVICE_TYPE_WIFI)
      return adapter;
  }
  return nullptr;
}
