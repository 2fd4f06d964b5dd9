// DIOWINDOWSFACTORY, the platform URL and the local IP enumerator.
#include "DIOWindowsFactory.h"

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "DIOWindowsNet.h"
#include "DIOWindowsStreamICMP.h"
#include "DIOWindowsStreamBus.h"
#include "DIOWindowsStreamIPLocalEnumDevices.h"
#include "DIOWindowsStreamUSB.h"
#include "DIOWindowsStreamUSBLocalEnumDevices.h"
#include "DIOWindowsStreamTCPIP.h"
#include "DIOWindowsStreamUDP.h"
#include "DIOWindowsURL.h"
#include "Platforms/host/HostNet.h"

// Only the exact text "1" enables the device streams; "10", "true" or an unset variable leave them
// off.
DIOWINDOWSFACTORY::DIOWINDOWSFACTORY() : devicestreams(false)
{
  const char* setting = getenv(DIOWINDOWSFACTORY_DEVICESTREAMSSETTING);
  devicestreams = setting && setting[0] == '1' && !setting[1];
}

DIOURL* DIOWINDOWSFACTORY::CreateURL()
{
  return new(std::nothrow) DIOWINDOWSURL();
}

bool DIOWINDOWSFACTORY::DeleteURL(DIOURL* url)
{
  if(!url) return false;
  delete url;
  return true;
}

// Types other than local IP and local USB give null; the type asked for is stamped on the
// enumerator it makes.
DIOSTREAMENUMDEVICES* DIOWINDOWSFACTORY::CreateStreamEnumDevices(DIOSTREAMENUMTYPE type)
{
  DIOSTREAMENUMDEVICES* enumdevices = nullptr;
  if(type == DIOSTREAMENUMTYPE_IP_LOCAL) enumdevices = new(std::nothrow) DIOWINDOWSSTREAMIPLOCALENUMDEVICES();
  if(type == DIOSTREAMENUMTYPE_USB_LOCAL) enumdevices = new(std::nothrow) DIOWINDOWSSTREAMUSBLOCALENUMDEVICES();
  if(enumdevices) enumdevices->SetType(type);
  return enumdevices;
}

bool DIOWINDOWSFACTORY::DeleteStreamEnumDevices(DIOSTREAMENUMDEVICES* enumdevices)
{
  if(!enumdevices) return false;
  delete enumdevices;
  return true;
}

// Serial, I2C and SPI need the device streams enabled; any type not listed gives null. The stream
// gets both the type and the configuration before it is returned.
DIOSTREAM* DIOWINDOWSFACTORY::CreateStreamIO(DIOSTREAMCONFIG* config)
{
  if(!config) return nullptr;
  DIOSTREAM* stream = nullptr;
  switch(config->GetType())
  {
    case DIOSTREAMTYPE_USB: stream = new(std::nothrow) DIOWINDOWSSTREAMUSB(); break;
    case DIOSTREAMTYPE_UART:
      if(!devicestreams) return nullptr;
      stream = new(std::nothrow) DIOWINDOWSSTREAMUART();
      break;
    case DIOSTREAMTYPE_I2C:
      if(!devicestreams) return nullptr;
      stream = new(std::nothrow) DIOWINDOWSSTREAMI2C();
      break;
    case DIOSTREAMTYPE_SPI:
      if(!devicestreams) return nullptr;
      stream = new(std::nothrow) DIOWINDOWSSTREAMSPI();
      break;
    case DIOSTREAMTYPE_ICMP: stream = new(std::nothrow) DIOWINDOWSSTREAMICMP(); break;
    case DIOSTREAMTYPE_UDP: stream = new(std::nothrow) DIOWINDOWSSTREAMUDP(); break;
    case DIOSTREAMTYPE_TCPIP: stream = new(std::nothrow) DIOWINDOWSSTREAMTCPIP(); break;
    default: return nullptr;
  }
  if(!stream) return nullptr;
  stream->SetType(config->GetType());
  stream->SetConfig(config);
  return stream;
}

bool DIOWINDOWSFACTORY::DeleteStreamIO(DIOSTREAM* stream)
{
  if(!stream) return false;
  delete stream;
  return true;
}

// A text that is already an IP address is copied as it is. A host name is resolved to IPv4, and ip
// is emptied first, so a failed look-up leaves it empty and answers false.
bool DIOWINDOWSURL::ResolveURL(XSTRING& ip)
{
  if(IsIPAddress()) return ip.Set(*this) || IsEmpty();
  ip.Empty();
  std::string address;
  if(!host::ResolveHostIPv4(NarrowText(*this).c_str(), address)) return false;
  ip.Set(address.c_str());
  return !ip.IsEmpty();
}

// Earlier results are cleared first, so a failed search leaves at most the devices added during
// this call.
bool DIOWINDOWSSTREAMIPLOCALENUMDEVICES::Search()
{
  DeleteAllDevices();
  std::vector<host::Adapter> adapters;
  if(!host::EnumerateAdapters(adapters) || adapters.empty()) return false;
  int index = 0;
  for(const host::Adapter& adapter : adapters)
  {
    // This adapter is skipped without using an index, so adapters A, this one and B get indexes 0
    // and 1.
    if(adapter.description == "Microsoft Virtual WiFi Miniport Adapter") continue;
    DIOSTREAMDEVICEIP* device = new(std::nothrow) DIOSTREAMDEVICEIP();
    if(!device) return false;
    device->SetIndex(index++);
    device->SetType(DIOSTREAMDEVICETYPE_IP);
    // The host's adapter kind is taken by its value as the device IP type.
    device->SetIPType((DIOSTREAMIPDEVICE_TYPE)adapter.kind);
    device->GetName()->Set(adapter.name.c_str());
    device->GetDescription()->Set(adapter.description.c_str());
    device->GetMAC()->Set(adapter.mac);
    if(!adapter.ip.empty()) device->GetIP()->Set(adapter.ip.c_str());
    AddDevice(device);
  }
  return true;
}
