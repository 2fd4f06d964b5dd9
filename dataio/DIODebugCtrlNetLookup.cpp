// DIODEBUGCTRLNETLOOKUP: trace look-ups through the data-I/O factory.
#include "DIODebugCtrlNetLookup.h"

#include "DIOFactory.h"
#include "DIOStreamEnumDevices.h"
#include "DIOURL.h"
#include "DIOWebScraperPublicIP.h"

#include <new>

bool DIODEBUGCTRLNETLOOKUP::ResolveURL(const XCHAR* host, XSTRING& ip)
{
  // Clearing the result first means that every false return leaves ip empty.
  ip.Empty();
  DIOFACTORY* factory = DIOFACTORY::GetInstance();
  if(!factory || !host || !host[0]) return false;

  DIOURL* url = factory->CreateURL();
  if(!url) return false;
  url->Set(host);
  bool resolved = url->ResolveURL(ip);
  // The URL goes back to the factory before the result is checked, so it is released on both
  // paths.
  factory->DeleteURL(url);
  if(!resolved) ip.Empty();
  // A resolve that succeeds but gives empty text still counts as a failure.
  return resolved && !ip.IsEmpty();
}

bool DIODEBUGCTRLNETLOOKUP::GetLocalIP(uint32_t& ip)
{
  ip = 0;
  DIOFACTORY* factory = DIOFACTORY::GetInstance();
  if(!factory) return false;

  DIOSTREAMENUMDEVICES* enumdevices = factory->CreateStreamEnumDevices(DIOSTREAMENUMTYPE_IP_LOCAL);
  if(!enumdevices) return false;

  bool found = false;
  // Only the local IP enumerator offers GetFirstActiveDevice; an enumerator of any other class
  // gives false.
  DIOSTREAMIPLOCALENUMDEVICES* local = dynamic_cast<DIOSTREAMIPLOCALENUMDEVICES*>(enumdevices);
  if(local)
  {
    DIOSTREAMDEVICEIP* device = local->GetFirstActiveDevice();
    if(device)
    {
      const uint8_t* address = device->GetIP()->Get();
      ip = ((uint32_t)address[0] << 24) | ((uint32_t)address[1] << 16) | ((uint32_t)address[2] << 8) | address[3];
      found = true;
    }
  }
  // The enumerator goes back to the factory whether or not an address was found.
  factory->DeleteStreamEnumDevices(enumdevices);
  return found;
}

bool DIODEBUGCTRLNETLOOKUP::GetPublicIP(uint32_t& ip)
{
  ip = 0;
  if(!publiciplookup || !DIOFACTORY::GetInstance()) return false;
  // A new scraper is made for each call and deleted before the address bytes are read; the result
  // was already copied into the local DIOIP.
  DIOWEBSCRAPERPUBLICIP* scraper = new(std::nothrow) DIOWEBSCRAPERPUBLICIP();
  if(!scraper) return false;
  DIOIP address;
  bool found = scraper->Get(address, 5, nullptr, true) && !address.IsEmpty();
  delete scraper;
  if(!found) return false;
  const uint8_t* bytes = address.Get();
  // Same packing as GetLocalIP, with the first octet in the top byte.
  ip = ((uint32_t)bytes[0] << 24) | ((uint32_t)bytes[1] << 16) | ((uint32_t)bytes[2] << 8) | bytes[3];
  return true;
}
