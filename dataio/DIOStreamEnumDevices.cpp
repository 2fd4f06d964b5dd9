// Device records and the enumerator bases.
#include "DIOStreamEnumDevices.h"
#include "DIOStreamUSB.h"

#include "base/XConsole.h"
#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XTimer.h"

// A plain record starts with index 0 and an unknown type; a subclass such as the IP record sets
// its own type in its constructor.
DIOSTREAMDEVICE::DIOSTREAMDEVICE() : index(0), type(DIOSTREAMDEVICETYPE_UNKNOWN) {}

DIOSTREAMDEVICE::~DIOSTREAMDEVICE() {}

bool DIOSTREAMDEVICE::CopyFrom(DIOSTREAMDEVICE* other)
{
  // A null source leaves this record unchanged and answers false.
  if(!other) return false;
  // Only the base fields move, and no class shown here overrides CopyFrom, so an IP or USB
  // record's address, vendor or location fields are left as they were in the target.
  index = other->index;
  name.Set(other->name);
  description.Set(other->description);
  resource.Set(other->resource);
  return true;
}

bool DIOSTREAMDEVICE::CopyTo(DIOSTREAMDEVICE* other)
{
  if(!other) return false;
  // Delegates to the target's CopyFrom, so the target's override, if any, decides which fields
  // move.
  return other->CopyFrom(this);
}

DIOSTREAMDEVICEIP::DIOSTREAMDEVICEIP() : iptype(DIOSTREAMIPDEVICE_TYPE_UNKNOWN)
{
  // Marking the record as IP lets enumerators check the type before the static_cast in
  // GetFirstActiveDevice.
  SetType(DIOSTREAMDEVICETYPE_IP);
}

DIOSTREAMDEVICEIP::~DIOSTREAMDEVICEIP() {}

DIOSTREAMENUMDEVICES::DIOSTREAMENUMDEVICES() : timer(nullptr), type(DIOSTREAMENUMTYPE_UNKNOWN)
{
  // Without a factory the timer stays null: GetTimer then gives null and the destructor skips the
  // delete.
  if(xfactory) timer = xfactory->CreateTimer();
}

DIOSTREAMENUMDEVICES::~DIOSTREAMENUMDEVICES()
{
  // The records belong to the enumerator, so they are deleted here, before the timer is released.
  DeleteAllDevices();
  if(xfactory && timer) xfactory->DeleteTimer(timer);
  timer = nullptr;
}

bool DIOSTREAMENUMDEVICES::Search()
{
  // The base has nothing to search. Search, StopSearch, IsSearching and IsDeviceAvailable all
  // answer false until a platform subclass overrides them.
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
  // The vector keeps the pointer and DeleteAllDevices later deletes it, so the caller must not
  // delete a record once it is added. Duplicates are not checked.
  return devices.Add(device);
}

bool DIOSTREAMENUMDEVICES::DeleteAllDevices()
{
  // An empty list answers false without touching the vector, so false here does not mean that
  // something failed.
  if(!devices.GetSize()) return false;
  // The records are deleted first and the pointer list is cleared after; the other order would
  // lose the pointers before the records were freed.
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
  // Search is virtual, so a platform subclass refreshes the list first. Its result is ignored, and
  // with the base Search the existing list is scanned as it is.
  Search();
  for(uint32_t i = 0; i < devices.GetSize(); i++)
  {
    DIOSTREAMDEVICE* device = devices.Get(i);
    // The type check is what makes the static_cast below valid; records of any other type are
    // skipped.
    if(!device || device->GetType() != DIOSTREAMDEVICETYPE_IP) continue;
    DIOSTREAMDEVICEIP* adapter = static_cast<DIOSTREAMDEVICEIP*>(device);
    // An adapter without an address is passed over. Example: a wireless adapter with an empty IP
    // is skipped and a later Ethernet adapter with an address is returned. Loopback and unknown
    // kinds never match.
    if(adapter->GetIP()->IsEmpty()) continue;
    if(adapter->GetIPType() == DIOSTREAMIPDEVICE_TYPE_ETHERNET || adapter->GetIPType() == DIOSTREAMIPDEVICE_TYPE_WIFI)
      return adapter;
  }
  return nullptr;
}

void DIOSTREAMDEVICE::PrintLine(XCONSOLE* console, const XSTRING& line)
{
  // Only the console line gets a newline appended; the trace line is sent without one.
  if(console) console->Printf(u"%s\n", line.Get());
  XTRACE_PRINTCOLOR(0x82, u"%s", line.Get());
}

bool DIOSTREAMDEVICE::DebugPrintInfo(XCONSOLE* console)
{
  XSTRING line;
  // A line holding a single space opens each record's block, so consecutive records stay apart in
  // the output.
  line.Set(u" ");
  PrintLine(console, line);
  // %02d pads the index to two digits; for example, 7 prints as 07.
  line.Format(u"Index         : %02d", index);
  PrintLine(console, line);
  line.Format(u"Name          : %s", name.Get());
  PrintLine(console, line);
  line.Format(u"Description   : %s", description.Get());
  PrintLine(console, line);
  line.Format(u"Resource      : %s", resource.Get());
  PrintLine(console, line);
  return true;
}

bool DIOSTREAMDEVICEIP::DebugPrintInfo(XCONSOLE* console)
{
  // The base lines come first, then the hardware and IP address lines. One text buffer is reused
  // for both conversions.
  DIOSTREAMDEVICE::DebugPrintInfo(console);
  XSTRING text, line;
  mac.GetXString(text);
  line.Format(u"MAC           : %s", text.Get());
  PrintLine(console, line);
  ip.GetXString(text);
  line.Format(u"IP            : %s", text.Get());
  PrintLine(console, line);
  return true;
}

DIOSTREAMDEVICEUSB::DIOSTREAMDEVICEUSB() : vendorid(0), productid(0), deviceclass(0) {}

DIOSTREAMDEVICEUSB::~DIOSTREAMDEVICEUSB() {}

bool DIOSTREAMDEVICEUSB::DebugPrintInfo(XCONSOLE* console)
{
  DIOSTREAMDEVICE::DebugPrintInfo(console);
  XSTRING line;
  line.Format(u"Location      : %s", location.Get());
  PrintLine(console, line);
  // The vendor and product IDs print as eight upper-case hex digits, so 0x1234 shows as 00001234.
  // The class prints as two lower-case digits.
  line.Format(u"Vendor ID     : %08X", vendorid);
  PrintLine(console, line);
  line.Format(u"Product ID    : %08X", productid);
  PrintLine(console, line);
  line.Format(u"Class         : %02x", deviceclass);
  PrintLine(console, line);
  line.Format(u"Serial        : %s", serial.Get());
  PrintLine(console, line);
  return true;
}

DIOSTREAMDEVICE* DIOSTREAMENUMDEVICES::FindDevice(const XCHAR* name)
{
  // A null name finds nothing. Otherwise the first record whose name compares equal wins, so among
  // records with the same name, the later ones are never returned.
  if(!name) return nullptr;
  for(uint32_t index = 0; index < devices.GetSize(); index++)
  {
    DIOSTREAMDEVICE* device = devices.Get(index);
    if(device && device->GetName()->Compare(name) == 0) return device;
  }
  return nullptr;
}

DIOSTREAMDEVICE* DIOSTREAMENUMDEVICES::FindDevice(int index)
{
  // This matches the stored index field, not the position in the vector; the two differ when
  // indices were not assigned in list order.
  for(uint32_t position = 0; position < devices.GetSize(); position++)
  {
    DIOSTREAMDEVICE* device = devices.Get(position);
    if(device && device->GetIndex() == index) return device;
  }
  return nullptr;
}

DIOSTREAMUSBLOCALENUMDEVICES::DIOSTREAMUSBLOCALENUMDEVICES() : searching(false)
{
  SetType(DIOSTREAMENUMTYPE_USB_LOCAL);
}

DIOSTREAMUSBLOCALENUMDEVICES::~DIOSTREAMUSBLOCALENUMDEVICES() {}

template <class MATCH>
DIOSTREAMDEVICEUSB* DIOSTREAMUSBLOCALENUMDEVICES::FindUSB(MATCH match)
{
  // This is the shared scan behind the USB finders. It walks the list in order, skips records not
  // typed USB so that the static_cast holds, and returns the first record the predicate accepts.
  for(uint32_t index = 0; index < devices.GetSize(); index++)
  {
    DIOSTREAMDEVICE* device = devices.Get(index);
    if(!device || device->GetType() != DIOSTREAMDEVICETYPE_USB) continue;
    DIOSTREAMDEVICEUSB* usb = static_cast<DIOSTREAMDEVICEUSB*>(device);
    if(match(usb)) return usb;
  }
  return nullptr;
}

DIOSTREAMDEVICEUSB* DIOSTREAMUSBLOCALENUMDEVICES::FindDevice(const XCHAR* location)
{
  // A null location finds nothing.
  if(!location) return nullptr;
  return FindUSB([&](DIOSTREAMDEVICEUSB* usb) { return usb->GetLocation()->Compare(location) == 0; });
}

DIOSTREAMDEVICEUSB* DIOSTREAMUSBLOCALENUMDEVICES::FindDevice(const XCHAR* location, uint32_t deviceclass)
{
  if(!location) return nullptr;
  // Both the location and the class must match; a class of 0 matches only records whose class is
  // 0.
  return FindUSB([&](DIOSTREAMDEVICEUSB* usb) {
    return usb->GetLocation()->Compare(location) == 0 && usb->GetClass() == deviceclass;
  });
}

DIOSTREAMDEVICEUSB* DIOSTREAMUSBLOCALENUMDEVICES::FindDevice(uint32_t vendorid, uint32_t productid)
{
  // Any class is accepted here; only the vendor and product are compared.
  return FindUSB([&](DIOSTREAMDEVICEUSB* usb) {
    return usb->GetVendorID() == vendorid && usb->GetProductID() == productid;
  });
}

DIOSTREAMDEVICEUSB* DIOSTREAMUSBLOCALENUMDEVICES::FindDevice(uint32_t vendorid, uint32_t productid,
                                                              uint32_t deviceclass)
{
  return FindUSB([&](DIOSTREAMDEVICEUSB* usb) {
    return usb->GetVendorID() == vendorid && usb->GetProductID() == productid && usb->GetClass() == deviceclass;
  });
}

DIOSTREAMDEVICEUSB* DIOSTREAMUSBLOCALENUMDEVICES::FindDevice(DIOSTREAMUSBCONFIG* config)
{
  if(!config) return nullptr;
  // The IDs are used only when both are non-zero. Example: vendor 0x1234 with product 0 falls
  // through to the location search. The configured class takes part in the match in both branches.
  if(config->GetVendorID() && config->GetProductID())
    return FindDevice(config->GetVendorID(), config->GetProductID(), config->GetClass());
  // With neither IDs nor a location there is nothing to search for.
  if(config->GetLocation()->IsEmpty()) return nullptr;
  return FindDevice(config->GetLocation()->Get(), config->GetClass());
}
