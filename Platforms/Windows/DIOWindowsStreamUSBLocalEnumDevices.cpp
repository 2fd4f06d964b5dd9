// The USB enumerator over sysfs.
#include "DIOWindowsStreamUSBLocalEnumDevices.h"

#include <cstdio>
#include <map>
#include <new>
#include <vector>

#include "Platforms/host/HostDevice.h"

DIOWINDOWSSTREAMUSBLOCALENUMDEVICES::DIOWINDOWSSTREAMUSBLOCALENUMDEVICES()
    : sysfsroot(DIOWINDOWSUSB_SYSFSROOT), devroot(DIOWINDOWSUSB_DEVROOT)
{
}

DIOWINDOWSSTREAMUSBLOCALENUMDEVICES::~DIOWINDOWSSTREAMUSBLOCALENUMDEVICES() {}

// A null root becomes an empty string.
void DIOWINDOWSSTREAMUSBLOCALENUMDEVICES::SetRoots(const char* sysfs, const char* dev)
{
  sysfsroot = sysfs ? sysfs : "";
  devroot = dev ? dev : "";
}

// Each removal restarts the scan, since deleting shifts the later indexes; a pair matches when
// Compare reports equal locations and the classes agree.
void DIOWINDOWSSTREAMUSBLOCALENUMDEVICES::RemoveDuplicates()
{
  bool removed = true;
  while(removed)
  {
    removed = false;
    for(uint32_t a = 0; a < devices.GetSize() && !removed; a++)
    {
      DIOSTREAMDEVICEUSB* first = static_cast<DIOSTREAMDEVICEUSB*>(devices.Get(a));
      for(uint32_t b = 0; b < devices.GetSize(); b++)
      {
        if(a == b) continue;
        DIOSTREAMDEVICEUSB* second = static_cast<DIOSTREAMDEVICEUSB*>(devices.Get(b));
        if(first->GetLocation()->Compare(*second->GetLocation()) || first->GetClass() != second->GetClass()) continue;
        delete first;
        devices.DeleteIndex(a);
        removed = true;
        break;
      }
    }
  }
}

bool DIOWINDOWSSTREAMUSBLOCALENUMDEVICES::Search()
{
  DeleteAllDevices();
  searching = true;
  std::vector<host::USBEntry> entries;
  if(!host::USBListSysfs(sysfsroot.c_str(), entries))
  {
    searching = false;
    return false;
  }

  // First pass: devices by name, and per parent (the name before ':') the class of interface 0, or
  // of the first interface when there is no interface 0, and the first hidraw node found.
  std::map<std::string, const host::USBEntry*> byname;
  std::map<std::string, unsigned> firstinterfaceclass;
  std::map<std::string, std::string> firsthidraw;
  for(const host::USBEntry& entry : entries)
  {
    if(!entry.isinterface)
      byname[entry.name] = &entry;
    else
    {
      std::string parent = entry.name.substr(0, entry.name.find(':'));
      if(!firstinterfaceclass.count(parent) || entry.interfacenumber == 0) firstinterfaceclass[parent] = entry.deviceclass;
      if(!entry.hidraw.empty() && !firsthidraw.count(parent)) firsthidraw[parent] = entry.hidraw;
    }
  }

  char text[64];
  for(const host::USBEntry& entry : entries)
  {
    std::string parentname = entry.isinterface ? entry.name.substr(0, entry.name.find(':')) : entry.name;
    // byname holds pointers into entries, which does not change after the first pass.
    auto parent = byname.find(parentname);
    // Interfaces become records of their own only on composite devices.
    if(entry.isinterface && (parent == byname.end() || parent->second->ninterfaces < 2)) continue;

    DIOSTREAMDEVICEUSB* device = new(std::nothrow) DIOSTREAMDEVICEUSB();
    // An allocation failure ends the listing; records made so far are kept and Search still
    // returns true.
    if(!device) break;
    device->SetIndex((int)devices.GetSize());
    device->SetType(DIOSTREAMDEVICETYPE_USB);
    device->GetName()->Set(entry.name.c_str());
    std::string description = entry.product_text.empty() ? entry.manufacturer : entry.product_text;
    device->GetDescription()->Set(description.c_str());
    device->SetVendorID(entry.vendor);
    device->SetProductID(entry.product);
    device->GetSerial()->Set((entry.serial.empty() ? parentname : entry.serial).c_str());

    // The location as the bus reports it: the port on its hub.
    snprintf(text, sizeof(text), "Port_#%04d.Hub_#%04d", entry.port < 0 ? 0 : entry.port,
             entry.hubdevnum < 0 ? 0 : entry.hubdevnum);
    // Negative port or hub numbers print as 0, so port 3 on hub 1 gives Port_#0003.Hub_#0001.
    device->GetLocation()->Set(text);

    unsigned deviceclass = entry.deviceclass;
    // A device of class 0 with fewer than two interfaces takes its interface's class.
    if(!entry.isinterface && !deviceclass && entry.ninterfaces < 2 && firstinterfaceclass.count(entry.name))
      deviceclass = firstinterfaceclass[entry.name];
    device->SetClass(deviceclass);

    // Resource order: an interface's own hidraw node; for a device with fewer than two interfaces,
    // its first hidraw node; otherwise the bus node, e.g. bus 1 device 5 gives
    // /dev/bus/usb/001/005. Left empty when the bus or device number is negative.
    std::string resource;
    if(entry.isinterface)
    {
      device->GetParentID()->Set(parentname.c_str());
      if(!entry.hidraw.empty()) resource = devroot + "/" + entry.hidraw;
    }
    else if(entry.ninterfaces < 2 && firsthidraw.count(entry.name))
      resource = devroot + "/" + firsthidraw[entry.name];
    if(resource.empty() && entry.busnum >= 0 && entry.devnum >= 0)
    {
      snprintf(text, sizeof(text), "/bus/usb/%03d/%03d", entry.busnum, entry.devnum);
      resource = devroot + text;
    }
    device->GetResource()->Set(resource.c_str());
    AddDevice(device);
  }

  // Duplicates go after the listing, so the kept records keep the index they were given here.
  RemoveDuplicates();
  searching = false;
  return true;
}
