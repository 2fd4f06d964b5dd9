// DIOFACTORY: the base versions make nothing.
#include "DIOFactory.h"

#include "DIOURL.h"

// Acquire and release in GetInstance and SetInstance mean that a reader of the pointer also sees
// the factory that was fully built before it was installed.
std::atomic<DIOFACTORY*> DIOFACTORY::instance{nullptr};

DIOURL* DIOFACTORY::CreateURL()
{
  return nullptr;
}

bool DIOFACTORY::DeleteURL(DIOURL* url)
{
  return false;
}

DIOSTREAMENUMDEVICES* DIOFACTORY::CreateStreamEnumDevices(DIOSTREAMENUMTYPE type)
{
  return nullptr;
}

bool DIOFACTORY::DeleteStreamEnumDevices(DIOSTREAMENUMDEVICES* enumdevices)
{
  return false;
}

DIOSTREAM* DIOFACTORY::CreateStreamIO(DIOSTREAMCONFIG* config)
{
  return nullptr;
}

bool DIOFACTORY::DeleteStreamIO(DIOSTREAM* stream)
{
  return false;
}

void DIOReleaseURL(DIOURL*& url)
{
  if(!url) return;
  DIOFACTORY* factory = DIOFACTORY::GetInstance();
  // The base DeleteURL always answers false, so with the base factory, or with no factory, the URL
  // is deleted here directly.
  if(!factory || !factory->DeleteURL(url)) delete url;
  // The caller's pointer is set to null through the reference, so releasing it a second time does
  // nothing.
  url = nullptr;
}
